// The user's files through a command: the output never replaces the key chosen, staged or
// not, and clearing what killed commands left in the staging folder never takes them.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) names.push_back(Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// One instance alone holds the staging folder: whatever killed commands left in it goes
// before the copy and after the run, but never a file the user chose from inside it.
TEST_F(Form1LogicTest, StagingRemovesWhatKilledCommandsLeftButNeverTheUsersFiles) {
  state().Check1 = 1;
  // (The folder cannot be listed while it is held on Windows: its lock.)
  bool leftoversDuringRun = true;
  Bytes stagedDuringRun;
  observer.duringRun = [&] {
    leftoversDuringRun = Exists(staging + "/ancienne-clé.bin") || Exists(staging + "/.cachée");
    stagedDuringRun = ReadBytes(staging + "/photo.jpg");
  };

  // Copies of other keys, one of this key's name, hidden or not; a folder is not ours to empty.
  std::filesystem::create_directories(staging + "/dossier");
  for (std::string name : {"ancienne-clé.bin", "photo.jpg", ".cachée", "dossier/garde.txt"})
    dir.Write("private/TEMPZelk/" + name, Bytes{200});
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kSuccessStatus);
  EXPECT_EQ(Output(), (Bytes{6, 6}));
  EXPECT_FALSE(leftoversDuringRun);
  EXPECT_EQ(stagedDuringRun, Bytes{3});
  observer.duringRun = nullptr;
  EXPECT_EQ(EntriesOf(staging), std::vector<std::string>{"dossier"});
  EXPECT_EQ(EntriesOf(staging + "/dossier"), std::vector<std::string>{"garde.txt"});

  // The input and the key chosen from inside the folder, and the output made there, stay.
  std::filesystem::remove_all(staging);
  std::filesystem::create_directories(staging);
  dir.Write("private/TEMPZelk/ancienne-clé.bin", Bytes{200});
  Choose(dir.Write("private/TEMPZelk/lettre.txt", Bytes{5, 5}), dir.Write("private/TEMPZelk/clé.bin", Bytes{3}));
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kSuccessStatus);
  EXPECT_EQ(Output(), (Bytes{6, 6}));
  EXPECT_EQ(EntriesOf(staging), (std::vector<std::string>{"clé.bin", "lettre.txt", "lettre.txt.zlk"}));

#ifndef _WIN32
  // A link left there goes, not the file it leads to; a link chosen as the key stays.
  std::filesystem::remove_all(staging);
  std::filesystem::create_directories(staging);
  std::filesystem::create_symlink(dir.Write("autre.txt", "a"), staging + "/lien-autre");
  std::filesystem::create_symlink(dir / "photo.jpg", staging + "/lien-clé");
  Choose(dir / "lettre.txt", staging + "/lien-clé");
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kSuccessStatus);
  EXPECT_EQ(Output(), (Bytes{6, 6}));
  EXPECT_EQ(EntriesOf(staging), std::vector<std::string>{"lien-clé"});
  EXPECT_EQ(ReadBytes(dir / "autre.txt"), Bytes{'a'});
#endif
}

}  // namespace
}  // namespace zelk::testing
