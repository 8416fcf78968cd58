// Linux: a run stopped mid-write by a signal, or killed outright, leaves no temporary and
// keeps the earlier output; its output is private while it is written.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/interrupt_cleanup.h"
#include "mainwindow/form1_logic.h"
#include "tests/posix_child.h"
#include "tests/posix_ending_signals.h"
#include "tests/posix_unnamed_files.h"
#include "tests/temp_dir.h"
#include "tests/fake_common_dialog.h"
#include "engine/transform.h"

namespace zelk::testing {
namespace {


// A run in a child process that stops in the middle of writing its output.
struct InterruptedRun {
  bool staging = false;
  bool unnamedRefused = false;
  int earlierRuns = 0;  // whole runs the same process makes first, in the folder "avant"

  int operator()(const TempDir& dir) const {
    if (unnamedRefused && !RefuseUnnamedFiles()) return 3;
    InstallInterruptCleanup();
    for (int run = 0; run < earlierRuns; ++run) {
      Form1Logic form1(dir / "private/TEMPZelk");
      Choose(form1, dir / "avant/lettre.txt", dir);
      form1.Click("Command1");
      if (form1.State().Label5 != kSuccessStatus) return 5;
    }
    StopAtTheRunsThirdBlock();
    Form1Logic form1(dir / "private/TEMPZelk");
    Choose(form1, dir / "lettre.txt", dir);
    form1.Click("Command5");
    return 4;  // the run was to be interrupted
  }

  // The input, its output beside it and the key, as the choosers and the check box set them.
  void Choose(Form1Logic& form1, const std::string& input, const TempDir& dir) const {
    ChooseFiles(form1, input, dir / "photo.jpg");
    form1.State().Check1 = staging ? 1 : 0;
  }
};

class InterruptTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir.Write("lettre.txt", RandomBytes(8 * kTransformBlockSize, 3));
    dir.Write("photo.jpg", Bytes{1, 2, 3});
    dir.Write("lettre.txt.zlk", earlier);
    ::mkdir((dir / "private").c_str(), 0700);
  }
  // Modes of the files the child has open in the folder, other than its input: its output.
  std::vector<mode_t> ModesOfOpenOutputs(pid_t pid) {
    std::vector<mode_t> modes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
      std::error_code error;
      std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      struct stat info {};
      if (target.rfind(dir.Path() + "/", 0) != 0 || target == dir / "lettre.txt") continue;
      if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) modes.push_back(info.st_mode & 07777);
    }
    return modes;
  }

  TempDir dir;
  const Bytes earlier{9, 8, 7, 6};
};

// An interruption mid-run removes what the run had started and leaves the earlier output.
TEST_P(InterruptTest, RemovesTheUnfinishedFilesAndKeepsTheEarlierOutput) {
  const int signal = GetParam();
  for (bool unnamedRefused : {false, true}) {
    if (unnamedRefused && !kCanRefuseUnnamedFiles) continue;
    for (bool staging : {false, true}) {
      SCOPED_TRACE(std::string(unnamedRefused ? "named temporary" : "unnamed temporary") +
                   (staging ? ", staging" : ""));
      InterruptedRun run{staging, unnamedRefused};
      ChildProcess child([&] { return run(dir); });
      ASSERT_TRUE(child.Started());
      ASSERT_EQ(child.Heard(), 'w') << "the run did not reach its writes";

      // Mid-run: the output being written is readable by the user alone.
      std::vector<mode_t> outputModes = ModesOfOpenOutputs(child.Pid());
      std::vector<std::string> entries = dir.Entries();
      if (unnamedRefused) {
        EXPECT_EQ(entries.size(), 5u) << "a hidden temporary beside the output";
      } else {
        EXPECT_EQ(entries.size(), 4u) << "no name for the unnamed temporary";
      }
      ASSERT_FALSE(outputModes.empty());
      for (mode_t mode : outputModes) EXPECT_EQ(mode & 077, 0u) << std::oct << mode;
      // The staged copy has no name there: an interruption has nothing of it to remove.
      EXPECT_EQ(Exists(dir / "private/TEMPZelk"), staging);
      if (staging) {
        EXPECT_TRUE(std::filesystem::is_empty(dir / "private/TEMPZelk"));
      }

      child.Signal(signal);
      int status = child.Wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
      EXPECT_EQ(ReadBytes(dir / "lettre.txt.zlk"), earlier);
      EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "lettre.txt.zlk", "photo.jpg", "private"}));
      EXPECT_FALSE(Exists(dir / "private/TEMPZelk"));
    }
  }
}

