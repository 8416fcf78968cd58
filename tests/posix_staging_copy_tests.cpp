// Linux: the staged key copy, a file with no name read through the command's descriptor;
// where the file system has no unnamed files, one whose name lasts an instant; a kill or a
// polite signal in that instant; and a refused staging folder, after which no key is read.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/interrupt_cleanup.h"
#include "mainwindow/form1_logic.h"
#include "mainwindow/staging/own_copy.h"
#include "tests/fake_common_dialog.h"
#include "tests/form1_logic_fixture.h"
#include "tests/posix_child.h"
#include "tests/posix_interposed_calls.h"
#include "tests/posix_unnamed_files.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

// Whether any descriptor of this process leads to the file of that identity.
bool HeldByThisProcess(const struct stat& file) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino) return true;
  }
  return false;
}

class StagedCopyTest : public ::testing::Test {
 protected:
  StagedCopyTest() {
    input = dir.Write("lettre.txt", Bytes{5, 5, 5});
    key = dir.Write("cle", Bytes{1, 2});
    MakePrivateFolder(dir / "private");
  }
  // A staged "Crypter" with xor: data 5 with key 1, 2 gives 4, 7, 4.
  void Stage(Form1Logic& form1) {
    ChooseFiles(form1, input, key);
    form1.State().Check1 = 1;
  }
  // Such a command, in a child on a file system without unnamed files, succeeds.
  void ExpectStagedRunWithoutUnnamedFilesSucceeds() {
    ChildProcess child([&] {
      if (!RefuseUnnamedFiles()) return 10;
      Form1Logic form1(staging);
      Stage(form1);
      form1.Click("Command1");
      return form1.State().Label5 == kSuccessStatus ? 0 : 1;
    });
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(ReadBytes(input + ".zlk"), (Bytes{4, 7, 4}));
  }

  TempDir dir;
  std::string input, key;
  const std::string staging = dir / "private/TEMPZelk";
};

// The run reads a file of no name that only the command's descriptor holds, the user's alone,
// holding the key's first bytes; once the command ends, nothing holds it, so it is gone. The
// same where the file system has no unnamed files: the name is gone before the run.
TEST_F(StagedCopyTest, RunReadsACopyWithNoNameThatEndsWithTheCommand) {
  for (bool unnamedRefused : {false, true}) {
    if (unnamedRefused && !kCanRefuseUnnamedFiles) continue;
    SCOPED_TRACE(unnamedRefused ? "no unnamed files" : "unnamed files");
    ChildProcess child([&] {
      if (unnamedRefused && !RefuseUnnamedFiles()) return 10;
      Form1Logic form1(staging);
      Stage(form1);
      struct stat copy {};
      int problem = 0;
      // Looks at the staged copy once the run has started.
      RecordingObserver look;
      look.state = &form1.State();
      look.duringRun = [&] {
        const std::string& text4 = form1.State().Text4;
        if (!text4.starts_with("/proc/self/fd/") || ::stat(text4.c_str(), &copy) != 0) problem = 1;
        else if (copy.st_nlink != 0 || (copy.st_mode & 07777) != 0600) problem = 2;
        else if (ReadBytes(text4) != (Bytes{1, 2})) problem = 3;
        else if (!std::filesystem::is_empty(staging)) problem = 4;
      };
      form1.SetView(&look);
      form1.Click("Command1");
      if (problem != 0) return problem;
      if (form1.State().Label5 != kSuccessStatus || ReadBytes(input + ".zlk") != (Bytes{4, 7, 4})) return 5;
      return HeldByThisProcess(copy) ? 6 : 0;
    });
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cle", "lettre.txt", "lettre.txt.zlk", "private"}));
    std::filesystem::remove(input + ".zlk");
  }
}

