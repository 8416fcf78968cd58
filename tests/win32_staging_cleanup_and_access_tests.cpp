// The staging folder on Windows against what others leave or do: a folder of that name
// left open to others or owned by another account, and Ctrl+C in the middle of a staged run.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/interrupt_cleanup.h"
#include "engine/win32/path.h"
#include "mainwindow/form1_logic.h"
#include "mainwindow/staging/staging_folder.h"
#include "tests/temp_dir.h"
#include "tests/win32_death_test_folder.h"
#include "tests/win32_import_patch.h"
#include "tests/win32_path_spellings.h"
#include "tests/win32_unix_side.h"
#include "tests/fake_common_dialog.h"
#include "tests/form1_logic_fixture.h"

namespace zelk::testing {

using win32::Win32Path;

namespace {

// The access lists the program gives existing files and folders, counted on their way to
// the system: wine derives the list it reads back from the Unix mode, which the mode a list
// was turned into shows only in part.
int listsGiven = 0;
decltype(&SetSecurityInfo) realSetSecurityInfo = nullptr;

DWORD WINAPI WatchedSetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner,
                                    PSID group, PACL dacl, PACL sacl) {
  if (what & DACL_SECURITY_INFORMATION) ++listsGiven;
  return realSetSecurityInfo(handle, type, what, owner, group, dacl, sacl);
}

std::wstring UserSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  alignas(TOKEN_USER) unsigned char user[256];
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, user, sizeof user, &size);
  CloseHandle(token);
  LPWSTR sid = nullptr;
  ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &sid);
  std::wstring text = sid;
  LocalFree(sid);
  return text;
}

// A folder of that name left open to others (by hand, or by an older program) is refused,
// and its access list is left as it is: it may be the user's choice, or that of a folder a
// link led to. Opened up on the Unix side, as wine reports the list from the folder's mode.
TEST(Win32FileSystemTest, StagingFolderOpenToOthersIsRefusedAndItsListLeftAsItIs) {
  ImportPatched<decltype(&SetSecurityInfo)> patched("SetSecurityInfo", &WatchedSetSecurityInfo, realSetSecurityInfo);
  ASSERT_NE(realSetSecurityInfo, nullptr);
  TempDir dir;
  const std::string folder = dir / "TEMPZelk";
  ASSERT_TRUE(CreateDirectoryW(Win32Path(folder).value().c_str(), nullptr));
  if (!RunUnixShellOn("chmod 777 \"$1\"", {folder})) GTEST_SKIP() << "NOT CHECKED: not under wine";

  listsGiven = 0;
  StagingFolder fs;
  EXPECT_EQ(fs.CreateFolder(folder), std::errc::permission_denied);
  EXPECT_EQ(listsGiven, 0) << "the folder's access list was changed";
  EXPECT_EQ(UnixMode(folder), 0777u);
  EXPECT_EQ(fs.CopyKey(dir.Write("clé.bin", Bytes{1}), 15), std::errc::bad_file_descriptor);
  EXPECT_EQ(fs.DeleteFolder(), std::errc::bad_file_descriptor);
  EXPECT_TRUE(EntriesOf(folder).empty());
}

// Under wine, gives a folder to another Unix account (nobody) through the system's chown, so
// that Windows sees another owner, as on a machine where another user made it first; false
// when that cannot be done here.
bool GiveToAnotherAccount(const std::string& folder) {
  if (!RunUnixShellOn("chown 65534:65534 \"$1\"", {folder})) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(Win32Path(folder).value().c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return false;
  LPWSTR sid = nullptr;
  const bool others = owner != nullptr && ConvertSidToStringSidW(owner, &sid) && sid != UserSid();
  if (sid != nullptr) LocalFree(sid);
  LocalFree(descriptor);
  return others;
}

// A staging folder another account owns (made there first, to watch or swap keys) is not
// used: the run reads no key at all, neither a copy nor a file named like the key there.
TEST(Win32FileSystemTest, StagingFolderOfAnotherAccountIsNotUsed) {
  TempDir dir;
  const std::string staging = dir / "TEMPZelk";
  ASSERT_TRUE(CreateDirectoryW(Win32Path(staging).value().c_str(), nullptr));
  const std::string planted = dir.Write("TEMPZelk\\clé.bin", Bytes{99});
  if (!GiveToAnotherAccount(staging)) GTEST_SKIP() << "NOT CHECKED: no other account can own a folder here";
  StagingFolder fs;
  EXPECT_EQ(fs.CreateFolder(staging), std::errc::permission_denied);

  Form1Logic form1(staging);
  ChooseFiles(form1, dir.Write("lettre.txt", Bytes{5, 5}), dir.Write("clé.bin", Bytes{3}));
  form1.State().Check1 = 1;
  form1.Click("Command1");
  EXPECT_TRUE(RefusedAtStaging(form1, std::errc::permission_denied));
  EXPECT_EQ(ReadBytes(planted), Bytes{99});
  EXPECT_EQ(EntriesOf(staging), std::vector<std::string>{"clé.bin"});
}

// Ctrl+C in the middle of a staged run: the console handler removes the staged copy and
// its folder before the program ends. The console is the process's own, so that no other
// program gets the event.
class CtrlCAtRunStart : public Form1View {
 public:
  explicit CtrlCAtRunStart(const MainWindowState& state) : state_(state) {}
  void FieldChanged(Field field) override {
    if (field != Field::Pointer || state_.pointer != PointerCode::Hourglass) return;
    FreeConsole();
    if (!AllocConsole() || !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) std::_Exit(10);
    Sleep(20000);
    std::_Exit(11);  // the event never ended the program
  }

 private:
  const MainWindowState& state_;
};

[[noreturn]] void StageThenPressCtrlC(const std::string& folder) {
  InstallInterruptCleanup();
  Form1Logic form1(folder + "\\TEMPZelk");
  MainWindowState& state = form1.State();
  ChooseFiles(form1, folder + "\\lettre.txt", folder + "\\clé.bin");
  state.Check1 = 1;
  CtrlCAtRunStart press(state);
  form1.SetView(&press);
  form1.Click("Command1");
  std::_Exit(12);
}

TEST(Win32InterruptTest, CtrlCDuringAStagedRunRemovesTheStagedCopy) {
  DeathTestFolder shared("ZELK_CTRL_C_RUN_FOLDER");
  const std::string& folder = shared.Path();
  TempDir* dir = shared.InParent();
  if (dir != nullptr) {
    dir->Write("clé.bin", Bytes{1, 2, 3});
    dir->Write("lettre.txt", Bytes{4, 5, 6});
  }
  // Ended by the event (wine's default handler exits with 0, Windows' with STATUS_CONTROL_C_EXIT).
  const auto endedByTheEvent = [](int code) { return code != 10 && code != 11 && code != 12; };
  EXPECT_EXIT(StageThenPressCtrlC(folder), endedByTheEvent, "");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->Entries(), (std::vector<std::string>{"clé.bin", "lettre.txt"}));
}

}  // namespace
}  // namespace zelk::testing
