#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "engine/file_access.h"

namespace zelk {

// One key byte per data byte, from the key file's first bytes over and over.
// The stream starts again at the first byte when position reaches 16 or the key
// file ends, so the cycle is min(L, 15) bytes. Files written by earlier versions
// depend on exactly this cycle.
class KeyStream {
 public:
  static constexpr int kRestartPosition = 16;
  static constexpr std::size_t kMaxCycle = kRestartPosition - 1;

  // Reads the bytes that take part once, instead of reopening the file at every restart.
  // A key file with no byte cannot give any key and is refused, and so is one whose bytes
  // that take part are all zero (a disk image, a sparse file), which would encrypt nothing.
  // With mustBe, the file opened must be that one, or nothing is read (Refusal::KeyCopyReplaced).
  std::error_code Open(const std::string& keyPath, const FileIdentity* mustBe = nullptr);
  void Close();

  // The key byte for the next data byte.
  std::uint8_t NextByte() const { return cycle_[position_ - 1]; }
  // Counts one byte written.
  void Advance() { Advance(1); }
  // Counts a whole block written.
  void Advance(std::uint64_t count);

  // 1-based place in the key file of the byte NextByte gives.
  int Position() const { return position_; }
  std::span<const std::uint8_t> Cycle() const { return {cycle_.data(), length_}; }

 private:
  std::array<std::uint8_t, kMaxCycle> cycle_{};
  std::size_t length_ = 0;
  int position_ = 1;
};

}  // namespace zelk
