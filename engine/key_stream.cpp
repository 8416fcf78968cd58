#include "engine/key_stream.h"

#include <algorithm>

#include "engine/file_access.h"
#include "engine/run_failure.h"

namespace zelk {

std::error_code KeyStream::Open(const std::string& keyPath, const FileIdentity* mustBe) {
  Close();
  InputFile file;
  if (auto error = file.Open(keyPath)) return error;
  if (mustBe != nullptr) {
    FileIdentity opened;
    if (auto error = file.Identity(opened)) return error;
    if (opened != *mustBe) return Refusal::KeyCopyReplaced;
  }
  std::size_t count = 0;
  if (auto error = file.ReadUpTo(cycle_.data(), cycle_.size(), count)) return error;
  // No byte, or only zero bytes taking part: every rule would give the data back unchanged,
  // and an "encrypted" output would be the plaintext.
  if (std::all_of(cycle_.begin(), cycle_.begin() + count, [](std::uint8_t byte) { return byte == 0; }))
    return Refusal::KeyChangesNothing;
  if (auto error = file.Close()) return error;
  length_ = count;
  position_ = 1;
  return {};
}

void KeyStream::Close() {
  length_ = 0;
  position_ = 1;
}

void KeyStream::Advance(std::uint64_t count) {
  if (length_ == 0) return;
  // Positions past the cycle are where the stream restarts, so keep position within it.
  position_ = static_cast<int>((static_cast<std::uint64_t>(position_ - 1) + count) % length_) + 1;
}

}  // namespace zelk