// Every signal that ends the program, but SIGXFSZ, which stops the run here: its own test
// is on a file system without unnamed files (posix_ending_signal_tests.cpp).
std::vector<int> SignalsButTheStop() {
  std::vector<int> signals = EndingSignals();
  std::erase(signals, SIGXFSZ);
  return signals;
}
INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::ValuesIn(SignalsButTheStop()),
                         [](const auto& info) { return SignalName(info.param); });

// What an interruption removes is registered for each run and let go when the run ends:
// after many runs in one process, an interrupted one still leaves nothing behind.
TEST_F(InterruptTest, ManyRunsInOneProcessStillRemoveTheirFilesWhenInterrupted) {
  ::mkdir((dir / "avant").c_str(), 0700);
  dir.Write("avant/lettre.txt", Bytes{1, 2, 3});
  for (bool unnamedRefused : {false, true}) {
    if (unnamedRefused && !kCanRefuseUnnamedFiles) continue;
    SCOPED_TRACE(unnamedRefused ? "named temporaries" : "unnamed temporaries");
    InterruptedRun run{true, unnamedRefused, 40};
    ChildProcess child([&] { return run(dir); });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Heard(), 'w') << "the run did not reach its writes";
    child.Signal(SIGTERM);
    child.Wait();
    EXPECT_EQ(ReadBytes(dir / "lettre.txt.zlk"), earlier);
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"avant", "lettre.txt", "lettre.txt.zlk", "photo.jpg", "private"}));
    EXPECT_FALSE(Exists(dir / "private/TEMPZelk")) << "the staged copy or its folder stayed";
  }
}

TEST(KillTest, KilledMidRunLeavesNoTemporaryBehind) {
  TempDir dir;
  dir.Write("lettre.txt", RandomBytes(8 * kTransformBlockSize, 4));
  dir.Write("photo.jpg", Bytes{1});
  InterruptedRun run;
  ChildProcess child([&] { return run(dir); });
  ASSERT_EQ(child.Heard(), 'w');
  child.Signal(SIGKILL);
  child.Wait();
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "photo.jpg"}));
}

// Killed outright mid-run, or crashed (no clean-up trusts the memory of a program at fault),
// a staged command leaves no key copy, which has no name and ends with the program, but the
// folder, as nothing can run any more; the next staged command uses it and removes it.
TEST(KillTest, KilledStagedRunLeavesNoCopyAndTheNextOneNoFolder) {
  for (int signal : {SIGKILL, SIGABRT}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    TempDir dir;
    dir.Write("lettre.txt", RandomBytes(8 * kTransformBlockSize, 4));
    dir.Write("photo.jpg", Bytes{1, 2, 3});
    ::mkdir((dir / "private").c_str(), 0700);
    InterruptedRun run{true};
    ChildProcess child([&] {
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      return run(dir);
    });
    ASSERT_EQ(child.Heard(), 'w');
    child.Signal(signal);
    child.Wait();
    const std::string staging = dir / "private/TEMPZelk";
    ASSERT_TRUE(Exists(staging)) << "the kill left no folder";
    EXPECT_TRUE(std::filesystem::is_empty(staging)) << "the kill left a copy";

    Form1Logic form1(staging);
    MainWindowState& s = form1.State();
    ChooseFiles(form1, dir / "lettre.txt", dir.Write("autre-clé.bin", Bytes{4}));
    s.Check1 = 1;
    form1.Click("Command1");
    EXPECT_EQ(s.Label5, kSuccessStatus);
    EXPECT_FALSE(Exists(staging));
  }
}

TEST(KillTest, ASignalTheProgramIgnoresStaysIgnored) {
  TempDir dir;
  ChildProcess child([&] {
    std::signal(SIGHUP, SIG_IGN);  // as under nohup
    InstallInterruptCleanup();
    ::raise(SIGHUP);
    return 0;
  });
  int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zelk::testing
