// The staging folder on Windows: where it goes, who may use it, what holding it locks,
// and a staged run with names Windows users give their files.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "mainwindow/staging/own_copy.h"
#include "mainwindow/staging/staging_folder.h"
#include "mainwindow/staging/staging_location.h"
#include "tests/temp_dir.h"
#include "tests/win32_death_test_folder.h"
#include "tests/win32_path_spellings.h"
#include "tests/fake_common_dialog.h"
#include "engine/win32/path.h"

namespace zelk::testing {

using win32::Win32Path;

namespace {

TEST(Win32FileSystemTest, StagingFolderIsInTheUsersOwnTemporaryFolder) {
  wchar_t temp[MAX_PATH + 1];
  DWORD size = GetTempPathW(MAX_PATH + 1, temp);
  ASSERT_GT(size, 0u);
  std::optional<std::string> folder = DefaultStagingFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, Utf8(std::wstring(temp, size)) + "TEMPZelk");
  StagingFolder fs;
  ASSERT_FALSE(fs.CreateFolder(*folder));
  EXPECT_FALSE(fs.DeleteFolder());
  EXPECT_EQ(Attributes(*folder), INVALID_FILE_ATTRIBUTES);
}

// Created for the user alone: the access list lets in the user's own account (and the
// system's), never everyone or the machine's other users. (wine keeps no protected flag.)
TEST(Win32FileSystemTest, StagingFolderIsTheUsersAlone) {
  TempDir dir;
  StagingFolder fs;
  const std::string folder = dir / "parent absent\\TEMPZelk";
  ASSERT_FALSE(fs.CreateFolder(folder));

  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  alignas(TOKEN_USER) unsigned char user[256];
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &size));
  CloseHandle(token);
  PSID self = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));

  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(Win32Path(folder).value().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, &acl, nullptr, &descriptor),
            DWORD{ERROR_SUCCESS});
  ASSERT_NE(acl, nullptr);
  bool userAllowed = false;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, i, reinterpret_cast<void**>(&ace)));
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    PSID sid = &ace->SidStart;
    userAllowed = userAllowed || EqualSid(sid, self);
    EXPECT_TRUE(EqualSid(sid, self) || EqualSid(sid, system)) << "entry " << i << " lets someone else in";
  }
  EXPECT_TRUE(userAllowed);
  LocalFree(descriptor);
  FreeSid(system);
  EXPECT_FALSE(fs.DeleteFolder());
}

// While one instance holds the folder, no other can use, remove or rename it; the copy goes
// in under a name of the program's own, never over anything, the key's name untouched; the
// folder is removed only when empty.
TEST(Win32FileSystemTest, HeldFolderIsLockedAndStepsStayInsideIt) {
  TempDir dir;
  const std::string folder = dir / "TEMPZelk";
  const std::string key = dir.Write("clé ñ 日本.bin", Bytes{1, 2, 3, 4, 5});
  StagingFolder fs, other;
  ASSERT_FALSE(fs.CreateFolder(folder));
  EXPECT_EQ(fs.CreateFolder(folder), std::errc::device_or_resource_busy);     // one folder per object
  EXPECT_EQ(other.CreateFolder(folder), std::errc::device_or_resource_busy);  // a second instance
  EXPECT_FALSE(RemoveDirectoryW(Win32Path(folder).value().c_str()));
  EXPECT_FALSE(MoveFileExW(Win32Path(folder).value().c_str(), Win32Path(dir / "ailleurs").value().c_str(), 0));

  dir.Write("TEMPZelk\\clé ñ 日本.bin", Bytes{9});  // the user's, named like the key
  ASSERT_FALSE(fs.CopyKey(key, 3));
  const std::string copy = fs.CopyPath();
  ASSERT_EQ(copy.substr(0, folder.size() + 1), folder + "\\");
  EXPECT_TRUE(IsCopyName(copy.substr(folder.size() + 1))) << copy;
  EXPECT_EQ(ReadBytes(copy), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadBytes(folder + "\\clé ñ 日本.bin"), Bytes{9});
  EXPECT_FALSE(fs.DeleteCopy());
  EXPECT_FALSE(Exists(copy));
  EXPECT_TRUE(fs.CopyKey("NUL", 15));
  EXPECT_TRUE(fs.CopyKey(folder, 15));
  EXPECT_EQ(fs.CopyPath(), "");
  EXPECT_EQ(ReadBytes(key), (Bytes{1, 2, 3, 4, 5}));

  EXPECT_TRUE(fs.DeleteFolder());  // not empty: kept, and let go
  EXPECT_EQ(ReadBytes(folder + "\\clé ñ 日本.bin"), Bytes{9});
  ASSERT_FALSE(other.CreateFolder(folder));
  EXPECT_TRUE(other.DeleteFolder());
  std::filesystem::remove(FsPath(folder + "\\clé ñ 日本.bin"));
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"TEMPZelk", "clé ñ 日本.bin"}));
}

