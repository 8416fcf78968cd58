// Linux: every signal that ends the program, sent in the middle of a run on a file system
// without unnamed files (NTFS through FUSE, where every file is 0777 on a default mount),
// where the partial output has a name: it goes, and so does the staged copy, and the
// program ends as that signal ends it, with a core dump for SIGQUIT where one is enabled.
// A lease break, which comes as SIGIO too, ends the run and not the program; a signal that
// another part of the program handles stays its own.
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/interrupt_cleanup.h"
#include "engine/transform.h"
#include "mainwindow/form1_logic.h"
#include "tests/fake_common_dialog.h"
#include "tests/posix_child.h"
#include "tests/posix_ending_signals.h"
#include "tests/posix_fuse_image.h"
#include "tests/posix_interposed_calls.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

// A staged "Décrypter" of input, the key and the staging folder in dir, that stops in the
// middle of its output; for SIGXFSZ itself, one that the kernel signals there.
int StoppedRun(const std::string& input, const TempDir& dir, int signal) {
  InstallInterruptCleanup();
  StopAtTheRunsThirdBlock(signal != SIGXFSZ);
  Form1Logic form1(dir / "private/TEMPZelk");
  ChooseFiles(form1, input, dir / "photo.jpg");
  form1.State().Check1 = 1;
  form1.Click("Command5");
  return 4;  // the run was to be ended
}

class EndingSignalTest : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { image = new FuseImage(FuseImage::Kind::Ntfs); }
  static void TearDownTestSuite() {
    delete image;
    image = nullptr;
  }
  void SetUp() override {
    MakePrivateFolder(dir / "private");
    // Each signal starts from an empty image, whatever the one before left there.
    if (image->Mounted())
      for (const std::string& name : EntriesOf(image->Path())) std::filesystem::remove_all(*image / name);
  }

  static inline FuseImage* image = nullptr;
  TempDir dir;  // the key, and the staging folder in its private folder
  const Bytes earlier{9, 8, 7, 6};
};

TEST_P(EndingSignalTest, RemovesTheNamedPartialOutputAndTheStagedCopy) {
  ZELK_SKIP_UNLESS_MOUNTED(*image);
  const int signal = GetParam();
  const std::string input = WriteBytes(*image / "lettre.txt", RandomBytes(8 * kTransformBlockSize, 3));
  WriteBytes(*image / "lettre.txt.zlk", earlier);
  dir.Write("photo.jpg", Bytes{1, 2, 3});
  ChildProcess child([&] {
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    return StoppedRun(input, dir, signal);
  });
  ASSERT_TRUE(child.Started());
  if (signal != SIGXFSZ) {
    ASSERT_EQ(child.Heard(), 'w') << "the run did not reach its writes";
    EXPECT_EQ(EntriesOf(image->Path()).size(), 3u) << "a hidden partial output beside the earlier one";
    EXPECT_TRUE(Exists(dir / "private/TEMPZelk")) << "no staging folder, so no staged copy";
    child.Signal(signal);
  }
  const int status = child.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
  EXPECT_EQ(ReadBytes(*image / "lettre.txt.zlk"), earlier);
  EXPECT_EQ(EntriesOf(image->Path()), (std::vector<std::string>{"lettre.txt", "lettre.txt.zlk"}));
  EXPECT_FALSE(Exists(dir / "private/TEMPZelk"));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::ValuesIn(EndingSignals()),
                         [](const auto& info) { return SignalName(info.param); });

TEST(EndingSignalOutcomeTest, SigquitStillDumpsCoreWhereOneIsEnabled) {
  std::string pattern;
  std::getline(std::ifstream("/proc/sys/kernel/core_pattern"), pattern);
  // A pattern that sends cores elsewhere (a pipe to a collector) is not for a test to fill.
  if (pattern.empty() || pattern.find_first_of("|/%") != std::string::npos)
    GTEST_SKIP() << "NOT CHECKED: cores go to \"" << pattern << "\", not to the process's folder";
  TempDir dir, coreFolder;
  MakePrivateFolder(dir / "private");
  const std::string input = dir.Write("lettre.txt", RandomBytes(8 * kTransformBlockSize, 3));
  dir.Write("photo.jpg", Bytes{1, 2, 3});
  ChildProcess child([&] {
    rlimit core{RLIM_INFINITY, RLIM_INFINITY};
    if (::chdir(coreFolder.Path().c_str()) != 0 || ::setrlimit(RLIMIT_CORE, &core) != 0) return 2;
    return StoppedRun(input, dir, SIGQUIT);
  });
  ASSERT_EQ(child.Heard(), 'w') << "the run did not reach its writes";
  child.Signal(SIGQUIT);
  const int status = child.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT && WCOREDUMP(status)) << "wait status " << status;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "photo.jpg", "private"}));
  EXPECT_FALSE(Exists(dir / "private/TEMPZelk"));
}

TEST(EndingSignalOutcomeTest, ASignalAnotherPartOfTheProgramHandlesStaysItsOwn) {
  ChildProcess child([] {
    static volatile std::sig_atomic_t handled = 0;
    std::signal(SIGPROF, [](int) { handled = 1; });  // as a profiler's
    InstallInterruptCleanup();
    ::raise(SIGPROF);
    return handled == 1 ? 0 : 1;
  });
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

// The break of the run's lease comes as SIGIO, which also ends the program when another
// process sends it: a writer must end the run, not the program.
TEST(EndingSignalOutcomeTest, ALeaseBreakEndsTheRunNotTheProgram) {
  TempDir dir;
  const std::string input = dir.Write("lettre.txt", RandomBytes(3 * kTransformBlockSize, 5));
  const std::string key = dir.Write("photo.jpg", Bytes{1});
  ChildProcess run([&] {
    InstallInterruptCleanup();
    ArmedCalls armed(AtFirstReadOf(input, [&] {
      ChildProcess writer([&] { return ::open(input.c_str(), O_WRONLY) >= 0 ? 0 : 1; });
      writer.Wait();
    }));
    const RunFailure failure = Transform({input, dir / "lettre.txt.zlk", key}, CipherMode::Xor);
    return failure.error == make_error_code(Refusal::InputChanged) ? 0 : 1;
  });
  const int status = run.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "photo.jpg"}));
}

}  // namespace
}  // namespace zelk::testing
