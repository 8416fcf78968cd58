/*
 * Tests Transform on real files and KeyStream on its own. In most Transform tests the fixture
 * writes "in" and "key", the run produces "in.zlk", and the result is compared with computed
 * bytes. The failure tests also check what is left: an earlier output keeps its bytes, and the
 * folder listing shows that no temporary file stayed behind. A result that converts to true means
 * an error, so ASSERT_FALSE around a run expects success.
 */
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "engine/cipher_mode.h"
#include "engine/key_stream.h"
#include "tests/reference_rule.h"
#include "tests/temp_dir.h"
#include "engine/transform.h"

namespace zelk {
namespace {

using testing::Bytes;
using testing::Exists;
using testing::RandomBytes;
using testing::ReadBytes;
using testing::ReferenceOutput;
using testing::TempDir;

constexpr CipherMode kModes[] = {CipherMode::SumEncrypt, CipherMode::SumDecrypt, CipherMode::Xor};

class TransformTest : public ::testing::Test {
 protected:
  // Overwrites both files on each call but leaves an existing in.zlk in place, so a test can run
  // several times or prepare an earlier output.
  std::error_code Run(const Bytes& input, const Bytes& key, CipherMode mode) {
    dir.Write("in", input);
    dir.Write("key", key);
    return Transform(Paths(), mode).error;
  }
  TransformPaths Paths() const { return {dir / "in", dir / "in.zlk", dir / "key"}; }
  Bytes Output() const { return ReadBytes(dir / "in.zlk"); }

  TempDir dir;
};

// The key stream is the output of adding it to zeros.
struct CycleCase {
  std::size_t keyLength;
  // The smaller of keyLength and 15.
  std::size_t period;
};
class KeyCycleTest : public TransformTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(KeyCycleTest, RepeatsTheFirstMinOfLengthAndFifteenBytes) {
  const CycleCase c = GetParam();
  Bytes key(c.keyLength);
  // The first 16 key bytes are all different, so a wrong restart shows. With a 20-byte key, output
  // byte 15 must be 0xA0 again, where a cycle of 16 would give 0xAF.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0xA0 + i);
  ASSERT_FALSE(Run(Bytes(100, 0), key, CipherMode::SumEncrypt));
  Bytes out = Output();
  ASSERT_EQ(out.size(), 100u);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], key[i % c.period]) << "data byte " << i;
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, KeyCycleTest,
                         ::testing::Values(CycleCase{1, 1}, CycleCase{4, 4}, CycleCase{14, 14},
                                           CycleCase{15, 15}, CycleCase{16, 15}, CycleCase{20, 15},
                                           CycleCase{4096, 15}));

TEST_F(TransformTest, KeysAgreeingInTheirFirstFifteenBytesGiveTheSameOutput) {
  Bytes data = RandomBytes(1000, 1);
  Bytes fifteen = RandomBytes(15, 2);
  Bytes longer = fifteen;
  // Makes a key of 22 bytes whose last seven must have no effect.
  longer.insert(longer.end(), {1, 2, 3, 4, 5, 6, 7});
  ASSERT_FALSE(Run(data, fifteen, CipherMode::Xor));
  Bytes first = Output();
  ASSERT_FALSE(Run(data, longer, CipherMode::Xor));
  EXPECT_EQ(Output(), first);
}

TEST_F(TransformTest, MatchesTheByteAtATimeReferenceAcrossBlockBoundaries) {
  const std::size_t block = kTransformBlockSize;
  // The sizes around multiples of the block check that the key position carries on from one block
  // to the next instead of restarting.
  const std::size_t sizes[] = {1, 2, 15, 16, 4093, block - 1, block, block + 1, 2 * block + 7, 3 * block - 5};
  std::uint32_t seed = 10;
  for (std::size_t size : sizes) {
    for (std::size_t keyLength : {1u, 7u, 15u, 16u, 33u}) {
      Bytes input = RandomBytes(size, ++seed);
      Bytes key = RandomBytes(keyLength, ++seed);
      key[0] |= 1;  // a key of zero bytes alone is refused
      for (CipherMode mode : kModes) {
        ASSERT_FALSE(Run(input, key, mode));
        ASSERT_EQ(Output(), ReferenceOutput(input, key, mode))
            << "size " << size << ", key " << keyLength << ", mode " << static_cast<int>(mode);
      }
    }
  }
}

TEST_F(TransformTest, RoundTripsGiveBackTheInput) {
  Bytes input = RandomBytes(70000, 3);
  Bytes key = RandomBytes(11, 4);
  // A sum is undone by the opposite mode, while Xor undoes itself.
  struct { CipherMode there, back; } trips[] = {{CipherMode::SumEncrypt, CipherMode::SumDecrypt},
                                                {CipherMode::Xor, CipherMode::Xor}};
  for (auto trip : trips) {
    ASSERT_FALSE(Run(input, key, trip.there));
    Bytes encrypted = Output();
    // Without this check, a transform that changed nothing would pass the round trip.
    EXPECT_NE(encrypted, input);
    // This run stores the encrypted bytes as "in" and replaces in.zlk, which is why the first
    // output was read beforehand.
    ASSERT_FALSE(Run(encrypted, key, trip.back));
    EXPECT_EQ(Output(), input);
  }
}

