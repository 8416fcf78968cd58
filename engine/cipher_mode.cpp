#include "engine/cipher_mode.h"

namespace zelk {
namespace {

// One loop per mode so the compiler vectorises each of them, once for every copy it is
// inlined into. Unsigned 8-bit arithmetic wraps modulo 256, which is exactly the rule.
[[gnu::always_inline]] inline void ApplyRuleLoops(CipherMode mode, std::uint8_t* data, const std::uint8_t* key,
                                                  std::size_t size) {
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

}  // namespace

void ApplyRulePortable(CipherMode mode, std::uint8_t* data, const std::uint8_t* key, std::size_t size) {
  ApplyRuleLoops(mode, data, key, size);
}

#ifdef ZELK_HAS_AVX2_RULE
bool ProcessorHasAvx2() {
  return __builtin_cpu_supports("avx2");
}

[[gnu::target("avx2")]] void ApplyRuleAvx2(CipherMode mode, std::uint8_t* data, const std::uint8_t* key,
                                           std::size_t size) {
  ApplyRuleLoops(mode, data, key, size);
}
#endif

void ApplyRule(CipherMode mode, std::uint8_t* data, const std::uint8_t* key, std::size_t size) {
#ifdef ZELK_HAS_AVX2_RULE
  static const bool avx2 = ProcessorHasAvx2();
  if (avx2) return ApplyRuleAvx2(mode, data, key, size);
#endif
  ApplyRulePortable(mode, data, key, size);
}

}  // namespace zelk
