// Windows: the output file on its way into place: the hidden name it is written under, cut
// to the 255 UTF-16 units a name may take, an earlier output that another program makes
// read-only meanwhile, and under wine a Unix program that gives the hidden name to a link
// meanwhile. The calls the test watches go through the program's import table.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/transform.h"
#include "engine/win32/path.h"
#include "tests/temp_dir.h"
#include "tests/win32_import_patch.h"
#include "tests/win32_path_spellings.h"
#include "tests/win32_unix_side.h"

namespace zelk::testing {
namespace {

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// The names of the files a run creates new (its hidden output), given to Windows, each
// refused as a folder the user may not write to would.
std::vector<std::wstring> created;
decltype(&CreateFileW) realCreateFile = nullptr;

HANDLE WINAPI RefusingNewFiles(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE from) {
  if (disposition != CREATE_NEW) return realCreateFile(path, access, share, security, disposition, flags, from);
  const std::wstring full(path);
  created.push_back(full.substr(full.find_last_of(L'\\') + 1));
  SetLastError(ERROR_ACCESS_DENIED);
  return INVALID_HANDLE_VALUE;
}

// The output's name keeps at most 236 units of the hidden name's 255 (19 go around it). Near
// that limit the cut falls between two characters: never between the two halves of a
// surrogate pair (😀), which would make a name no file system takes; and in UTF-16 units,
// not in the UTF-8 bytes Linux counts. Each input's name fits a Linux file system too.
TEST(Win32OutputFileTest, HiddenNameIsCutBetweenCharactersInUtf16Units) {
  struct { std::string input, kept; } cases[] = {
      {Repeat("a", 235) + "😀", Repeat("a", 235)},                // its pair would take units 236-237
      {Repeat("a", 234) + "😀", Repeat("a", 234) + "😀"},         // its pair takes units 235-236
      {Repeat("a", 233) + "😀😀", Repeat("a", 233) + "😀"},
      {Repeat("é", 120), Repeat("é", 120) + ".zlk"},              // 124 units, 244 bytes: whole
      {Repeat("a", 240), Repeat("a", 236)},
  };
  TempDir dir;
  const std::string key = dir.Write("clé", Bytes{7});
  ImportPatched<decltype(&CreateFileW)> refusing("CreateFileW", &RefusingNewFiles, realCreateFile);
  ASSERT_NE(realCreateFile, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 8) + "... (" + std::to_string(c.input.size()) + " bytes)");
    const std::string input = dir.Write(c.input, Bytes{1, 2, 3});
    created.clear();
    const RunFailure failure = Transform({input, input + ".zlk", key}, CipherMode::Xor);
    EXPECT_EQ(failure.step, FailedStep::Opening);
    EXPECT_EQ(failure.error, std::errc::permission_denied);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_LE(created[0].size(), 255u);
    const std::optional<std::string> name = win32::Utf8FromWide(created[0]);
    ASSERT_TRUE(name) << "not whole UTF-16: a surrogate pair was cut";
    EXPECT_EQ(name->substr(0, c.kept.size() + 2), "." + c.kept + ".");
    EXPECT_TRUE(std::regex_match(name->substr(c.kept.size() + 2), std::regex("[0-9a-f]{12}\\.part"))) << *name;
  }
}

// The name whose pair is left out fits a Linux file system too: the run writes it and puts
// it in place.
TEST(Win32OutputFileTest, OutputWhoseHiddenNameLeavesAPairOutIsWritten) {
  TempDir dir;
  const std::string key = dir.Write("clé", Bytes{7});
  const std::string input = dir.Write(Repeat("a", 235) + "😀", Bytes{1, 2, 3});
  ASSERT_FALSE(Transform({input, input + ".zlk", key}, CipherMode::Xor));
  EXPECT_EQ(ReadBytes(input + ".zlk"), (Bytes{1 ^ 7, 2 ^ 7, 3 ^ 7}));
  EXPECT_EQ(dir.Entries().size(), 3u);
}

// The earlier output, made read-only by another program while the run writes the new one.
std::wstring madeReadOnly;
decltype(&WriteFile) realWriteFile = nullptr;

