// Linux: a run flushes its output, the output's name and the folder holding it before it
// says it has succeeded, so that a power cut leaves the earlier output or the whole new one;
// a write error told only when the output is closed fails it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/posix_child.h"
#include "tests/posix_interposed_calls.h"
#include "tests/posix_unnamed_files.h"
#include "tests/temp_dir.h"
#include "tests/fake_common_dialog.h"

namespace zelk::testing {
namespace {

struct Call {
  std::string what;  // "fsync", "name" (a name given by link or rename), "status"
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
};

// The file layer's calls that decide durability, recorded into calls on their way to the
// kernel.
CallHooks Recording(std::vector<Call>& calls) {
  auto sync = [&calls](int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) calls.push_back({"fsync", info.st_dev, info.st_ino, {}});
  };
  auto named = [&calls](const char* name, int result) {
    if (result == 0) calls.push_back({"name", 0, 0, name});
    return result;
  };
  CallHooks hooks;
  hooks.fsync = [=](int fd) {
    sync(fd);
    return real::fsync(fd);
  };
  hooks.fdatasync = [=](int fd) {
    sync(fd);
    return real::fdatasync(fd);
  };
  hooks.linkat = [=](int oldFolder, const char* oldName, int newFolder, const char* newName, int flags) {
    return named(newName, real::linkat(oldFolder, oldName, newFolder, newName, flags));
  };
  hooks.renameat = [=](int oldFolder, const char* oldName, int newFolder, const char* newName) {
    return named(newName, real::renameat(oldFolder, oldName, newFolder, newName));
  };
  return hooks;
}

class StatusRecorder : public Form1View {
 public:
  StatusRecorder(const Form1Logic& form1, std::vector<Call>& calls) : form1_(form1), calls_(calls) {}
  void FieldChanged(Field field) override {
    if (field == Field::Label5) calls_.push_back({"status", 0, 0, form1_.State().Label5});
  }

 private:
  const Form1Logic& form1_;
  std::vector<Call>& calls_;
};

// Data, then its name, then the folder holding the name, and only then the success sentence:
// whichever of them a power cut interrupts, the earlier output or the whole new one is there.
TEST(DurabilityTest, DataNameAndFolderReachTheDiskBeforeTheSuccessSentence) {
  for (bool earlierOutput : {false, true}) {
    TempDir dir;
    Form1Logic form1(std::nullopt);
    std::vector<Call> calls;
    StatusRecorder observer(form1, calls);
    form1.SetView(&observer);
    MainWindowState& s = form1.State();
    ChooseFiles(form1, dir.Write("lettre.txt", RandomBytes(3 << 20, 1)), dir.Write("photo.jpg", Bytes{7, 8, 9}));
    if (earlierOutput) dir.Write("lettre.txt.zlk", Bytes{1});

    {
      ArmedCalls armed(Recording(calls));
      form1.Click("Command1");
    }
    ASSERT_EQ(s.Label5, kSuccessStatus);

    struct stat output {}, folder {};
    ASSERT_EQ(::stat(s.Text2.c_str(), &output), 0);
    ASSERT_EQ(::stat(dir.Path().c_str(), &folder), 0);
    auto find = [&](auto matches) {
      for (std::size_t i = 0; i < calls.size(); ++i)
        if (matches(calls[i])) return static_cast<long>(i);
      return -1L;
    };
    long dataFlushed = find([&](const Call& c) { return c.what == "fsync" && c.inode == output.st_ino && c.device == output.st_dev; });
    long named = find([&](const Call& c) { return c.what == "name" && c.name == "lettre.txt.zlk"; });
    long folderFlushed = find([&](const Call& c) {
      return c.what == "fsync" && c.inode == folder.st_ino && c.device == folder.st_dev;
    });
    long success = find([&](const Call& c) { return c.what == "status" && c.name == kSuccessStatus; });
    SCOPED_TRACE(earlierOutput ? "over an earlier output" : "new output");
    ASSERT_GE(dataFlushed, 0) << "the output's data is never flushed";
    ASSERT_GE(named, 0);
    ASSERT_GE(folderFlushed, 0) << "the folder is never flushed";
    EXPECT_LT(dataFlushed, named);
    EXPECT_LT(named, folderFlushed);
    EXPECT_LT(folderFlushed, success);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "lettre.txt.zlk", "photo.jpg"}));
  }
}

// Network and FUSE file systems may tell a write error only when the file is closed, past
// every flush: the output must not take its name then. Both with an unnamed temporary and
// with a named one (in a process where the kernel refuses unnamed files).
TEST(DurabilityTest, WriteErrorToldOnlyAtCloseFailsTheRunAndKeepsTheEarlierOutput) {
  for (bool unnamedRefused : {false, true}) {
    if (unnamedRefused && !kCanRefuseUnnamedFiles) continue;
    SCOPED_TRACE(unnamedRefused ? "named temporary" : "unnamed temporary");
    TempDir dir;
    const Bytes earlier{1, 2, 3};
    ChildProcess run([&] {
      if (unnamedRefused && !RefuseUnnamedFiles()) return 2;
      Form1Logic form1(std::nullopt);
      ChooseFiles(form1, dir.Write("lettre.txt", RandomBytes(3 << 20, 1)), dir.Write("photo.jpg", Bytes{7, 8, 9}));
      dir.Write("lettre.txt.zlk", earlier);
      CallHooks hooks;
      // Closing a file open for writing lets it go, and says EIO.
      hooks.close = [](int fd) {
        const int flags = real::fcntl(fd, F_GETFL, 0);
        struct stat info {};
        const bool written = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &info) == 0 &&
                             S_ISREG(info.st_mode);
        const int result = real::close(fd);
        if (!written || result != 0) return result;
        errno = EIO;
        return -1;
      };
      {
        ArmedCalls armed(hooks);
        form1.Click("Command1");
      }
      const RunFailure& failure = form1.LastFailure();
      if (form1.State().Label5 != kFailureStatus) return 3;
      return failure.step == FailedStep::Committing && failure.error == std::errc::io_error ? 0 : 4;
    });
    const int status = run.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(ReadBytes(dir / "lettre.txt.zlk"), earlier);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "lettre.txt.zlk", "photo.jpg"}));
  }
}

}  // namespace
}  // namespace zelk::testing
