/*
 * Checks the block versions of the byte rules against ReferenceRule, which works on one byte at a
 * time. Each entry of kCopies becomes a parameter of BlockRuleTest, so both tests run once for
 * each copy, and SetUp skips a copy the processor cannot execute. One test covers the byte values,
 * the other the lengths and positions.
 */
#include <gtest/gtest.h>

#include "engine/cipher_mode.h"
#include "tests/reference_rule.h"
#include "tests/temp_dir.h"

namespace zelk {
namespace {

using testing::Bytes;
using testing::RandomBytes;
using testing::ReferenceRule;

constexpr CipherMode kModes[] = {CipherMode::SumEncrypt, CipherMode::SumDecrypt, CipherMode::Xor};

using BlockRule = void (*)(CipherMode, std::uint8_t*, const std::uint8_t*, std::size_t);
struct Copy {
  const char* name;
  BlockRule rule;
  bool (*runsHere)();
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Copy& copy, std::ostream* out) { *out << copy.name; }

bool Always() { return true; }

// Every copy of the rules is run on every machine that can run it, whichever one
// ApplyRule would pick there.
const Copy kCopies[] = {
    {"Portable", ApplyRulePortable, Always},
#ifdef ZELK_HAS_AVX2_RULE
    {"Avx2", ApplyRuleAvx2, ProcessorHasAvx2},
#endif
    {"Chosen", ApplyRule, Always},
};

class BlockRuleTest : public ::testing::TestWithParam<Copy> {
 protected:
  void SetUp() override {
    if (!GetParam().runsHere())
      GTEST_SKIP() << "this processor has no AVX2, so the AVX2 copy of the byte rules cannot run here";
  }
};

TEST_P(BlockRuleTest, EveryDataAndKeyBytePairGivesTheRuleResult) {
  Bytes data(256 * 256), key(256 * 256);
  // The low byte of i is the data and the high byte the key: i = 0x1234 pairs data 0x34 with key
  // 0x12. The 65536 steps thus meet each pair once.
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<std::uint8_t>(i);
    key[i] = static_cast<std::uint8_t>(i >> 8);
  }
  for (CipherMode mode : kModes) {
    Bytes block = data;
    GetParam().rule(mode, block.data(), key.data(), block.size());
    for (std::size_t i = 0; i < block.size(); ++i)
      ASSERT_EQ(block[i], ReferenceRule(mode, data[i], key[i]))
          << "mode " << static_cast<int>(mode) << ", data " << int{data[i]} << ", key " << int{key[i]};
  }
}

// Vector loops go wrong at their edges: lengths that are no multiple of the vector
// width, starts that are not aligned, the bytes just outside the block.
TEST_P(BlockRuleTest, OddLengthsAndUnalignedStartsChangeExactlyTheBlock) {
  constexpr std::size_t kLengths[] = {0, 1, 2, 7, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65,
                                      95, 96, 97, 127, 128, 129, 255, 256, 257, 1000, 4095, 4096};
  constexpr std::size_t kGuard = 64;
  // The furthest block starts at 127 and ends at 4223 of 4288 bytes, so at least 64 bytes remain
  // on either side. The key starts at 32 at most and fits its 4160 bytes.
  const Bytes original = RandomBytes(4096 + 3 * kGuard, 1);
  const Bytes key = RandomBytes(4096 + kGuard, 2);
  for (CipherMode mode : kModes) {
    for (std::size_t length : kLengths) {
      for (std::size_t dataStart = kGuard; dataStart < 2 * kGuard; ++dataStart) {
        const std::size_t keyStart = (dataStart * 7) % 33;
        Bytes block = original;
        GetParam().rule(mode, block.data() + dataStart, key.data() + keyStart, length);
        Bytes expected = original;
        for (std::size_t i = 0; i < length; ++i)
          expected[dataStart + i] = ReferenceRule(mode, original[dataStart + i], key[keyStart + i]);
        // Compares the whole buffer, so a byte changed outside the block fails as well.
        ASSERT_EQ(block, expected) << "mode " << static_cast<int>(mode) << ", length " << length
                                   << ", data at +" << dataStart - kGuard << ", key at +" << keyStart;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, BlockRuleTest, ::testing::ValuesIn(kCopies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelk
