#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/file_access.h"

namespace zelk {

// What tells a key copy of the program's own from a user's file in the staging folder, on
// every platform. A copy has a name of this form only, never the key's: ".zelk-copie-" and
// 16 random hexadecimal digits (lower case).
std::string NewCopyName();
bool IsCopyName(std::string_view name);

// How many fresh names a copy is tried under before the folder is taken to refuse them all.
// 64 random bits make one clash next to impossible.
inline constexpr int kCopyNameAttempts = 8;

// What one look at a file in the folder shows.
struct FoundFile {
  bool plainFile = false;  // a regular file: not a folder, a link or a device
  bool usersOwn = false;   // owned by the user running the program
  std::uint64_t links = 0;
  std::uint64_t size = 0;
  FileIdentity identity;
};

// A copy's name alone does not make a file ours: a leftover is a plain file of the user's,
// with no other name (one link) and no byte (a copy is written only once it has lost its
// name), that is none of the user's files (kept).
bool IsLeftoverCopy(const FoundFile& file, std::span<const FileIdentity> kept);

}  // namespace zelk
