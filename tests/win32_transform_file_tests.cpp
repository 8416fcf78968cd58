// The transform's files on Windows: what Windows names differently from Linux (devices,
// other spellings of one path, long paths, read-only and held files, UTF-16 names), and
// a run killed outright.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_access.h"
#include "mainwindow/form1_logic.h"
#include "tests/temp_dir.h"
#include "tests/win32_death_test_folder.h"
#include "tests/win32_served_pipe.h"
#include "tests/win32_path_spellings.h"
#include "tests/fake_common_dialog.h"
#include "engine/transform.h"
#include "engine/win32/path.h"

namespace zelk::testing {

using win32::Utf8FromWide;
using win32::Win32Path;

namespace {

class Win32TransformTest : public ::testing::Test {
 protected:
  Win32TransformTest() {
    input = dir.Write("lettre à Zoé.txt", Bytes{1, 2, 3});
    key = dir.Write("clé secrète.bin", Bytes{7});
    output = input + ".zlk";
  }
  std::error_code Run(const std::string& in, const std::string& out, const std::string& k) {
    return Transform({in, out, k}, CipherMode::SumEncrypt).error;
  }
  std::vector<std::string> Names() const { return dir.Entries(); }

  TempDir dir;
  std::string input, key, output;
  const std::vector<std::string> kUsual{"clé secrète.bin", "lettre à Zoé.txt", "lettre à Zoé.txt.zlk"};
};

TEST(Win32PathTest, GivesTheLongFormOfEveryPath) {
  wchar_t current[MAX_PATH];
  DWORD size = GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(size, 0u);
  std::wstring here(current, size);
  if (here.back() != L'\\') here += L'\\';
  struct { std::string path; std::optional<std::wstring> expected; } cases[] = {
      {R"(C:\cles\photo.jpg)", LR"(\\?\C:\cles\photo.jpg)"},
      {"C:/cles/./x/../photo.jpg", LR"(\\?\C:\cles\photo.jpg)"},
      {R"(\\serveur\partage\clé.bin)", LR"(\\?\UNC\serveur\partage\clé.bin)"},
      {R"(\\?\C:\déjà\long)", LR"(\\?\C:\déjà\long)"},
      {"relatif.txt", LR"(\\?\)" + here + L"relatif.txt"},
      // A last name ending in a dot or a space is kept; a folder name so ending is refused.
      {R"(C:\cles\doc.)", LR"(\\?\C:\cles\doc.)"},
      {"C:/cles/./x/../doc ", LR"(\\?\C:\cles\doc )"},
      {R"(\\serveur\partage\clé.)", LR"(\\?\UNC\serveur\partage\clé.)"},
      {"relatif.", LR"(\\?\)" + here + L"relatif."},
      {"NUL.", LR"(\\?\)" + here + L"NUL."},
      {R"(C:\dossier.\doc)", std::nullopt},
      {R"(C:\dossier \doc)", std::nullopt},
      {"NUL", LR"(\\.\NUL)"},
      {R"(\\.\COM1)", LR"(\\.\COM1)"},
      {"", std::nullopt},
      {"\xff\xfe invalide", std::nullopt},
      {std::string("nul\0inside", 10), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Win32Path(c.path), c.expected) << c.path;
}

TEST(Win32PathTest, Utf8AndUtf16RoundTrip) {
  const std::string text = "Zoé, clé, 日本, 😀";
  EXPECT_EQ(Wide(text), L"Zoé, clé, 日本, 😀");
  EXPECT_EQ(Utf8(Wide(text)), text);
  EXPECT_EQ(Utf8FromWide(std::wstring(1, wchar_t(0xD800))), std::nullopt);  // lone surrogate
}

TEST_F(Win32TransformTest, AccentedNamesWork) {
  ASSERT_FALSE(Run(input, output, key));
  EXPECT_EQ(ReadBytes(output), (Bytes{8, 9, 10}));
  EXPECT_EQ(Names(), kUsual);
}

// A folder, a device, a pipe or nothing at all as the input or the key: the run fails,
// creates nothing and leaves the earlier output alone. What opens as a device or a pipe
// is refused for what it is (no regular file), not for some other call that fails on it.
TEST_F(Win32TransformTest, InputOrKeyThatIsNoRegularFileFails) {
  CreateDirectoryW(Win32Path(dir / "dossier").value().c_str(), nullptr);
  ServedPipe pipe;
  const Bytes earlier{9, 9};
  const std::optional<std::errc> noFile = std::errc::invalid_argument, anyError;
  struct { std::string path; std::optional<std::errc> why; } odd[] = {
      {dir / "absent.txt", std::errc::no_such_file_or_directory}, {dir / "dossier", anyError},
      {dir / "dossier\\", anyError}, {"NUL", noFile}, {"CON", anyError}, {"COM1", noFile}, {dir / "NUL", noFile},
      {dir / "con.txt", anyError}, {R"(\\.\NUL)", noFile}, {pipe.Path(), noFile},
  };
  for (const auto& [path, why] : odd) {
    for (bool asKey : {false, true}) {
      dir.Write("lettre à Zoé.txt.zlk", earlier);
      const std::error_code error = asKey ? Run(input, output, path) : Run(path, output, key);
      EXPECT_TRUE(error) << path << (asKey ? " as key" : " as input");
      if (why) { EXPECT_EQ(error, *why) << path << (asKey ? " as key" : " as input"); }
      EXPECT_EQ(ReadBytes(output), earlier);
    }
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"clé secrète.bin", "dossier", "lettre à Zoé.txt", "lettre à Zoé.txt.zlk"}));
}

TEST_F(Win32TransformTest, OutputThatIsAFolderOrADeviceFailsAndLeavesNothingBehind) {
  CreateDirectoryW(Win32Path(dir / "dossier").value().c_str(), nullptr);
  ServedPipe pipe;
  const std::vector<std::string> odd{dir / "dossier", dir / "dossier\\", "NUL", "CON", "COM1", dir / "nul",
                                     dir / "COM1.txt.zlk", pipe.Path()};
  for (const std::string& path : odd) EXPECT_TRUE(Run(input, path, key)) << path;
  EXPECT_TRUE(Run(input, dir / "absent\\sortie.zlk", key));
  // The output file itself refuses them, before anything is written, for what they are.
  InputFile from;
  ASSERT_FALSE(from.Open(input));
  for (const std::string& path : odd) {
    OutputFile out;
    EXPECT_EQ(out.Create(path, from), std::errc::invalid_argument) << path;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"clé secrète.bin", "dossier", "lettre à Zoé.txt"}));
  EXPECT_EQ(Attributes(dir / "dossier"), DWORD{FILE_ATTRIBUTE_DIRECTORY});
}

