// Names ending in a dot or a space on Windows (made on Linux, a share or WSL): Windows
// drops the ending from a plain path, so "doc." would be read as the other file "doc".
// A run reads and writes the very files chosen, staged or not, or fails; never another.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/temp_dir.h"
#include "tests/win32_path_spellings.h"
#include "tests/fake_common_dialog.h"

namespace zelk::testing {
namespace {

class Win32NameEndingTest : public ::testing::Test {
 protected:
  // TempDir's clean-up goes through plain paths, which cannot remove such names.
  ~Win32NameEndingTest() override {
    for (auto name = made_.rbegin(); name != made_.rend(); ++name)
      DeleteFileW(Exact(*name).c_str()) || RemoveDirectoryW(Exact(*name).c_str());
  }
  // Through a \\?\ path, the one way Windows programs make such names.
  std::wstring Exact(const std::string& name) const { return LR"(\\?\)" + Wide(dir.Path() + "\\" + name); }
  void MakeFolder(const std::string& name) {
    ASSERT_TRUE(CreateDirectoryW(Exact(name).c_str(), nullptr)) << name;
    made_.push_back(name);
  }
  void WriteExact(const std::string& name, const Bytes& bytes) {
    HANDLE file = CreateFileW(Exact(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    made_.push_back(name);
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
    CloseHandle(file);
  }
  Bytes ReadExact(const std::string& name) const {
    HANDLE file = CreateFileW(Exact(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    Bytes bytes(64);
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
  }
  // One "Crypter" with xor; gives the status line.
  std::string Run(const std::string& input, const std::string& key, int staged) {
    Form1Logic form1(dir / "privé\\TEMPZelk");
    MainWindowState& state = form1.State();
    ChooseFiles(form1, dir / input, dir / key);
    state.Check1 = staged;
    form1.Click("Command1");
    return state.Label5;
  }

  TempDir dir;
  std::vector<std::string> made_;
};

TEST_F(Win32NameEndingTest, RunReadsAndWritesTheFilesChosenExactly) {
  for (const auto& [name, byte] : {std::pair{"doc", 1}, {"doc.", 2}, {"doc ", 3}, {"cle", 10}, {"cle.", 20}, {"cle ", 30}})
    WriteExact(name, Bytes{static_cast<std::uint8_t>(byte)});
  struct { const char* input; const char* key; const char* output; std::uint8_t result; } cases[] = {
      {"doc.", "cle", "doc..zlk", 2 ^ 10}, {"doc ", "cle", "doc .zlk", 3 ^ 10},
      {"doc", "cle.", "doc.zlk", 1 ^ 20},  {"doc", "cle ", "doc.zlk", 1 ^ 30},
      {"doc.", "cle.", "doc..zlk", 2 ^ 20},
  };
  for (int staged : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("'") + c.input + "' with key '" + c.key + "'" + (staged ? ", staging" : ""));
      DeleteFileW(Exact(c.output).c_str());
      EXPECT_EQ(Run(c.input, c.key, staged), kSuccessStatus);
      made_.push_back(c.output);
      EXPECT_EQ(ReadExact(c.output), Bytes{c.result});
    }
  }
  for (const auto& [name, byte] : {std::pair{"doc", 1}, {"doc.", 2}, {"doc ", 3}, {"cle", 10}, {"cle.", 20}, {"cle ", 30}})
    EXPECT_EQ(ReadExact(name), Bytes{static_cast<std::uint8_t>(byte)}) << name;
  EXPECT_EQ(Attributes(dir / "privé\\TEMPZelk"), INVALID_FILE_ATTRIBUTES);
}

// Without the file so named, or inside a folder whose name ends so, nothing else is taken.
TEST_F(Win32NameEndingTest, RunWithSuchANameMissingOrInSuchAFolderFails) {
  WriteExact("doc", Bytes{1});
  WriteExact("cle", Bytes{10});
  MakeFolder("dossier");
  MakeFolder("dossier.");
  WriteExact("dossier\\doc", Bytes{4});
  WriteExact("dossier.\\doc", Bytes{5});
  struct { const char* input; const char* key; } cases[] = {
      {"doc.", "cle"}, {"doc ", "cle"}, {"doc", "cle."}, {"doc", "cle "}, {"dossier.\\doc", "cle"}, {"dossier \\doc", "cle"}};
  for (int staged : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string("'") + c.input + "' with key '" + c.key + "'" + (staged ? ", staging" : ""));
      EXPECT_EQ(Run(c.input, c.key, staged), kFailureStatus);
    }
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cle", "doc", "dossier", "dossier.", "privé"}));
  EXPECT_EQ(ReadExact("dossier\\doc"), Bytes{4});
  EXPECT_EQ(ReadExact("dossier.\\doc"), Bytes{5});
  EXPECT_EQ(ReadExact("dossier\\doc.zlk"), Bytes{});
}

// A path relative to a drive's current folder ("Z:doc."): the drive is no part of the name,
// which is kept whole, its ending too, and never taken for "Z:doc".
TEST_F(Win32NameEndingTest, DriveRelativePathKeepsTheNameAfterTheDrive) {
  WriteExact("doc", Bytes{1});
  WriteExact("doc.", Bytes{2});
  WriteExact("cle", Bytes{10});
  wchar_t before[MAX_PATH] = {};
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(dir.Path()).c_str()));
  const std::string drive = dir.Path().substr(0, 2);
  ASSERT_EQ(drive[1], ':');
  Form1Logic form1(dir / "privé\\TEMPZelk");
  ChooseFiles(form1, drive + "doc.", drive + "cle");
  form1.Click("Command1");
  SetCurrentDirectoryW(before);
  made_.push_back("doc..zlk");
  EXPECT_EQ(form1.State().Text2, drive + "doc..zlk");
  EXPECT_EQ(form1.State().Label5, kSuccessStatus);
  EXPECT_EQ(ReadExact("doc..zlk"), Bytes{2 ^ 10});
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cle", "doc", "doc.", "doc..zlk"}));
}

}  // namespace
}  // namespace zelk::testing