TEST(Win32FileSystemTest, StagingFolderMustBeARealFolderOfTheUsersAtAnAbsolutePath) {
  TempDir dir;
  StagingFolder fs;
  const std::string key = dir.Write("fichier", "x");
  for (std::string odd : {std::string("TEMPZelk"), std::string("NUL"), key, dir / "TEMPZelk\\",
                          std::string("C:TEMPZelk")})
    EXPECT_TRUE(fs.CreateFolder(odd)) << odd;
  EXPECT_EQ(fs.CopyKey(key, 15), std::errc::bad_file_descriptor);
  EXPECT_EQ(fs.CopyPath(), "");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"fichier"});
}

// The command as the window runs it, with names Windows users give their files.
TEST(Win32StagingTest, StagedRunWithAccentedNamesLeavesNoCopy) {
  TempDir dir;
  Form1Logic form1(dir / "privé\\TEMPZelk");
  MainWindowState& state = form1.State();
  ChooseFiles(form1, dir.Write("lettre à Zoé.txt", Bytes{5, 5}), dir.Write("clé ñ 日本.jpg", Bytes{3}));
  state.Check1 = 1;
  state.Option1 = true;
  state.Option2 = false;
  form1.Click("Command1");
  EXPECT_EQ(state.Label5, kSuccessStatus);
  EXPECT_EQ(ReadBytes(state.Text2), (Bytes{8, 8}));
  const std::string staging = dir / "privé\\TEMPZelk";
  EXPECT_TRUE(IsCopyName(state.Text4.substr(staging.size() + 1))) << state.Text4;
  EXPECT_FALSE(Exists(dir / "privé\\TEMPZelk"));

  // A key chosen inside the staging folder under another spelling is the user's file.
  MakePrivateFolder(dir / "privé\\TEMPZelk");
  const std::string inside = dir.Write("privé\\TEMPZelk\\CLÉ.bin", Bytes{3});
  state.Text3 = ForwardSlashes(Upper(dir / "privé\\TEMPZelk\\clé.bin"));
  form1.Click("Command5");
  EXPECT_EQ(state.Label5, kSuccessStatus);
  EXPECT_EQ(ReadBytes(state.Text2), (Bytes{2, 2}));
  EXPECT_EQ(ReadBytes(inside), Bytes{3});
}

// The run reads the staged copy, yet the key the user chose is not replaced by the output
// whatever spelling of its path the chooser gave.
TEST(Win32StagingTest, ChosenKeyThatIsTheOutputIsRefusedUnderEverySpelling) {
  TempDir dir;
  const std::string staging = dir / "privé\\TEMPZelk";
  Form1Logic form1(staging);
  MainWindowState& state = form1.State();
  const std::string input = dir.Write("lettre à Zoé.txt", Bytes{5, 5});
  const std::string output = dir.Write("lettre à Zoé.txt.zlk", Bytes{3});
  state.Check1 = 1;
  for (const std::string& spelling : {output, Upper(output), ForwardSlashes(output), ShortName(output)}) {
    ASSERT_FALSE(spelling.empty());
    ChooseFiles(form1, input, spelling);
    form1.Click("Command1");
    EXPECT_EQ(state.Label5, kFailureStatus) << spelling;
    EXPECT_EQ(ReadBytes(output), Bytes{3}) << spelling;
    EXPECT_FALSE(Exists(staging));
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre à Zoé.txt", "lettre à Zoé.txt.zlk", "privé"}));
}

// Stages a key as a command does, then the program is killed outright: nothing of it can run
// any more, yet Windows closes its handles, and so deletes the copy.
[[noreturn]] void StageAKeyAndDie(const std::string& folder) {
  StagingFolder fs;
  if (fs.CreateFolder(folder + "\\TEMPZelk") || fs.CopyKey(folder + "\\clé.bin", 15)) std::_Exit(10);
  TerminateProcess(GetCurrentProcess(), 3);
  std::_Exit(12);
}

// A killed staged command leaves no copy, only its folder, empty, which the next one uses and
// keeps: a command removes only a folder it made itself.
TEST(Win32StagingTest, KilledStagedRunLeavesNoCopyAndTheNextOneKeepsItsEmptyFolder) {
  DeathTestFolder shared("ZELK_KILLED_STAGING_FOLDER");
  const std::string& folder = shared.Path();
  TempDir* dir = shared.InParent();
  if (dir != nullptr) dir->Write("clé.bin", Bytes{1, 2, 3});
  EXPECT_EXIT(StageAKeyAndDie(folder), ::testing::ExitedWithCode(3), "");
  ASSERT_NE(dir, nullptr);
  ASSERT_TRUE(Exists(folder + "\\TEMPZelk")) << "the kill left no folder";
  EXPECT_TRUE(std::filesystem::is_empty(FsPath(folder + "\\TEMPZelk"))) << "the kill left a copy";

  Form1Logic form1(folder + "\\TEMPZelk");
  MainWindowState& state = form1.State();
  ChooseFiles(form1, dir->Write("lettre.txt", Bytes{5, 5}), dir->Write("autre clé.bin", Bytes{4}));
  state.Check1 = 1;
  form1.Click("Command1");
  EXPECT_EQ(state.Label5, kSuccessStatus);
  ASSERT_TRUE(Exists(folder + "\\TEMPZelk"));
  EXPECT_TRUE(std::filesystem::is_empty(FsPath(folder + "\\TEMPZelk")));
}

}  // namespace
}  // namespace zelk::testing
