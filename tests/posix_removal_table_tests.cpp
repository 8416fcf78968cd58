// Linux: what an interruption is to remove stands in a table of fixed size. A step that
// finds no free entry fails its run, and leaves nothing that an interruption could no
// longer remove: no staging folder, no hidden output. The key copy has no name to remove.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "engine/interrupt_cleanup.h"
#include "engine/posix/interrupt_cleanup.h"
#include "mainwindow/form1_logic.h"
#include "mainwindow/staging/staging_folder.h"
#include "tests/fake_common_dialog.h"
#include "tests/posix_child.h"
#include "tests/posix_unnamed_files.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

struct TableCase {
  const char* what;
  int freeEntries;  // left in the table when the command starts
  bool staging;
  bool unnamedRefused;  // the output needs its hidden name from the start, the key copy a name for an instant
  bool earlier;         // an earlier output: the unnamed output needs a hidden name to replace it
  bool succeeds;
};

// Takes every free entry but `left`, with entries that name nothing; gives those it holds.
std::vector<int> FillTable(int left) {
  std::vector<int> tokens;
  int token = -1;
  while (!posix::RemoveOnInterrupt(-1, "rien", false, token) && token >= 0) tokens.push_back(token);
  for (; left > 0 && !tokens.empty(); --left, tokens.pop_back()) posix::Forget(tokens.back());
  return tokens;
}

TEST(RemovalTableTest, AFullTableFailsTheRunAndLeavesNothingUnguarded) {
  const TableCase cases[] = {
      {"no entry for the staging folder", 0, true, false, false, false},
      {"the key copy needs none", 1, true, false, false, true},
      {"nor where the file system has no unnamed files", 2, true, true, false, true},
      {"no entry for the new hidden output", 0, false, true, false, false},
      {"no entry for the name that replaces the earlier output", 0, false, false, true, false},
      {"no entry left by staging for the replacing name", 1, true, false, true, false},
      {"all a command holds at once", 2, true, true, true, true},
  };
  const Bytes earlier{9, 8, 7};
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unnamedRefused && !kCanRefuseUnnamedFiles) continue;
    TempDir dir;
    dir.Write("lettre.txt", Bytes{1, 2, 3});
    dir.Write("photo.jpg", Bytes{1});
    if (c.earlier) dir.Write("lettre.txt.zlk", earlier);
    MakePrivateFolder(dir / "private");
    ChildProcess child([&] {
      if (c.unnamedRefused && !RefuseUnnamedFiles()) return 3;
      InstallInterruptCleanup();
      FillTable(c.freeEntries);
      Form1Logic form1(dir / "private/TEMPZelk");
      MainWindowState& s = form1.State();
      ChooseFiles(form1, dir / "lettre.txt", dir / "photo.jpg");
      s.Check1 = c.staging ? 1 : 0;
      form1.Click("Command1");
      if (s.Label5 != (c.succeeds ? kSuccessStatus : kFailureStatus)) return 1;
      // Failing for want of room in the table, not for some other reason.
      return c.succeeds || form1.LastFailure().error == std::errc::no_buffer_space ? 0 : 2;
    });
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    std::vector<std::string> left{"lettre.txt", "photo.jpg", "private"};
    if (c.earlier || c.succeeds) left.insert(left.begin() + 1, "lettre.txt.zlk");
    EXPECT_EQ(dir.Entries(), left);
    if (c.earlier || c.succeeds) {
      EXPECT_EQ(ReadBytes(dir / "lettre.txt.zlk"), c.succeeds ? (Bytes{0, 3, 2}) : earlier);
    }
    EXPECT_FALSE(Exists(dir / "private/TEMPZelk"));
  }
}

// Each staging step on its own: the folder's fails without an entry, and is not there; the
// copy needs none, unnamed or not.
TEST(RemovalTableTest, StagingStepsWithoutAnEntryFailAndMakeNothing) {
  TempDir dir;
  dir.Write("photo.jpg", Bytes{1});
  MakePrivateFolder(dir / "private");
  const std::string folder = dir / "private/TEMPZelk";
  for (bool unnamedRefused : {false, true}) {
    if (unnamedRefused && !kCanRefuseUnnamedFiles) continue;
    SCOPED_TRACE(unnamedRefused ? "no unnamed files" : "unnamed files");
    ChildProcess child([&] {
      if (unnamedRefused && !RefuseUnnamedFiles()) return 5;
      StagingFolder files;
      const std::vector<int> held = FillTable(0);
      if (!files.CreateFolder(folder) || Exists(folder)) return 1;
      posix::Forget(held.back());
      if (files.CreateFolder(folder)) return 2;
      if (files.CopyKey(dir / "photo.jpg", 15) || ReadBytes(files.CopyPath()) != Bytes{1}) return 3;
      if (!std::filesystem::is_empty(folder)) return 6;
      return files.DeleteFolder() ? 4 : 0;
    });
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"photo.jpg", "private"}));
  }
}

}  // namespace
}  // namespace zelk::testing
