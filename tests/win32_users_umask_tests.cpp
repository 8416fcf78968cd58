// Under wine whose server makes files under umask 022, as most users' does (run by
// tests/win32_umask_session): what the program makes, seen from the Unix side as the others
// on the machine see it. Wine gives a new file's Unix group the user's own bits, less the
// umask, and shows that group in no access list.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/transform.h"
#include "mainwindow/form1_logic.h"
#include "tests/fake_common_dialog.h"
#include "tests/form1_logic_fixture.h"
#include "tests/temp_dir.h"
#include "tests/win32_import_patch.h"
#include "tests/win32_unix_side.h"

namespace zelk::testing {
namespace {

class Win32UsersUmaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (UnixPath(dir.Path()).empty()) GTEST_SKIP() << "NOT CHECKED: not under wine";
    ASSERT_EQ(WineServerUmask(), 022u) << "not run by tests/win32_umask_session";
  }

  TempDir dir;
  UnixLinksRemoved links{dir};
};

// The copy is the others' to read neither while the run reads it nor after: the folder and
// the copy had been 0750 and 0644, the key for all to read. The group gets what the umask
// leaves it, as of every file wine makes.
TEST_F(Win32UsersUmaskTest, StagedCopyIsNeverTheOthersToRead) {
  const std::string staging = dir / "TEMPZelk";
  Form1Logic form1(staging);
  ChooseFiles(form1, dir.Write("lettre.txt", Bytes{5, 5}), dir.Write("clé.bin", Bytes{3}));
  form1.State().Check1 = 1;
  std::optional<std::uint32_t> copyMode, folderMode;
  RecordingObserver observer;
  observer.state = &form1.State();
  observer.duringRun = [&] {
    copyMode = UnixMode(form1.State().Text4);
    folderMode = UnixMode(staging);
  };
  form1.SetView(&observer);
  form1.Click("Command1");
  form1.SetView(nullptr);
  EXPECT_EQ(form1.State().Label5, kSuccessStatus);
  EXPECT_EQ(copyMode, 0640u) << std::oct << "the copy's mode: " << copyMode.value_or(0);
  EXPECT_EQ(folderMode, 0750u) << std::oct << "the folder's mode: " << folderMode.value_or(0);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"clé.bin", "lettre.txt", "lettre.txt.zlk"}));
}

// The hidden temporary's mode, looked at once it is being written.
std::string watchedFolder;
std::optional<std::uint32_t> temporaryMode;
decltype(&WriteFile) realWriteFile = nullptr;

BOOL WINAPI LookingAtTheTemporaryFirst(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (!watchedFolder.empty()) {
    const std::string folder = watchedFolder;
    watchedFolder.clear();
    for (const std::string& name : EntriesOf(folder))
      if (name.ends_with(".part")) temporaryMode = UnixMode(folder + "/" + name);
  }
  return realWriteFile(file, bytes, size, written, overlapped);
}

// Neither while it is written nor once in place may the others read the output: a private
// input's plain text was theirs to read (0644). The user's alone under wine, whatever the
// input's, the earlier output's or the folder's bits; its group as the umask leaves it, as
// for every file a Windows program makes under wine.
TEST_F(Win32UsersUmaskTest, OutputIsNeverTheOthersToRead) {
  struct { const char* input; const char* earlier; } cases[] = {
      {"600", nullptr}, {"644", nullptr}, {"600", "644"}, {"644", "600"}, {"666", "666"}};
  const std::string key = dir.Write("clé.bin", Bytes{7});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("input ") + c.input + ", earlier output " + (c.earlier ? c.earlier : "none"));
    const std::string input = dir.Write("lettre.txt", RandomBytes(3000, 5));
    const std::string output = input + ".zlk";
    std::filesystem::remove(FsPath(output));
    ASSERT_TRUE(RunUnixShellOn(std::string("chmod ") + c.input + " \"$1\"", {input}));
    if (c.earlier != nullptr) {
      dir.Write("lettre.txt.zlk", Bytes{1});
      ASSERT_TRUE(RunUnixShellOn(std::string("chmod ") + c.earlier + " \"$1\"", {output}));
    }
    temporaryMode.reset();
    RunFailure failure;
    {
      ImportPatched<decltype(&WriteFile)> patched("WriteFile", &LookingAtTheTemporaryFirst, realWriteFile);
      ASSERT_NE(realWriteFile, nullptr);
      watchedFolder = dir.Path();
      failure = Transform({input, output, key}, CipherMode::Xor);
    }
    ASSERT_FALSE(failure) << failure.error.message();
    EXPECT_EQ(temporaryMode, 0640u) << std::oct << "the temporary's mode: " << temporaryMode.value_or(0);
    EXPECT_EQ(UnixMode(output), 0640u) << std::oct << "the output's mode: " << UnixMode(output).value_or(0);
  }
}

}  // namespace
}  // namespace zelk::testing