TEST_F(TransformTest, SumsWrapAroundModulo256) {
  // 250 + 10 = 260 wraps to 4, and 5 - 10 = -5 wraps to 251. The pair 100 + 155 = 255 stays just
  // below the wrap.
  struct { CipherMode mode; std::uint8_t data, key, result; } cases[] = {
      {CipherMode::SumEncrypt, 250, 10, 4},   {CipherMode::SumEncrypt, 255, 255, 254},
      {CipherMode::SumEncrypt, 100, 155, 255}, {CipherMode::SumDecrypt, 5, 10, 251},
      {CipherMode::SumDecrypt, 0, 255, 1},    {CipherMode::SumDecrypt, 200, 200, 0},
      {CipherMode::Xor, 0xF0, 0xFF, 0x0F},
  };
  for (auto c : cases) {
    ASSERT_FALSE(Run({c.data}, {c.key}, c.mode));
    EXPECT_EQ(Output(), Bytes{c.result}) << int(c.data) << " with " << int(c.key);
  }
}

TEST_F(TransformTest, EmptyInputGivesEmptyOutput) {
  ASSERT_FALSE(Run({}, {1, 2, 3}, CipherMode::SumEncrypt));
  EXPECT_TRUE(Output().empty());
}

TEST_F(TransformTest, LongerEarlierOutputLeavesNoBytesBehind) {
  dir.Write("in.zlk", RandomBytes(5000, 5));
  ASSERT_FALSE(Run({1, 2, 3}, {1}, CipherMode::SumEncrypt));
  EXPECT_EQ(Output(), (Bytes{2, 3, 4}));
  // The listing must hold these three names alone, so a leftover temporary file would fail here.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in", "in.zlk", "key"}));
}

TEST_F(TransformTest, EmptyKeyFailsAtOnceAndLeavesNoOutput) {
  for (CipherMode mode : kModes) {
    EXPECT_TRUE(Run({1, 2, 3}, {}, mode));
    EXPECT_FALSE(Exists(dir / "in.zlk"));
  }
  // The empty key is refused even when there is no data to apply it to.
  EXPECT_TRUE(Run({}, {}, CipherMode::Xor));
  EXPECT_FALSE(Exists(dir / "in.zlk"));
}

