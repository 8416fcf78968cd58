#include "cipher_mode.h"

namespace zelk {

// One loop per mode so the compiler vectorises each of them; on x86-64 a second copy
// for AVX2 is chosen at load time where the processor has it.
#if defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void ApplyRule(CipherMode mode, std::uint8_t* data, const std::uint8_t* key, std::size_t size) {
  switch (mode) {
    case CipherMode::SumEncrypt:
      for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(data[i] + key[i]);
      break;
    case CipherMode::SumDecrypt:
      for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(data[i] - key[i]);
      break;
    case CipherMode::Xor:
      for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(data[i] ^ key[i]);
      break;
  }
}

}  // namespace zelk
