// Linux: other programs at the input of a run, each a process of its own. A writer that comes
// while the run reads is let in at once (the run gives its lease up, so the writer is not
// held up) and the run fails; one that had the file open for writing before makes the run
// fail before any output is written; readers change nothing. Also where no lease can be had
// (another owner's file) and on a file system of whole-second time stamps.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/transform.h"
#include "tests/posix_child.h"
#include "tests/posix_ext4_image.h"
#include "tests/posix_interposed_calls.h"
#include "tests/reference_rule.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

constexpr std::size_t kInputSize = 3 * kTransformBlockSize + 5;
constexpr off_t kRewriteAt = 2 * kTransformBlockSize;
// Written long ago, as inputs are.
constexpr timespec kLongAgo[2] = {{1000000000, 0}, {1000000000, 0}};

bool Rewrite(int fd) { return ::pwrite(fd, "XXXXXXXXXX", 10, kRewriteAt) == 10; }

// What another program does to the input. Runs in a process of its own, which the alarm
// ends should the run hold it up.
using Act = std::function<bool(const std::string& input)>;

const Act kWritesAndPutsTheTimeBack = [](const std::string& input) {
  int fd = ::open(input.c_str(), O_WRONLY);
  const bool done = fd >= 0 && Rewrite(fd) && ::futimens(fd, kLongAgo) == 0;
  return ::close(fd) == 0 && done;
};
const Act kRewritesInPlace = [](const std::string& input) {
  int fd = ::open(input.c_str(), O_WRONLY);
  const bool done = fd >= 0 && Rewrite(fd);
  return ::close(fd) == 0 && done;
};
const Act kOpensForWritingOnly = [](const std::string& input) {
  int fd = ::open(input.c_str(), O_WRONLY);
  return fd >= 0 && ::close(fd) == 0;
};
const Act kWritesThroughASharedMapping = [](const std::string& input) {
  int fd = ::open(input.c_str(), O_RDWR);
  void* map = fd < 0 ? MAP_FAILED : ::mmap(nullptr, kInputSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  std::memset(static_cast<char*>(map) + kRewriteAt, 'X', 10);
  return ::msync(map, kInputSize, MS_SYNC) == 0 && ::munmap(map, kInputSize) == 0;
};
const Act kReadsItWhole = [](const std::string& input) {
  int fd = ::open(input.c_str(), O_RDONLY);
  std::vector<char> bytes(kInputSize + 1);
  const bool whole = fd >= 0 && ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(kInputSize);
  return ::close(fd) == 0 && whole;
};

// Does act in another process right after the run's first read of the input, and waits for
// it; status receives how that process ended.
CallHooks OtherProgramAtFirstRead(const std::string& input, const Act& act, int& status) {
  return AtFirstReadOf(input, [&input, &act, &status] {
    ChildProcess other([&] {
      ::alarm(10);  // far below the kernel's 45 s for a lease not given up
      return act(input) ? 0 : 1;
    });
    status = other.Wait();
  });
}

struct Folder {
  TempDir dir;
  const Bytes original = RandomBytes(kInputSize, 8);
  const Bytes earlier{9, 9, 9};
  std::string input = dir.Write("lettre.txt", original);
  std::string output = dir.Write("lettre.txt.zlk", earlier);
  std::string key = dir.Write("cle", Bytes{5, 6, 7});
  Folder() { ::utimensat(AT_FDCWD, input.c_str(), kLongAgo, 0); }
  // What a whole run of the input as it was gives.
  Bytes Expected() const { return ReferenceOutput(original, {5, 6, 7}, CipherMode::Xor); }
};

TEST(InputWriterTest, AWriterLetInFailsTheRunAndReadersChangeNothing) {
  struct Case {
    const char* what;
    Act act;
    bool succeeds, succeedsWithoutLease;
  } cases[] = {
      {"opens it for writing, rewrites 10 bytes and puts the time back", kWritesAndPutsTheTimeBack, false, false},
      {"opens it for writing and writes nothing", kOpensForWritingOnly, false, true},
      {"writes through a shared mapping", kWritesThroughASharedMapping, false, false},
      {"reads it whole, its access time moving", kReadsItWhole, true, true},
  };
  for (const Case& c : cases) {
    for (bool lease : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (lease ? "" : ", no lease (another owner's file)"));
      Folder folder;
      int status = -1;
      RunFailure failure;
      {
        ArmedCalls noLease(lease ? CallHooks{} : LeaseRefused(EACCES));
        ArmedCalls other(OtherProgramAtFirstRead(folder.input, c.act, status));
        failure = Transform({folder.input, folder.output, folder.key}, CipherMode::Xor);
      }
      ASSERT_NE(status, -1) << "the input was never read";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "the other program failed or was held up, wait status " << status;
      const bool succeeds = lease ? c.succeeds : c.succeedsWithoutLease;
      if (succeeds) {
        EXPECT_FALSE(failure) << failure.error.message();
        EXPECT_EQ(ReadBytes(folder.output), folder.Expected());
      } else {
        EXPECT_EQ(failure.step, FailedStep::Reading);
        EXPECT_EQ(failure.error, make_error_code(Refusal::InputChanged)) << failure.error.message();
        EXPECT_EQ(ReadBytes(folder.output), folder.earlier);
      }
      EXPECT_EQ(folder.dir.Entries(), (std::vector<std::string>{"cle", "lettre.txt", "lettre.txt.zlk"}));
    }
  }
}

