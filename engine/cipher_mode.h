#pragma once

#include <cstddef>
#include <cstdint>

namespace zelk {

// The byte rule of a run. Bytes are unsigned 8-bit values.
enum class CipherMode { SumEncrypt, SumDecrypt, Xor };

// Applies the rule to a block in place; key must hold at least size bytes.
// Runs the AVX2 copy below where the processor has it, the portable one elsewhere.
void ApplyRule(CipherMode mode, std::uint8_t* data, const std::uint8_t* key, std::size_t size);

// The copies ApplyRule chooses from, named so that each one can be tested on its own.
void ApplyRulePortable(CipherMode mode, std::uint8_t* data, const std::uint8_t* key, std::size_t size);

// Only on x86-64 Linux: mingw does not keep the stack aligned for 32-byte spills.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
#define ZELK_HAS_AVX2_RULE 1
bool ProcessorHasAvx2();
// Call only where ProcessorHasAvx2() holds.
void ApplyRuleAvx2(CipherMode mode, std::uint8_t* data, const std::uint8_t* key, std::size_t size);
#endif

}  // namespace zelk
