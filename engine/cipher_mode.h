#pragma once

#include <cstddef>
#include <cstdint>

namespace zelk {

// The byte rule of a run. Bytes are unsigned 8-bit values.
enum class CipherMode { SumEncrypt, SumDecrypt, Xor };

// Unsigned 8-bit arithmetic wraps modulo 256, which is exactly the rule:
// data plus key (or minus key) with 256 added or taken away when out of range.
inline std::uint8_t ApplyRule(CipherMode mode, std::uint8_t data, std::uint8_t key) {
  switch (mode) {
    case CipherMode::SumEncrypt: return static_cast<std::uint8_t>(data + key);
    case CipherMode::SumDecrypt: return static_cast<std::uint8_t>(data - key);
    case CipherMode::Xor: return static_cast<std::uint8_t>(data ^ key);
  }
  return data;
}

// Applies the rule to a block in place; key must hold at least size bytes.
void ApplyRule(CipherMode mode, std::uint8_t* data, const std::uint8_t* key, std::size_t size);

}  // namespace zelk