// A database or a disk image being written would come out half old, half new.
TEST(InputWriterTest, AnInputHeldOpenForWritingFailsTheRunBeforeAnyOutput) {
  struct Case {
    const char* what;
    std::function<void*(int fd)> hold;  // gives what to let go of after the run, if anything
  } cases[] = {
      {"open for writing", [](int) -> void* { return nullptr; }},
      {"mapped shared and writable, its descriptor closed", [](int fd) -> void* {
         void* map = ::mmap(nullptr, kInputSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
         return map == MAP_FAILED ? nullptr : map;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    int fd = ::open(folder.input.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    void* map = c.hold(fd);
    if (map != nullptr) ::close(fd);
    const RunFailure failure = Transform({folder.input, folder.output, folder.key}, CipherMode::SumEncrypt);
    EXPECT_EQ(failure.step, FailedStep::Opening);
    EXPECT_EQ(failure.error, make_error_code(Refusal::InputInUse)) << failure.error.message();
    EXPECT_EQ(ReadBytes(folder.output), folder.earlier);
    EXPECT_EQ(folder.dir.Entries(), (std::vector<std::string>{"cle", "lettre.txt", "lettre.txt.zlk"}));
    if (map != nullptr) ::munmap(map, kInputSize);
    else ::close(fd);
    EXPECT_FALSE(Transform({folder.input, folder.output, folder.key}, CipherMode::SumEncrypt)) << "once let go";
  }
}

// Where the times are whole seconds, a rewrite within the second the input was written in
// moves neither its modification nor its status change time.
TEST(InputWriterTest, ARewriteWithinTheSecondOnAWholeSecondFileSystemFailsTheRun) {
  WholeSecondExt4 disk;
  ZELK_SKIP_UNLESS_MOUNTED(disk);
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 5) << "never within one second";
    // At the start of a second, so that the run and the rewrite fit in it.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec wait{0, 1000000000 - now.tv_nsec};
    ::nanosleep(&wait, nullptr);
    const Bytes original = RandomBytes(kInputSize, 9);
    TempDir elsewhere;
    const std::string written = disk / "lettre.txt", output = disk / "lettre.txt.zlk";
    WriteBytes(written, original);
    struct stat before {}, after {};
    ASSERT_EQ(::stat(written.c_str(), &before), 0);
    int status = -1;
    RunFailure failure;
    {
      ArmedCalls other(OtherProgramAtFirstRead(written, kRewritesInPlace, status));
      failure = Transform({written, output, elsewhere.Write("cle", Bytes{5})}, CipherMode::Xor);
    }
    ASSERT_EQ(::stat(written.c_str(), &after), 0);
    ASSERT_EQ(status, 0);
    if (after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_ctim.tv_sec != before.st_ctim.tv_sec) {
      ::unlink(written.c_str());
      ::unlink(output.c_str());
      continue;  // the second turned meanwhile: the times told
    }
    EXPECT_EQ(after.st_mtim.tv_nsec, 0) << "not a file system of whole seconds";
    EXPECT_EQ(failure.error, make_error_code(Refusal::InputChanged)) << failure.error.message();
    EXPECT_FALSE(Exists(output));
    break;
  }
}

// As a user who does not own the input, no lease: its status change time tells what its
// size and its modification time, put back, do not.
TEST(InputWriterTest, WithoutALeaseTheStatusChangeTimeTellsARewrite) {
  ZELK_SKIP_UNLESS_ROOT(::geteuid() == 0, "acting as a user who does not own the input");
  constexpr uid_t kRunner = 4343, kOwner = 65534;
  for (bool rewrite : {true, false}) {
    SCOPED_TRACE(rewrite ? "rewritten, its time put back" : "read only");
    Folder folder;
    ASSERT_EQ(::chown(folder.dir.Path().c_str(), kRunner, kRunner), 0);
    ASSERT_EQ(::chown(folder.output.c_str(), kRunner, kRunner), 0);
    ASSERT_EQ(::chown(folder.input.c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod(folder.input.c_str(), 0666), 0);
    ChildProcess run([&] {
      if (::setegid(kRunner) != 0 || ::seteuid(kRunner) != 0) return 2;
      int status = -1;
      // The owner's program, with the owner's right to set times back (root's here).
      const Act asOwner = [&](const std::string& input) {
        return ::seteuid(0) == 0 && (rewrite ? kWritesAndPutsTheTimeBack : kReadsItWhole)(input);
      };
      ArmedCalls other(OtherProgramAtFirstRead(folder.input, asOwner, status));
      const RunFailure failure = Transform({folder.input, folder.output, folder.key}, CipherMode::Xor);
      if (status != 0) return 3;
      if (!rewrite) return failure ? 4 : 0;
      return failure.error == make_error_code(Refusal::InputChanged) ? 0 : 5;
    });
    const int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(ReadBytes(folder.output) == folder.earlier, rewrite);
  }
}

// A file whose size says 0 and that yields bytes (under /proc), or that yields fewer bytes
// than its size says (under /sys), even with its size and times the same afterwards.
TEST(InputWriterTest, AnInputWhoseBytesAreNotItsSizeIsRefused) {
  for (const char* input : {"/proc/version", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    SCOPED_TRACE(input);
    if (::access(input, R_OK) != 0) continue;
    TempDir dir;
    const RunFailure failure = Transform({input, dir / "sortie.zlk", dir.Write("cle", Bytes{1})}, CipherMode::Xor);
    EXPECT_EQ(failure.step, FailedStep::Reading);
    EXPECT_EQ(failure.error, make_error_code(Refusal::InputChanged)) << failure.error.message();
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cle"}));
  }
}

}  // namespace
}  // namespace zelk::testing
