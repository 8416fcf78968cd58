// The user's files through a command: the output never replaces the key chosen, staged or
// not, and no file of theirs in the staging folder is taken for a copy of ours.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "mainwindow/form1_logic.h"
#include "tests/form1_logic_fixture.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

// With staging the run reads a copy of the key, yet the output must not replace the key the
// user chose any more than the input: the same file by its own path or through a link.
TEST_F(Form1LogicTest, OutputThatIsTheInputOrTheChosenKeyIsRefusedWithOrWithoutStaging) {
  const std::string input = dir / "lettre.txt", output = input + ".zlk", key = dir / "photo.jpg";
  const std::string link = dir / "lien-cle";
  struct Case {
    const char* what;
    std::function<std::string()> prepare;  // makes the files, gives the key to choose
  };
  const Case cases[] = {
      {"the output path chosen as key", [&] { dir.Write("lettre.txt.zlk", Bytes{3}); return output; }},
      {"a hard link to the output chosen as key",
       [&] { dir.Write("lettre.txt.zlk", Bytes{3}); std::filesystem::create_hard_link(output, link); return link; }},
      {"an output that is a hard link to the key", [&] { std::filesystem::create_hard_link(key, output); return key; }},
      {"an output that is a hard link to the input", [&] { std::filesystem::create_hard_link(input, output); return key; }},
#ifndef _WIN32  // symbolic links need a privilege on Windows
      {"a symbolic link to the output chosen as key",
       [&] { dir.Write("lettre.txt.zlk", Bytes{3}); std::filesystem::create_symlink(output, link); return link; }},
      {"an output that is a symbolic link to the key", [&] { std::filesystem::create_symlink(key, output); return key; }},
      {"an output that is a symbolic link to the input",
       [&] { std::filesystem::create_symlink(input, output); return key; }},
#endif
  };
  for (const Case& c : cases) {
    for (int staged : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (staged ? ", staging" : ""));
      std::filesystem::remove(output);
      std::filesystem::remove(link);
      dir.Write("photo.jpg", Bytes{3});
      Choose(input, c.prepare());
      const auto outputType = std::filesystem::symlink_status(output).type();
      state().Check1 = staged;
      state().Option1 = true;
      form1.Click("Command1");
      EXPECT_EQ(state().Label5, kFailureStatus);
      EXPECT_EQ(ReadBytes(input), (Bytes{5, 5}));
      EXPECT_EQ(ReadBytes(state().Text3), Bytes{3});
      EXPECT_EQ(std::filesystem::symlink_status(output).type(), outputType);
      EXPECT_FALSE(Exists(staging));
    }
  }
}

// A copy of ours never has a name in the folder here (an unnamed file on Linux; on Windows
// one the system deletes however the program ends): nothing there is ever taken for one,
// whatever its name or size, and every file stays as it was.
TEST_F(Form1LogicTest, StagingKeepsEveryFileInTheFolderWhateverItsName) {
  state().Check1 = 1;
  MakePrivateFolder(staging);
  std::filesystem::create_directories(FsPath(staging + "/.zelk-copie-3333333333333333"));  // a folder
  const std::string inside = "private/TEMPZelk/";
  for (const char* left : {".zelk-copie-0123456789abcdef", ".zelk-copie-00000000000000ff"})
    dir.Write(inside + left, RandomBytes(std::string(left).ends_with("ff") ? 15 : 0, 1));
  dir.Write(inside + ".zelk-copie-1111111111111111", RandomBytes(16, 2));  // more than a copy holds
  std::filesystem::create_hard_link(FsPath(dir.Write("lié.txt", "abc")), FsPath(staging + "/.zelk-copie-2222222222222222"));
  for (const char* name : {".zelk-copie-444444444444444", ".zelk-copie-abcdef0123456789a", "zelk-copie-5555555555555555",
                           ".zelk-copie-0123456789abcdeg", ".ZELK-COPIE-FEDCBA9876543210", "photo.jpg", "ancienne-clé.bin", ".cachée"})
    dir.Write(inside + name, Bytes{});
#ifndef _WIN32
  // A link (a short one, within a copy's size) and a pipe, with no other name either.
  std::filesystem::create_symlink("../../lié.txt", staging + "/.zelk-copie-6666666666666666");
  ASSERT_EQ(::mkfifo((staging + "/.zelk-copie-aaaaaaaaaaaaaaaa").c_str(), 0600), 0);
  if (::geteuid() == 0) {
    dir.Write(inside + ".zelk-copie-7777777777777777", Bytes{});
    ASSERT_EQ(::chown((staging + "/.zelk-copie-7777777777777777").c_str(), 65534, 65534), 0);  // another user's
  }
#endif
  const std::vector<std::string> kept = EntriesOf(staging);
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kSuccessStatus);
  EXPECT_EQ(Output(), (Bytes{6, 6}));
  EXPECT_EQ(EntriesOf(staging), kept);
  EXPECT_EQ(ReadBytes(dir / "lié.txt"), Bytes({'a', 'b', 'c'}));

  // Nor the input, output and key chosen from inside the folder, whatever their names.
  std::filesystem::remove_all(FsPath(staging));
  MakePrivateFolder(staging);
  Choose(dir.Write(inside + ".zelk-copie-8888888888888888", Bytes{}), dir.Write(inside + ".zelk-copie-9999999999999999", Bytes{3}));
  dir.Write(inside + ".zelk-copie-8888888888888888.zlk", Bytes{1});
  form1.Click("Command5");
  EXPECT_EQ(state().Label5, kSuccessStatus);
  EXPECT_EQ(Output(), Bytes{});
  EXPECT_EQ(EntriesOf(staging), (std::vector<std::string>{".zelk-copie-8888888888888888", ".zelk-copie-8888888888888888.zlk",
                                                          ".zelk-copie-9999999999999999"}));
  EXPECT_EQ(ReadBytes(state().Text3), Bytes{3});
}

}  // namespace
}  // namespace zelk::testing