#ifndef _WIN32
// Paths that name no regular file fail without creating anything and without hanging.
// (Windows has no FIFOs; its folders and devices: win32_file_access_tests.cpp.)
TEST_F(TransformTest, InputOrKeyThatIsNoRegularFileFails) {
  dir.Write("in", Bytes{1, 2});
  dir.Write("key", Bytes{3});
  std::filesystem::create_directory(dir / "folder");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const Bytes earlier{9, 9, 9};
  for (std::string odd : {"missing", "folder", "fifo"}) {
    for (bool asKey : {false, true}) {
      // Restored before each round, so that damage done by one case cannot hide or cause a failure
      // in the next.
      dir.Write("in.zlk", earlier);
      TransformPaths paths = Paths();
      (asKey ? paths.key : paths.input) = dir / odd;
      EXPECT_TRUE(Transform(paths, CipherMode::Xor)) << odd << (asKey ? " as key" : " as input");
      EXPECT_EQ(Output(), earlier);
    }
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fifo", "folder", "in", "in.zlk", "key"}));
}
#endif

TEST_F(TransformTest, OutputThatIsTheKeyOrTheInputIsRefusedAndNothingChanges) {
  const Bytes input{1, 2, 3}, key{7, 7};
  dir.Write("in", input);
  dir.Write("in.zlk", key);  // the user chose the output path as key
  TransformPaths paths = Paths();
  // Transform is called directly from here, because Run would write a separate key file and undo
  // the clash of paths.
  paths.key = dir / "in.zlk";
  EXPECT_TRUE(Transform(paths, CipherMode::SumEncrypt));
  EXPECT_EQ(ReadBytes(dir / "in.zlk"), key);

#ifndef _WIN32
  // Symbolic links need a privilege on Windows; other spellings of one file are tested
  // there instead.
  std::filesystem::remove(dir / "in.zlk");
  // Writing through this link would destroy the input while it is being read. The link itself must
  // survive too, rather than be replaced by a regular file.
  std::filesystem::create_symlink(dir / "in", dir / "in.zlk");  // output leads to the input
  dir.Write("key", key);
  EXPECT_TRUE(Transform(Paths(), CipherMode::SumEncrypt));
  EXPECT_EQ(ReadBytes(dir / "in"), input);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "in.zlk"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in", "in.zlk", "key"}));
#endif
}

TEST_F(TransformTest, OutputThatCannotBeWrittenFailsAndLeavesNothingBehind) {
  dir.Write("in", Bytes{1});
  dir.Write("key", Bytes{1});
  std::filesystem::create_directory(dir / "folder");
  // These include a missing parent folder and an existing folder, with and without a closing
  // slash.
  for (std::string output : {dir / "nowhere/in.zlk", dir / "folder", dir / "folder/", std::string()}) {
    TransformPaths paths = Paths();
    paths.output = output;
    EXPECT_TRUE(Transform(paths, CipherMode::Xor)) << "output '" << output << "'";
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "in", "key"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

#ifndef _WIN32
// Lowers the file size limit for one test; a write past it fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // The default action of SIGXFSZ ends the process; once it is ignored, the write returns an
    // error the test can look at.
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, which the destructor relies on.
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

// /dev/zero never ends: should devices ever be accepted as input again, the size limit
// stops the run at once, and the error it gives fails the test.
TEST_F(TransformTest, DeviceAsInputFailsBeforeWritingAnything) {
  const Bytes earlier{9, 9, 9};
  dir.Write("in.zlk", earlier);
  dir.Write("key", Bytes{3});
  TransformPaths device = Paths();
  device.input = "/dev/zero";
  {
    FileSizeLimit limit(64 * 1024);
    std::error_code error = Transform(device, CipherMode::Xor).error;
    EXPECT_TRUE(error);
    // This error would mean that writing had reached the limit, so the device had been opened and
    // read. Any other error means it was refused earlier.
    EXPECT_NE(error, std::make_error_code(std::errc::file_too_large)) << "the device was read as input";
  }
  EXPECT_EQ(Output(), earlier);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.zlk", "key"}));
}

TEST_F(TransformTest, WriteFailingMidFileKeepsTheEarlierOutputAndLeavesNoTemporaryFile) {
  const Bytes earlier{5, 4, 3, 2, 1};
  // All files are written before the limit is lowered, since it would cut them short as well.
  dir.Write("in", RandomBytes(3 * kTransformBlockSize, 6));
  dir.Write("key", Bytes{1, 2, 3});
  dir.Write("in.zlk", earlier);
  {
    // Lies beyond the first block and short of the third, so the failure comes after some output
    // has already been written.
    FileSizeLimit limit(kTransformBlockSize + 12345);
    EXPECT_TRUE(Transform(Paths(), CipherMode::SumEncrypt));
  }
  EXPECT_EQ(Output(), earlier);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in", "in.zlk", "key"}));
}

TEST_F(TransformTest, FullDiskKeepsTheEarlierOutputAndLeavesNoTemporaryFile) {
  testing::SmallFileSystem small(256 * 1024);
  ZELK_SKIP_UNLESS_ROOT(small.Mounted(), "mounting a small file system");
  const Bytes earlier{1, 2, 3};
  std::string output = small.Folder().Write("in.zlk", earlier);
  TransformPaths paths = Paths();
  paths.output = output;
  // Input and key stay outside the small file system, so only the output can run out of room.
  dir.Write("in", RandomBytes(kTransformBlockSize + 4096, 8));
  dir.Write("key", Bytes{9});
  EXPECT_TRUE(Transform(paths, CipherMode::SumDecrypt));
  EXPECT_EQ(ReadBytes(output), earlier);
  // The listing is taken where the output goes, because that is the folder in which a partial file
  // would use up the space.
  EXPECT_EQ(small.Folder().Entries(), std::vector<std::string>{"in.zlk"});
}
#endif

TEST(KeyStreamTest, PositionRestartsAtSixteenOrAtTheKeyEnd) {
  TempDir dir;
  // Positions count from 1: advances modulo the smaller of length and 15, plus 1. For 20 bytes and
  // 16 advances that is 1 + 1 = 2. In the last case a counter cut to 32 bits would see one advance
  // and give 2 instead of 3.
  struct { std::size_t length; std::uint64_t advances; int position; } cases[] = {
      {20, 14, 15}, {20, 15, 1}, {20, 16, 2}, {4, 3, 4}, {4, 4, 1}, {1, 1000, 1},
      {15, (1ULL << 32) + 1, 3},  // far past 4 GiB of data: (2^32 + 1) mod 15 = 2
  };
  for (auto c : cases) {
    KeyStream stream;
    ASSERT_FALSE(stream.Open(dir.Write("key", RandomBytes(c.length, 7))));
    stream.Advance(c.advances);
    EXPECT_EQ(stream.Position(), c.position) << c.length << " bytes, " << c.advances << " advances";
  }
}

TEST(KeyStreamTest, EveryOpenStartsAtTheFirstByte) {
  TempDir dir;
  std::string path = dir.Write("key", Bytes{10, 20, 30});
  KeyStream stream;
  ASSERT_FALSE(stream.Open(path));
  stream.Advance();
  EXPECT_EQ(stream.NextByte(), 20);
  // Opens the same object again after it has moved on, so a position kept from the first use would
  // return 20 here.
  ASSERT_FALSE(stream.Open(path));
  EXPECT_EQ(stream.NextByte(), 10);
}

}  // namespace
}  // namespace zelk