BOOL WINAPI MakingReadOnlyFirst(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (!madeReadOnly.empty()) {
    SetFileAttributesW(madeReadOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    madeReadOnly.clear();
  }
  return realWriteFile(file, bytes, size, written, overlapped);
}

// Windows lets a rename replace a read-only file (wine does): checked again before the new
// output takes the name, the earlier one is kept as the user marked it, and the run fails.
TEST(Win32OutputFileTest, EarlierOutputMadeReadOnlyDuringTheRunIsKept) {
  TempDir dir;
  const std::string input = dir.Write("lettre à Zoé.txt", RandomBytes(3 * kTransformBlockSize + 5, 9));
  const std::string key = dir.Write("clé.bin", Bytes{7});
  const std::string output = input + ".zlk";
  const Bytes earlier{4, 4, 4, 4};
  dir.Write("lettre à Zoé.txt.zlk", earlier);
  RunFailure failure;
  {
    ImportPatched<decltype(&WriteFile)> patched("WriteFile", &MakingReadOnlyFirst, realWriteFile);
    ASSERT_NE(realWriteFile, nullptr);
    madeReadOnly = Win32Path(output).value();
    failure = Transform({input, output, key}, CipherMode::SumEncrypt);
  }
  ASSERT_TRUE(madeReadOnly.empty()) << "the run wrote nothing";
  EXPECT_EQ(failure.step, FailedStep::Committing);
  EXPECT_EQ(failure.error, std::errc::permission_denied);
  EXPECT_EQ(ReadBytes(output), earlier);
  EXPECT_TRUE(Attributes(output) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"clé.bin", "lettre à Zoé.txt", "lettre à Zoé.txt.zlk"}));
  SetFileAttributesW(Win32Path(output).value().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Under wine, where a Unix program of anyone who may write the output's folder can rename
// the hidden temporary away, mid-run, and leave in its place a link to a file of the user's.
std::string swapFolder, swapLink;
bool swapped = false, failAfterSwap = false;

BOOL WINAPI SwappingTheTemporaryFirst(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (!swapped) {
    swapped = true;
    for (const std::string& name : EntriesOf(swapFolder))
      if (name.starts_with(".") && name.ends_with(".part"))
        RunUnixShell("cd \"$1\" && mv \"$2\" \"$2.ailleurs\" && " + swapLink, {UnixPath(swapFolder), name});
    if (failAfterSwap) {
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
  }
  return realWriteFile(file, bytes, size, written, overlapped);
}

// Nothing is ever deleted or renamed by the temporary's name: neither a run that fails (its
// temporary goes with its handle) nor one that would succeed takes what stands under that
// name for its own. The user's file stays, and so does the earlier output, whole and no link.
TEST(Win32OutputFileTest, TemporaryNameGivenToALinkMidRunCostsNoFileOfTheUsers) {
  struct { const char* what; const char* link; } swaps[] = {
      {"a link to the user's file", "ln -s victime \"$2\""},
      {"a hard link to the user's file", "ln victime \"$2\""},
  };
  for (const auto& swap : swaps)
    for (bool earlier : {false, true})
      for (bool fails : {true, false}) {
        SCOPED_TRACE(std::string(swap.what) + (earlier ? ", over an earlier output" : "") +
                     (fails ? ", a failed run" : ", a run that would succeed"));
        TempDir dir;
        if (UnixPath(dir.Path()).empty()) GTEST_SKIP() << "NOT CHECKED: not under wine";
        UnixLinksRemoved links(dir);
        const std::string input = dir.Write("lettre.txt", Bytes{1, 2, 3});
        const std::string key = dir.Write("clé.bin", Bytes{7});
        const std::string victim = dir.Write("victime", Bytes{4, 4});
        if (earlier) dir.Write("lettre.txt.zlk", Bytes{8, 8, 8, 8});
        RunFailure failure;
        {
          ImportPatched<decltype(&WriteFile)> patched("WriteFile", &SwappingTheTemporaryFirst, realWriteFile);
          ASSERT_NE(realWriteFile, nullptr);
          swapFolder = dir.Path();
          swapLink = swap.link;
          swapped = false;
          failAfterSwap = fails;
          failure = Transform({input, input + ".zlk", key}, CipherMode::Xor);
        }
        const std::vector<std::string> names = dir.Entries();
        ASSERT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.ends_with(".ailleurs"); }))
            << "the temporary was not swapped";
        EXPECT_TRUE(failure) << "a success with a file that is not the run's";
        EXPECT_EQ(failure.step, fails ? FailedStep::Writing : FailedStep::Committing);
        ASSERT_TRUE(Exists(victim)) << "the user's file was deleted";
        EXPECT_EQ(ReadBytes(victim), (Bytes{4, 4}));
        if (earlier) {
          EXPECT_EQ(RunUnixShell("test -L \"$1\" || echo plain", {UnixPath(input + ".zlk")}), "plain\n");
          EXPECT_EQ(ReadBytes(input + ".zlk"), (Bytes{8, 8, 8, 8})) << "the earlier output was replaced";
        } else {
          EXPECT_FALSE(Exists(input + ".zlk"));
        }
      }
}

}  // namespace
}  // namespace zelk::testing
