// Linux: the output goes to the disk chunk by chunk while it is written. A write error
// reported on the way fails the run, a file system that does not take the calls gets the
// run done as before, and the output's pages leave the cache behind the run.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include "engine/linux/write_back.h"
#include "mainwindow/form1_logic.h"
#include "tests/posix_interposed_calls.h"
#include "tests/temp_dir.h"
#include "tests/fake_common_dialog.h"

namespace zelk::testing {
namespace {

constexpr std::size_t kChunk = linux::kWriteBackChunk;
const Bytes kKey{0x5a, 0x17, 0xc3};

constexpr unsigned kStart = SYNC_FILE_RANGE_WRITE;
constexpr unsigned kWait = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;

struct Fault {
  unsigned flags;  // the calls that may fail: those with exactly these flags
  int skip;        // how many of them go through first
  int error;
};

// The whole file in one read: byte by byte, as ReadBytes goes, is slow under the sanitizers
// at these sizes.
Bytes FileBytes(const std::string& path) {
  Bytes bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0) {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
  }
  if (fd >= 0) ::close(fd);
  return bytes;
}

Bytes Xored(Bytes bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= kKey[i % kKey.size()];
  return bytes;
}

// One "Crypter" with "Xor bit à bit" on in of the given bytes, over an earlier in.zlk. The
// file layer's write-back calls are counted on their way to the kernel, and the one the
// fault names fails.
class WriteBackTest : public ::testing::Test {
 protected:
  WriteBackTest() : armed_(Counting()) {}
  void SetUp() override {
    fault.reset();
    calls = faultyCall = 0;
  }
  void TearDown() override { fault.reset(); }

  CallHooks Counting() {
    CallHooks hooks;
    hooks.sync_file_range = [this](int fd, off64_t offset, off64_t count, unsigned int flags) {
      ++calls;
      if (fault && flags == fault->flags && fault->skip-- == 0) {
        faultyCall = calls;
        errno = fault->error;
        return -1;
      }
      return real::sync_file_range(fd, offset, count, flags);
    };
    return hooks;
  }

  void Prepare(const Bytes& input) {
    dir.Write("in", input);
    dir.Write("key", kKey);
    dir.Write("in.zlk", kEarlier);
  }
  std::string Crypt() {
    Form1Logic form1(std::nullopt);
    MainWindowState& s = form1.State();
    ChooseFiles(form1, dir / "in", dir / "key");
    s.Option1 = false;
    s.Option2 = true;
    form1.Click("Command1");
    return s.Label5;
  }
  std::string Crypt(const Bytes& input) {
    Prepare(input);
    return Crypt();
  }

  const Bytes kEarlier{1, 2, 3};
  TempDir dir;
  std::optional<Fault> fault;
  int calls = 0;
  int faultyCall = 0;  // the number of the call that failed, 0 before

 private:
  ArmedCalls armed_;
};

// The kernel reports a write error to the descriptor once, so the final flush would not see
// it again: the run must fail where it shows, and leave the earlier output as it was.
TEST_F(WriteBackTest, WriteErrorWhileStreamingFailsTheRunAndKeepsTheEarlierOutput) {
  struct { const char* what; Fault fault; } cases[] = {
      {"starting the second chunk: I/O error", {kStart, 1, EIO}},
      {"waiting for the first chunk: I/O error", {kWait, 0, EIO}},
      {"waiting for the second chunk: disk full", {kWait, 1, ENOSPC}},
  };
  const Bytes input = RandomBytes(3 * kChunk + 100, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fault = c.fault;
    EXPECT_EQ(Crypt(input), kFailureStatus);
    EXPECT_GT(faultyCall, 0) << "the run never met the failing call";
    EXPECT_EQ(ReadBytes(dir / "in.zlk"), kEarlier);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in", "in.zlk", "key"}));
  }
}

// Some FUSE and network file systems refuse the calls: the run goes on without them, and
// stops asking.
TEST_F(WriteBackTest, FileSystemWithoutWriteBackControlGetsTheWholeOutput) {
  struct { const char* what; Fault fault; } cases[] = {
      {"EINVAL at the first start", {kStart, 0, EINVAL}},
      {"ENOSYS at the first start", {kStart, 0, ENOSYS}},
      {"EOPNOTSUPP at the first start", {kStart, 0, EOPNOTSUPP}},
      {"EOPNOTSUPP at the first wait", {kWait, 0, EOPNOTSUPP}},
  };
  const Bytes input = RandomBytes(3 * kChunk + 100, 5), expected = Xored(input);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fault = c.fault;
    EXPECT_EQ(Crypt(input), kSuccessStatus);
    EXPECT_GT(faultyCall, 0) << "the run never met the refusing call";
    EXPECT_EQ(calls, faultyCall) << "the run went on asking after a refusal";
    EXPECT_TRUE(FileBytes(dir / "in.zlk") == expected);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in", "in.zlk", "key"}));
  }
}

// Pages of path now in the page cache.
std::size_t ResidentBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  const std::size_t size = static_cast<std::size_t>(info.st_size), page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return 0;
  std::vector<unsigned char> resident((size + page - 1) / page);
  std::size_t count = 0;
  if (::mincore(map, size, resident.data()) == 0)
    for (unsigned char r : resident) count += r & 1;
  ::munmap(map, size);
  return count * page;
}

// The run leaves at most the last two chunks of its output in the cache and the input's
// pages where they were, whatever the output's length against the chunk.
TEST_F(WriteBackTest, OutputLeavesTheCacheBehindTheRunAndTheInputStays) {
  struct statfs folder {};
  ASSERT_EQ(::statfs(dir.Path().c_str(), &folder), 0);
  if (folder.f_type == TMPFS_MAGIC || folder.f_type == RAMFS_MAGIC)
    GTEST_SKIP() << "NOT CHECKED in this run: the temporary folder " << dir.Path()
                 << " is in memory, where there is no write-back; set TMPDIR to a disk";
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t size : {kChunk - 1, 2 * kChunk, 3 * kChunk + 4097}) {
    SCOPED_TRACE("output of " + std::to_string(size) + " bytes");
    const Bytes input = RandomBytes(size, static_cast<std::uint32_t>(size));
    Prepare(input);
    // Clean pages, which only a deliberate drop would take out of the cache.
    int in = ::open((dir / "in").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    ASSERT_EQ(::fsync(in), 0);
    ::close(in);
    ASSERT_EQ(Crypt(), kSuccessStatus);
    EXPECT_LE(ResidentBytes(dir / "in.zlk"), 2 * kChunk);
    EXPECT_EQ(ResidentBytes(dir / "in"), (size + page - 1) / page * page);
    EXPECT_TRUE(FileBytes(dir / "in.zlk") == Xored(input));
  }
}

}  // namespace
}  // namespace zelk::testing
