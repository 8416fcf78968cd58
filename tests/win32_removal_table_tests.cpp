// Windows: what an interruption is to remove stands in a table of fixed size. A staging
// step that finds no free entry fails, and leaves nothing behind that an interruption could
// no longer remove: no staging folder, no key copy (whose handle an interruption must close
// before the folder goes). The output needs no entry here.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/win32/interrupt_cleanup.h"
#include "mainwindow/form1_logic.h"
#include "mainwindow/staging/staging_folder.h"
#include "tests/fake_common_dialog.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

// Holds every free entry of the table, with entries that name nothing, until let go.
class FullTable {
 public:
  FullTable() {
    int token = -1;
    while (!win32::RemoveFolderOnInterrupt(INVALID_HANDLE_VALUE, token) && token >= 0) tokens_.push_back(token);
  }
  ~FullTable() { Free(static_cast<int>(tokens_.size())); }
  void Free(int count) {
    for (; count > 0 && !tokens_.empty(); --count, tokens_.pop_back()) win32::Forget(tokens_.back());
  }

 private:
  std::vector<int> tokens_;
};

TEST(Win32RemovalTableTest, StagingStepsWithoutAnEntryFailAndMakeNothing) {
  TempDir dir;
  dir.Write("clé.bin", Bytes{1});
  const std::string folder = dir / "TEMPZelk";
  FullTable table;
  StagingFolder files;
  EXPECT_TRUE(files.CreateFolder(folder));
  EXPECT_FALSE(Exists(folder));
  table.Free(1);
  ASSERT_FALSE(files.CreateFolder(folder));
  EXPECT_TRUE(files.CopyKey(dir / "clé.bin", 15));
  EXPECT_EQ(files.CopyPath(), "");
  EXPECT_FALSE(files.DeleteFolder());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"clé.bin"});
}

// A staged command fails on a table without the two entries it holds at once, and leaves
// neither folder nor copy; with them it succeeds.
TEST(Win32RemovalTableTest, AStagedCommandWithoutItsEntriesFailsAndLeavesNothing) {
  for (int free : {0, 1, 2}) {
    SCOPED_TRACE(std::to_string(free) + " entries free");
    TempDir dir;
    dir.Write("clé.bin", Bytes{1});
    dir.Write("lettre.txt", Bytes{1, 2, 3});
    FullTable table;
    table.Free(free);
    Form1Logic form1(dir / "TEMPZelk");
    MainWindowState& s = form1.State();
    ChooseFiles(form1, dir / "lettre.txt", dir / "clé.bin");
    s.Check1 = 1;
    form1.Click("Command1");
    const bool enough = free == 2;
    EXPECT_EQ(s.Label5, enough ? kSuccessStatus : kFailureStatus);
    if (!enough) {
      EXPECT_EQ(form1.LastFailure().error, std::errc::no_buffer_space) << form1.LastFailure().error.message();
    }
    std::vector<std::string> left{"clé.bin", "lettre.txt"};
    if (enough) left.push_back("lettre.txt.zlk");
    EXPECT_EQ(dir.Entries(), left);
  }
}

}  // namespace
}  // namespace zelk::testing