// Where the copy has a name for an instant, a kill in that instant leaves it, empty, with a
// name of ours: the next staged command removes it. A polite signal then waits for the name
// to go, and the program ends leaving nothing.
TEST_F(StagedCopyTest, SignalWhileTheCopyHasItsNameLeavesAtMostAnEmptyCopyOfOurs) {
  if (!kCanRefuseUnnamedFiles) GTEST_SKIP() << "NOT CHECKED: unnamed files cannot be refused here";
  for (int signal : {SIGKILL, SIGQUIT, SIGTERM, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    ChildProcess child([&] {
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (!RefuseUnnamedFiles()) return 10;
      InstallInterruptCleanup();
      CallHooks hooks;
      hooks.unlinkat = [&](int folder, const char* name, int flags) {
        if (IsCopyName(name)) ::raise(signal);
        return real::unlinkat(folder, name, flags);
      };
      ArmedCalls armed(hooks);
      Form1Logic form1(staging);
      Stage(form1);
      form1.Click("Command1");
      return 11;  // the signal was to end the program
    });
    const int status = child.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cle", "lettre.txt", "private"}));
    // Only a kill finds the copy with its name: every other signal ending the program waits
    // for the name to go, then removes the folder.
    if (signal == SIGKILL) {
      const std::vector<std::string> left = EntriesOf(staging);
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(IsCopyName(left[0])) << left[0];
      EXPECT_EQ(std::filesystem::file_size(staging + "/" + left[0]), 0u);

      // On that same file system, the next staged command.
      ExpectStagedRunWithoutUnnamedFilesSucceeds();
      std::filesystem::remove(input + ".zlk");
    }
    EXPECT_FALSE(Exists(staging)) << "a copy or the folder stayed";
  }
}

// Where the file system has no unnamed files, a copy has a name for an instant, while still
// empty: only an empty plain file of the user's with a copy's name and no other name, and none
// of the files chosen, is taken for one a kill left there. Anything else stays.
TEST_F(StagedCopyTest, WithoutUnnamedFilesOnlyAnEmptyCopyOfOursIsTakenForALeftover) {
  if (!kCanRefuseUnnamedFiles) GTEST_SKIP() << "NOT CHECKED: unnamed files cannot be refused here";
  MakePrivateFolder(staging);
  const std::string inside = staging + "/";
  auto put = [&](const std::string& name, const Bytes& bytes) { dir.Write("private/TEMPZelk/" + name, bytes); };
  put(".zelk-copie-0123456789abcdef", Bytes{});              // the one a kill left
  put(".zelk-copie-00000000000000ff", RandomBytes(15, 1));   // bytes: not a copy under its name
  put(".zelk-copie-1111111111111111", RandomBytes(16, 2));
  std::filesystem::create_hard_link(dir.Write("lié.txt", Bytes{}), inside + ".zelk-copie-2222222222222222");
  std::filesystem::create_directory(inside + ".zelk-copie-3333333333333333");
  for (const char* name : {".zelk-copie-444444444444444", "zelk-copie-5555555555555555", ".ZELK-COPIE-FEDCBA9876543210",
                           "photo.jpg", ".cachée"})
    put(name, Bytes{});
  std::filesystem::create_symlink("../../lié.txt", inside + ".zelk-copie-6666666666666666");
  ASSERT_EQ(::mkfifo((inside + ".zelk-copie-aaaaaaaaaaaaaaaa").c_str(), 0600), 0);
  if (::geteuid() == 0) {
    put(".zelk-copie-7777777777777777", Bytes{});
    ASSERT_EQ(::chown((inside + ".zelk-copie-7777777777777777").c_str(), 65534, 65534), 0);  // another user's
  }
  std::vector<std::string> kept = EntriesOf(staging);
  std::erase(kept, ".zelk-copie-0123456789abcdef");
  ExpectStagedRunWithoutUnnamedFilesSucceeds();
  EXPECT_EQ(EntriesOf(staging), kept);
  EXPECT_EQ(ReadBytes(dir / "lié.txt"), Bytes{});
}

// Without /proc the copy cannot be read by a path: no copy is made, and the run reads no key.
TEST_F(StagedCopyTest, WithoutProcNoCopyIsMadeAndNoKeyIsRead) {
  ZELK_SKIP_UNLESS_ROOT(::geteuid() == 0, "unmounting /proc in a mount namespace");
  ChildProcess child([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::umount2("/proc", MNT_DETACH) != 0)
      return 10;
    Form1Logic form1(staging);
    Stage(form1);
    form1.Click("Command1");
    if (form1.State().Label5 != kFailureStatus || !form1.State().Text4.empty()) return 1;
    if (form1.LastFailure().step != FailedStep::Staging) return 2;
    return form1.LastFailure().error == std::errc::no_such_file_or_directory ? 0 : 3;
  });
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cle", "lettre.txt", "private"}));
  EXPECT_FALSE(Exists(staging));
}

// A staging folder that is refused gets no key read at all: not a file named like the key
// in it or where it leads, not the key chosen, not one chosen earlier.
TEST_F(StagedCopyTest, RefusedStagingFolderReadsNoKeyAtAll) {
  struct Case {
    const char* what;
    std::string folder, planted;    // the staging folder, and a file named like the key there
    std::function<bool()> prepare;  // false: cannot be set up here
    std::errc why;
  };
  const Case cases[] = {
      {"a link to a folder of the user's", staging, dir / "ailleurs/cle",
       [&] {
         ::mkdir((dir / "ailleurs").c_str(), 0700);
         dir.Write("ailleurs/cle", Bytes{99});
         return ::symlink((dir / "ailleurs").c_str(), staging.c_str()) == 0;
       },
       std::errc::not_a_directory},  // a link is no folder: never followed
      {"in a base folder others may change", dir / "partage/TEMPZelk", dir / "partage/TEMPZelk/cle",
       [&] {
         ::mkdir((dir / "partage").c_str(), 0700);
         ::mkdir((dir / "partage/TEMPZelk").c_str(), 0700);
         dir.Write("partage/TEMPZelk/cle", Bytes{99});
         return ::chmod((dir / "partage").c_str(), 0777) == 0;
       },
       std::errc::permission_denied},
      {"another user's folder", staging, staging + "/cle",  // last: it needs root
       [&] {
         ::mkdir(staging.c_str(), 0700);
         dir.Write("private/TEMPZelk/cle", Bytes{99});
         return ::chown(staging.c_str(), kOtherUser, kOtherUser) == 0;
       },
       std::errc::permission_denied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* made : {"ailleurs", "partage", "private/TEMPZelk"}) std::filesystem::remove_all(dir / made);
    if (!c.prepare()) {
      ZELK_SKIP_UNLESS_ROOT(::geteuid() == 0, c.what);
      FAIL() << "could not set up " << c.what;
    }
    Form1Logic form1(c.folder);
    Stage(form1);
    form1.State().Text4 = key;  // what an earlier unstaged command left
    form1.Click("Command1");
    EXPECT_TRUE(RefusedAtStaging(form1, c.why));
    EXPECT_EQ(ReadBytes(c.planted), Bytes{99});
  }
}

}  // namespace
}  // namespace zelk::testing
