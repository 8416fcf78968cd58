// Linux: a run flushes its output, the output's name and the folder holding it before it
// says it has succeeded, so that a power cut leaves the earlier output or the whole new one.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/temp_dir.h"
#include "tests/fake_common_dialog.h"

// The file layer's calls that decide durability, recorded on their way to the kernel.
// These definitions stand in for the C library's within this test program.
namespace {

struct Call {
  std::string what;  // "fsync", "name" (a name given by link or rename), "status"
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
};
std::vector<Call>* recording = nullptr;

void RecordSync(int fd) {
  struct stat info {};
  if (recording != nullptr && ::fstat(fd, &info) == 0) recording->push_back({"fsync", info.st_dev, info.st_ino, {}});
}

void RecordName(const char* name, int result) {
  if (recording != nullptr && result == 0) recording->push_back({"name", 0, 0, name});
}

}  // namespace

extern "C" int fsync(int fd) {
  RecordSync(fd);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
  RecordSync(fd);
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

extern "C" int linkat(int oldFolder, const char* oldName, int newFolder, const char* newName, int flags) {
  int result = static_cast<int>(::syscall(SYS_linkat, oldFolder, oldName, newFolder, newName, flags));
  RecordName(newName, result);
  return result;
}

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) {
  int result = static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, 0));
  RecordName(newName, result);
  return result;
}

namespace zelk::testing {
namespace {

class StatusRecorder : public Form1View {
 public:
  explicit StatusRecorder(const Form1Logic& form1) : form1_(form1) {}
  void FieldChanged(Field field) override {
    if (field == Field::Label5 && recording != nullptr) recording->push_back({"status", 0, 0, form1_.State().Label5});
  }

 private:
  const Form1Logic& form1_;
};

// Data, then its name, then the folder holding the name, and only then the success sentence:
// whichever of them a power cut interrupts, the earlier output or the whole new one is there.
TEST(DurabilityTest, DataNameAndFolderReachTheDiskBeforeTheSuccessSentence) {
  for (bool earlierOutput : {false, true}) {
    TempDir dir;
    Form1Logic form1(std::nullopt);
    StatusRecorder observer(form1);
    form1.SetView(&observer);
    MainWindowState& s = form1.State();
    ChooseFiles(form1, dir.Write("lettre.txt", RandomBytes(3 << 20, 1)), dir.Write("photo.jpg", Bytes{7, 8, 9}));
    if (earlierOutput) dir.Write("lettre.txt.zlk", Bytes{1});

    std::vector<Call> calls;
    recording = &calls;
    form1.Click("Command1");
    recording = nullptr;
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

}  // namespace
}  // namespace zelk::testing
