#pragma once

// The transform written out byte by byte, straight from its rule, for the tests to hold the
// engine's fast paths and whole runs against.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/cipher_mode.h"
#include "tests/temp_dir.h"

namespace zelk::testing {

// In a type wider than a byte: the sum above 255 loses 256, the difference below 0 gains 256.
inline std::uint8_t ReferenceRule(CipherMode mode, std::uint8_t data, std::uint8_t key) {
  int d = data, k = key, r = 0;
  switch (mode) {
    case CipherMode::SumEncrypt: r = d + k; if (r > 255) r -= 256; break;
    case CipherMode::SumDecrypt: r = d - k; if (r < 0) r += 256; break;
    case CipherMode::Xor: r = d ^ k; break;
  }
  return static_cast<std::uint8_t>(r);
}

// A whole file: output byte i = rule(input byte i, key byte i mod min(L, 15)).
inline Bytes ReferenceOutput(const Bytes& input, const Bytes& key, CipherMode mode) {
  const std::size_t cycle = std::min<std::size_t>(key.size(), 15);
  Bytes out(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) out[i] = ReferenceRule(mode, input[i], key[i % cycle]);
  return out;
}

}  // namespace zelk::testing