// The user's files survive whatever spelling of their path the output takes.
TEST_F(Win32TransformTest, OutputThatIsTheInputOrTheKeyByAnotherSpellingIsRefused) {
  const std::string longInput = dir.Write("un nom de fichier bien long.txt", Bytes{1, 2, 3});
  const std::string longKey = dir.Write("une clé au nom bien long.bin", Bytes{7});
  const std::string shortInput = ShortName(longInput), shortKey = ShortName(longKey);
  ASSERT_FALSE(shortInput.empty());
  ASSERT_NE(shortInput, longInput);
  auto spellings = [](const std::string& path, const std::string& shortName) {
    return std::vector<std::string>{path,
                                    Upper(path),
                                    ForwardSlashes(path),
                                    Utf8(Win32Path(path).value()),
                                    shortName,
                                    path.substr(0, path.rfind('\\')) + "\\.\\..\\" +
                                        path.substr(path.rfind('\\', path.rfind('\\') - 1) + 1)};
  };
  for (const std::string& spelling : spellings(longInput, shortInput)) {
    EXPECT_EQ(Run(longInput, spelling, longKey), std::errc::operation_not_permitted) << spelling;
    EXPECT_EQ(ReadBytes(longInput), (Bytes{1, 2, 3}));
  }
  for (const std::string& spelling : spellings(longKey, shortKey)) {
    EXPECT_EQ(Run(longInput, spelling, longKey), std::errc::operation_not_permitted) << spelling;
    EXPECT_EQ(ReadBytes(longKey), Bytes{7});
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"clé secrète.bin", "lettre à Zoé.txt", "un nom de fichier bien long.txt",
                                               "une clé au nom bien long.bin"}));
}

