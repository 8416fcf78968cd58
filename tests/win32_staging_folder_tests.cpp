// The staging folder on Windows: where it goes, who may use it, what holding it locks,
// and a staged run with names Windows users give their files.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/staging/file_system.h"
#include "mainwindow/form1_logic.h"
#include "mainwindow/staging/staging_location.h"
#include "tests/temp_dir.h"
#include "tests/win32_death_test_folder.h"
#include "tests/win32_path_spellings.h"
#include "tests/fake_common_dialog.h"
#include "engine/win32/path.h"

namespace zelk::testing {

using win32::Win32Path;

namespace {

TEST(Win32FileSystemTest, FileNameIsTheLastComponentForEverySeparator) {
  FileSystem fs;
  struct { const char* path; const char* name; } cases[] = {
      {R"(D:\cles\photo.jpg)", "photo.jpg"}, {"D:/cles/clé.bin", "clé.bin"}, {"C:photo.jpg", "photo.jpg"},
      {R"(\\serveur\partage\a.b)", "a.b"},    {R"(C:\cles\)", ""},           {"", ""},
      {"photo.jpg", "photo.jpg"},
  };
  for (auto c : cases) EXPECT_EQ(fs.GetFileName(c.path), c.name) << c.path;
}

TEST(Win32FileSystemTest, StagingFolderIsInTheUsersOwnTemporaryFolder) {
  wchar_t temp[MAX_PATH + 1];
  DWORD size = GetTempPathW(MAX_PATH + 1, temp);
  ASSERT_GT(size, 0u);
  std::optional<std::string> folder = DefaultStagingFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, Utf8(std::wstring(temp, size)) + "TEMPZelk");
  FileSystem fs;
  ASSERT_FALSE(fs.CreateFolder(*folder));
  EXPECT_FALSE(fs.DeleteFolder());
  EXPECT_EQ(Attributes(*folder), INVALID_FILE_ATTRIBUTES);
}

// Created for the user alone: the access list lets in the user's own account (and the
// system's), never everyone or the machine's other users. (wine keeps no protected flag.)
TEST(Win32FileSystemTest, StagingFolderIsTheUsersAlone) {
  TempDir dir;
  FileSystem fs;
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

// While one instance holds the folder, no other can use, remove or rename it; every step
// stays inside it; it is removed only when empty.
TEST(Win32FileSystemTest, HeldFolderIsLockedAndStepsStayInsideIt) {
  TempDir dir;
  const std::string folder = dir / "TEMPZelk";
  const std::string key = dir.Write("clé ñ 日本.bin", Bytes{1, 2, 3, 4, 5});
  FileSystem fs, other;
  ASSERT_FALSE(fs.CreateFolder(folder));
  EXPECT_EQ(fs.FolderPath(), folder);
  EXPECT_TRUE(fs.CreateFolder(folder));     // one folder per object
  EXPECT_TRUE(other.CreateFolder(folder));  // a second instance
  EXPECT_FALSE(RemoveDirectoryW(Win32Path(folder).value().c_str()));
  EXPECT_FALSE(MoveFileExW(Win32Path(folder).value().c_str(), Win32Path(dir / "ailleurs").value().c_str(), 0));

  ASSERT_FALSE(fs.CopyFile(key, 3));
  EXPECT_EQ(ReadBytes(folder + "\\clé ñ 日本.bin"), (Bytes{1, 2, 3}));
  EXPECT_TRUE(fs.SameFile("CLÉ Ñ 日本.BIN", ForwardSlashes(folder + "\\clé ñ 日本.bin")));
  EXPECT_FALSE(fs.SameFile("clé ñ 日本.bin", key));
  EXPECT_TRUE(fs.CopyFile(key, 15));  // never over what is there
  EXPECT_TRUE(fs.CopyFile("NUL", 15));
  EXPECT_TRUE(fs.CopyFile(folder, 15));
  for (std::string name : {"..\\clé ñ 日本.bin", "../clé ñ 日本.bin", "..", "...", "", "C:clé.bin", "clé.bin:flux",
                           "clé ñ 日本.bin.", "clé ñ 日本.bin "})
    EXPECT_TRUE(fs.DeleteFile(name)) << name;
  EXPECT_EQ(ReadBytes(key), (Bytes{1, 2, 3, 4, 5}));

  dir.Write("TEMPZelk\\autre.txt", "x");
  EXPECT_TRUE(fs.DeleteFolder());  // not empty: kept, and let go
  EXPECT_TRUE(Exists(folder + "\\autre.txt"));
  ASSERT_FALSE(other.CreateFolder(folder));
  ASSERT_FALSE(other.DeleteFile("autre.txt"));
  ASSERT_FALSE(other.DeleteFile("clé ñ 日本.bin"));
  EXPECT_FALSE(other.DeleteFolder());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"clé ñ 日本.bin"});
}

TEST(Win32FileSystemTest, StagingFolderMustBeARealFolderOfTheUsersAtAnAbsolutePath) {
  TempDir dir;
  FileSystem fs;
  for (std::string odd : {std::string("TEMPZelk"), std::string("NUL"), dir.Write("fichier", "x"), dir / "TEMPZelk\\",
                          std::string("C:TEMPZelk")})
    EXPECT_TRUE(fs.CreateFolder(odd)) << odd;
  EXPECT_EQ(fs.FolderPath(), "");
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
  EXPECT_EQ(state.Text4, dir / "privé\\TEMPZelk/clé ñ 日本.jpg");
  EXPECT_FALSE(Exists(dir / "privé\\TEMPZelk"));

  // A key chosen inside the staging folder under another spelling is the user's file.
  CreateDirectoryW(Win32Path(dir / "privé\\TEMPZelk").value().c_str(), nullptr);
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

// Stages a key as a command does, then the program is killed outright: nothing can run any
// more, so the copy stays.
[[noreturn]] void StageAKeyAndDie(const std::string& folder) {
  FileSystem fs;
  if (fs.CreateFolder(folder + "\\TEMPZelk") || fs.CopyFile(folder + "\\clé.bin", 15)) std::_Exit(10);
  TerminateProcess(GetCurrentProcess(), 3);
  std::_Exit(12);
}

// The next staged command removes what the killed one left, whatever key it stages.
TEST(Win32StagingTest, CopyLeftByAKilledStagedRunIsRemovedByTheNextOne) {
  DeathTestFolder shared("ZELK_KILLED_STAGING_FOLDER");
  const std::string& folder = shared.Path();
  TempDir* dir = shared.InParent();
  if (dir != nullptr) dir->Write("clé.bin", Bytes{1, 2, 3});
  EXPECT_EXIT(StageAKeyAndDie(folder), ::testing::ExitedWithCode(3), "");
  ASSERT_NE(dir, nullptr);
  ASSERT_EQ(ReadBytes(folder + "\\TEMPZelk\\clé.bin"), (Bytes{1, 2, 3})) << "the kill left no copy";

  Form1Logic form1(folder + "\\TEMPZelk");
  MainWindowState& state = form1.State();
  ChooseFiles(form1, dir->Write("lettre.txt", Bytes{5, 5}), dir->Write("autre clé.bin", Bytes{4}));
  state.Check1 = 1;
  form1.Click("Command1");
  EXPECT_EQ(state.Label5, kSuccessStatus);
  EXPECT_FALSE(Exists(folder + "\\TEMPZelk"));
}

}  // namespace
}  // namespace zelk::testing
