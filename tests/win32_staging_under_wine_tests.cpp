// The staging folder under wine against what a Unix user does to it, which wine neither shows
// nor stops: a folder left open to others by hand, a link in its place, another folder under
// another case of its name, and another user's file renamed onto the copy mid-run.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/fake_common_dialog.h"
#include "tests/form1_logic_fixture.h"
#include "tests/temp_dir.h"
#include "tests/win32_path_spellings.h"
#include "tests/win32_unix_side.h"

namespace zelk::testing {
namespace {

class Win32StagingUnderWineTest : public ::testing::Test {
 protected:
  Win32StagingUnderWineTest() {
    input = dir.Write("lettre.txt", Bytes{5, 5});
    key = dir.Write("clé.bin", Bytes{3});
  }
  void SetUp() override {
    if (UnixPath(dir.Path()).empty()) GTEST_SKIP() << "NOT CHECKED: not under wine";
  }
  // A staged "Crypter" with xor: data 5 with key 3 gives 6.
  MainWindowState& Run(std::function<void()> atRunStart = {}) {
    form1.emplace(staging);
    ChooseFiles(*form1, input, key);
    form1->State().Check1 = 1;
    form1->State().Option2 = true;
    form1->State().Option1 = false;
    RecordingObserver view;
    view.state = &form1->State();
    view.duringRun = std::move(atRunStart);
    form1->SetView(&view);
    form1->Click("Command1");
    form1->SetView(nullptr);
    return form1->State();
  }

  TempDir dir;
  UnixLinksRemoved links{dir};
  std::string input, key;
  const std::string staging = dir / "TEMPZelk";
  std::optional<Form1Logic> form1;
};

// `mkdir -m755 TEMPZelk`: a folder that others may enter is refused as it is, neither opened
// up to the group (0755 became 0775) nor used; what is in it stays.
TEST_F(Win32StagingUnderWineTest, FolderLeftOpenToOthersIsRefusedAndKeepsItsMode) {
  for (const char* mode : {"755", "777", "1777"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(RunUnixShellOn("mkdir -p \"$1\" && chmod " + std::string(mode) + " \"$1\"", {staging}));
    dir.Write("TEMPZelk/notes.txt", "à faire");
    Run();
    EXPECT_TRUE(RefusedAtStaging(*form1, std::errc::permission_denied));
    EXPECT_EQ(UnixMode(staging), std::stoul(mode, nullptr, 8));
    EXPECT_EQ(EntriesOf(staging), std::vector<std::string>{"notes.txt"});
    ASSERT_TRUE(RunUnixShellOn("rm -r \"$1\"", {staging}));
  }
}

// `ln -s cible TEMPZelk`: wine follows a Unix link whatever the program asks, yet the link is
// refused, and the folder it leads to is neither changed nor emptied nor removed.
TEST_F(Win32StagingUnderWineTest, UnixLinkAsTheFolderIsRefusedAndWhereItLeadsIsLeftAlone) {
  struct { const char* mode; bool holdsAFile; } targets[] = {{"755", true}, {"700", false}, {"700", true}};
  for (const auto& target : targets) {
    SCOPED_TRACE(std::string(target.mode) + (target.holdsAFile ? " with a file named like a copy" : " empty"));
    const std::string elsewhere = dir / "cible";
    ASSERT_TRUE(RunUnixShellOn("mkdir -m" + std::string(target.mode) + " \"$1\" && ln -s \"$1\" \"$2\"", {elsewhere, staging}));
    if (target.holdsAFile) dir.Write("cible/.zelk-copie-0123456789abcdef", Bytes{});
    Run();
    EXPECT_TRUE(RefusedAtStaging(*form1, std::errc::too_many_symbolic_link_levels));
    ASSERT_TRUE(Exists(elsewhere)) << "the folder the link led to was removed";
    EXPECT_EQ(UnixMode(elsewhere), std::stoul(target.mode, nullptr, 8));
    EXPECT_EQ(EntriesOf(elsewhere).size(), target.holdsAFile ? 1u : 0u);
    EXPECT_EQ(RunUnixShell("readlink \"$1\"", {UnixPath(staging)}), UnixPath(elsewhere) + "\n");
    ASSERT_TRUE(RunUnixShellOn("rm -r \"$1\" \"$2\"", {elsewhere, staging}));
  }
}

// "TempZelk" a Unix link to the user's own "tempzelk" beside it: both are TEMPZelk to Windows,
// and the folder lists both, the plain one after the link; the link is seen all the same, and
// the folder is left as it was.
TEST_F(Win32StagingUnderWineTest, UnixLinkUnderAnotherCaseOfTheNameIsRefused) {
  const std::string plain = dir / "tempzelk";
  ASSERT_TRUE(RunUnixShellOn("mkdir -m700 \"$1\" && ln -s tempzelk \"$2\"", {plain, dir / "TempZelk"}));
  dir.Write("tempzelk/notes.txt", "à faire");
  Run();
  EXPECT_TRUE(RefusedAtStaging(*form1, std::errc::too_many_symbolic_link_levels));
  EXPECT_EQ(UnixMode(plain), 0700u);
  EXPECT_EQ(EntriesOf(plain), std::vector<std::string>{"notes.txt"});
}

// A user's own folder "tempzelk", a separate one on the Unix side: Windows takes it for
// TEMPZelk, so the run stages there, and leaves it, empty or not, as it did not make it.
TEST_F(Win32StagingUnderWineTest, FolderUnderAnotherCaseOfTheNameIsUsedAndKept) {
  const std::string other = dir / "tempzelk";
  ASSERT_TRUE(RunUnixShellOn("mkdir -m700 \"$1\"", {other}));
  EXPECT_EQ(Run().Label5, kSuccessStatus);
  EXPECT_EQ(ReadBytes(input + ".zlk"), (Bytes{6, 6}));
  ASSERT_TRUE(Exists(other)) << "the user's folder was removed";
  EXPECT_TRUE(EntriesOf(other).empty());
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"clé.bin", "lettre.txt", "lettre.txt.zlk", "tempzelk"}));
}

// Another user renames a file of theirs onto the copy's name mid-run (a Unix rename, which
// the copy held open does not stop): the run reads no key from it, and fails.
TEST_F(Win32StagingUnderWineTest, AnotherFileRenamedOntoTheCopyIsNotReadAsTheKey) {
  const std::string theirs = dir.Write("leur clé", Bytes{9});
  bool renamed = false;
  const MainWindowState& state = Run([&] {
    renamed = RunUnixShellOn("mv -f \"$1\" \"$2\"", {theirs, form1->State().Text4});
  });
  ASSERT_TRUE(renamed);
  EXPECT_EQ(state.Label5, kFailureStatus);
  EXPECT_EQ(form1->LastFailure().step, FailedStep::Opening);
  EXPECT_EQ(form1->LastFailure().error, Refusal::KeyCopyReplaced) << form1->LastFailure().error.message();
  EXPECT_FALSE(Exists(input + ".zlk"));
  EXPECT_EQ(ReadBytes(key), Bytes{3});
}

}  // namespace
}  // namespace zelk::testing
