#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>

#include "engine/cipher_mode.h"
#include "engine/file_access.h"
#include "engine/run_failure.h"

namespace zelk {

struct TransformPaths {
  std::string input;
  std::string output;
  std::string key;
  // The key file the user chose, when key is a copy of it (staging): the output must not
  // replace that file either. Empty when key is the chosen file itself.
  std::string chosenKey = {};
  // The copy itself, when key is one: the run reads the key only from that very file, never
  // from another that someone put under its name.
  std::optional<FileIdentity> keyCopy = {};
};

// Bytes read and written per file operation.
inline constexpr std::size_t kTransformBlockSize = 1 << 20;

// Writes output byte i = rule(input byte i, key byte i mod min(L, 15)).
// The output is built in a temporary file beside it and put at the output path only on
// success: on any failure an earlier output stays exactly as it was, and the input and key
// files are never written to. An output that is the input or a key (the same file by any
// path or link) is refused, and so is an input another program holds open for writing, or
// changes or opens for writing while it is read (InputFile::OpenGuarded). Says where it
// failed and why; nothing on success.
RunFailure Transform(const TransformPaths& paths, CipherMode mode);

}  // namespace zelk