TEST_F(Win32TransformTest, ReadOnlyEarlierOutputIsLeftAloneAndTheRunFails) {
  const Bytes earlier{4, 4, 4, 4};
  dir.Write("lettre à Zoé.txt.zlk", earlier);
  ASSERT_TRUE(SetFileAttributesW(Win32Path(output).value().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(Run(input, output, key));
  EXPECT_EQ(ReadBytes(output), earlier);
  EXPECT_TRUE(Attributes(output) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Names(), kUsual);
  SetFileAttributesW(Win32Path(output).value().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The earlier output is held open by another program that does not let it be replaced:
// the new output is complete but cannot be put in place.
TEST_F(Win32TransformTest, EarlierOutputThatCannotBeReplacedIsKeptAndNoTemporaryIsLeft) {
  const Bytes earlier{4, 4, 4, 4};
  dir.Write("lettre à Zoé.txt.zlk", earlier);
  HANDLE holder = CreateFileW(Win32Path(output).value().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Run(input, output, key));
  CloseHandle(holder);
  EXPECT_EQ(ReadBytes(output), earlier);
  EXPECT_EQ(Names(), kUsual);
  // And once the other program lets go, the same run succeeds and the output is visible.
  ASSERT_FALSE(Run(input, output, key));
  EXPECT_EQ(ReadBytes(output), (Bytes{8, 9, 10}));
  EXPECT_FALSE(Attributes(output) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
}

TEST_F(Win32TransformTest, EveryFailureKeepsTheEarlierOutput) {
  const Bytes earlier{4, 4, 4, 4};
  dir.Write("vide.bin", Bytes{});
  struct { std::string in, k; } failures[] = {
      {dir / "absent.txt", key}, {input, dir / "absente.bin"}, {input, dir / "vide.bin"}, {input, "NUL"}, {"CON", key}};
  for (const auto& f : failures) {
    dir.Write("lettre à Zoé.txt.zlk", earlier);
    EXPECT_TRUE(Run(f.in, output, f.k)) << f.in << " with " << f.k;
    EXPECT_EQ(ReadBytes(output), earlier);
  }
  EXPECT_FALSE(Exists(dir / "absent.txt"));
  EXPECT_FALSE(Exists(dir / "absente.bin"));
}

// Folders nested beyond MAX_PATH (260 characters), given without the \\?\ prefix.
TEST_F(Win32TransformTest, PathsLongerThan260CharactersWork) {
  std::string folder = dir.Path();
  while (folder.size() < 300) {
    folder += "\\dossier aux accents éèà " + std::to_string(folder.size());
    ASSERT_TRUE(CreateDirectoryW(Win32Path(folder).value().c_str(), nullptr)) << folder;
  }
  const std::string longInput = folder + "\\données.txt", longKey = folder + "\\clé.bin";
  const Bytes data = testing::RandomBytes(3 * kTransformBlockSize + 11, 3);
  for (const auto& [path, bytes] : {std::pair{longInput, data}, std::pair{longKey, Bytes{5, 6}}}) {
    HANDLE file = CreateFileW(Win32Path(path).value().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr));
    CloseHandle(file);
  }
  ASSERT_GT(longInput.size(), 300u);
  ASSERT_FALSE(Transform({longInput, longInput + ".zlk", longKey}, CipherMode::Xor));
  ASSERT_FALSE(Transform({longInput + ".zlk", longInput + ".zlk.zlk", longKey}, CipherMode::Xor));
  InputFile back;
  ASSERT_FALSE(back.Open(longInput + ".zlk.zlk"));
  Bytes read(data.size() + 1);
  std::size_t count = 0;
  ASSERT_FALSE(back.ReadUpTo(read.data(), read.size(), count));
  read.resize(count);
  EXPECT_EQ(read, data);
  back.Close();

  // Staging in a long folder too.
  Form1Logic form1(folder + "\\TEMPZelk");
  MainWindowState& state = form1.State();
  ChooseFiles(form1, longInput, longKey);
  state.Check1 = 1;
  form1.Click("Command1");
  EXPECT_EQ(state.Label5, kSuccessStatus);
  EXPECT_EQ(state.Text4.substr(0, folder.size() + 10), folder + "\\TEMPZelk\\");  // a copy in the long folder
  EXPECT_EQ(Attributes(folder + "\\TEMPZelk"), INVALID_FILE_ATTRIBUTES);
  // TempDir's clean-up goes through std::filesystem, which stops at MAX_PATH here.
  for (const char* name : {"\\données.txt", "\\données.txt.zlk", "\\données.txt.zlk.zlk", "\\clé.bin"})
    DeleteFileW(Win32Path(folder + name).value().c_str());
  while (folder.size() > dir.Path().size()) {
    RemoveDirectoryW(Win32Path(folder).value().c_str());
    folder.resize(folder.rfind('\\'));
  }
}

// Writes part of an output, then the program is killed outright (Task Manager, a crash):
// nothing can run any more, yet Windows removes the unfinished output, which is marked
// for deletion from its creation.
[[noreturn]] void WritePartOfAnOutputAndDie(const std::string& key, const std::string& output) {
  InputFile input;
  OutputFile unfinished;
  if (input.Open(key) || unfinished.Create(output, input)) std::_Exit(10);
  const std::uint8_t bytes[3] = {4, 5, 6};
  if (unfinished.WriteAll(bytes, sizeof bytes)) std::_Exit(11);
  TerminateProcess(GetCurrentProcess(), 3);
  std::_Exit(12);
}

TEST(Win32InterruptTest, KilledRunLeavesNoPartialOutput) {
  DeathTestFolder shared("ZELK_KILLED_RUN_FOLDER");
  const std::string& folder = shared.Path();
  TempDir* dir = shared.InParent();
  const Bytes earlier{9, 9};
  if (dir != nullptr) {
    dir->Write("clé.bin", Bytes{1, 2, 3});
    dir->Write("sortie.zlk", earlier);
  }
  EXPECT_EXIT(WritePartOfAnOutputAndDie(folder + "\\clé.bin", folder + "\\sortie.zlk"), ::testing::ExitedWithCode(3),
              "");
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->Entries(), (std::vector<std::string>{"clé.bin", "sortie.zlk"}));
  EXPECT_EQ(ReadBytes(folder + "\\sortie.zlk"), earlier);
}

}  // namespace
}  // namespace zelk::testing
