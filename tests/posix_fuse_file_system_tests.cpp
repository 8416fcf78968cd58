// Linux: runs on the file systems of USB sticks and Windows disks, mounted through FUSE.
// None has unnamed files, so the output is built under a hidden name beside it; FAT keeps
// no permissions or owners, exFAT no owners.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/posix_fuse_image.h"
#include "tests/temp_dir.h"
#include "tests/fake_common_dialog.h"

namespace zelk::testing {
namespace {

using Kind = FuseImage::Kind;

// Written in place: copying would also set the mode, which FAT refuses.
void Put(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

class FuseFileSystemTest : public ::testing::TestWithParam<Kind> {
 protected:
  // One "Crypter" with xor of input on the image, key {3} beside it; gives the status line.
  std::string Run(const FuseImage& image, const std::string& inputName) {
    Form1Logic form1(std::nullopt);
    MainWindowState& s = form1.State();
    ChooseFiles(form1, image / inputName, image / "cle.bin");
    form1.Click("Command1");
    return s.Label5;
  }
  static Bytes OutputOf(const std::string& input) {
    return Exists(input + ".zlk") ? ReadBytes(input + ".zlk") : Bytes{};
  }
  static std::vector<std::string> Entries(const FuseImage& image) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(image.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A run, and one over its earlier output, work and leave nothing but the output, also where
// setting the output's mode is not supported (FAT: ENOSYS).
TEST_P(FuseFileSystemTest, RunWorksAndLeavesOnlyItsOutput) {
  FuseImage image(GetParam());
  ZELK_SKIP_UNLESS_MOUNTED(image);
  const std::string input = image / "lettre.txt";
  Put(input, Bytes{5, 5, 5});
  Put(image / "cle.bin", Bytes{3});
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier output" : "new output");
    EXPECT_EQ(Run(image, "lettre.txt"), kSuccessStatus);
    EXPECT_EQ(OutputOf(input), (Bytes{6, 6, 6}));
    EXPECT_EQ(Entries(image), (std::vector<std::string>{"cle.bin", "lettre.txt", "lettre.txt.zlk"}));
  }
}

// The file systems that take any name (fusefat takes ASCII names only).
class FuseUnicodeFileSystemTest : public FuseFileSystemTest {};

// The hidden temporary's name holds as much of the output's name as fits the file system's
// limit, cut between two characters: NTFS and exFAT refuse a name that is not whole UTF-8.
TEST_P(FuseUnicodeFileSystemTest, LongNonAsciiNamesWork) {
  FuseImage image(GetParam());
  ZELK_SKIP_UNLESS_MOUNTED(image);
  Put(image / "cle.bin", Bytes{3});
  const std::string names[] = {
      Repeat("日", 70) + ".txt",                   // 214 bytes: its output's 218 were cut at 200, mid-character
      std::string("a").append(Repeat("é", 110)),   // 221 bytes, two a character
      std::string("a").append(Repeat("😀", 61)),  // 245 bytes, four a character: the cut falls inside one
      std::string(232, 'n'),                        // its output's 236 make a temporary name of 255, the limit
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(std::to_string(name.size()) + " bytes: " + name.substr(0, 12));
    Put(image / name, Bytes{5, 5, 5});
    for (bool earlier : {false, true}) {
      EXPECT_EQ(Run(image, name), kSuccessStatus) << (earlier ? "over an earlier output" : "new output");
      EXPECT_EQ(OutputOf(image / name), (Bytes{6, 6, 6}));
    }
    std::vector<std::string> expected{"cle.bin", name, name + ".zlk"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(image), expected);
    std::filesystem::remove(image / name);
    std::filesystem::remove(image / (name + ".zlk"));
  }
}

std::string NameOf(const ::testing::TestParamInfo<Kind>& info) { return FuseImage::Name(info.param); }
INSTANTIATE_TEST_SUITE_P(FileSystems, FuseFileSystemTest, ::testing::Values(Kind::Ntfs, Kind::ExFat, Kind::Fat), NameOf);
INSTANTIATE_TEST_SUITE_P(FileSystems, FuseUnicodeFileSystemTest, ::testing::Values(Kind::Ntfs, Kind::ExFat), NameOf);

}  // namespace
}  // namespace zelk::testing
