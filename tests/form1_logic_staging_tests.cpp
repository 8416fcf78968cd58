// Key staging as the commands do it: the private copy and its end, the user's files in the
// folder, small and full disks, links, a chosen key gone mid-run, and where the folder goes
// by default.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <vector>

#include "mainwindow/form1_logic.h"
#include "mainwindow/staging/own_copy.h"
#include "tests/form1_logic_fixture.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

TEST_F(Form1LogicTest, StagingOffReadsTheChosenKeyAndTouchesNoFolder) {
  for (std::string key : {dir / "photo.jpg", std::string()}) {
    ChooseKey(form1, key);
    form1.Click("Command1");
    EXPECT_EQ(state().Text4, key);
  }
  EXPECT_EQ(state().Label5, kFailureStatus);  // no key chosen
  EXPECT_TRUE(stagingFolder.pointers.empty());
  EXPECT_FALSE(Exists(dir / "private"));
}

// The run reads a copy of the key's bytes that only the command holds: on Linux a file with
// no name, on Windows one under a name of the program's own, never the key's.
TEST_F(Form1LogicTest, StagingCopiesTheKeyForTheRunAndRemovesItAfter) {
  state().Check1 = 1;
  std::string staged;
  Bytes copy;
#ifndef _WIN32
  mode_t folderMode = 0, copyMode = 0;
#endif
  observer.duringRun = [&] {
    staged = state().Text4;
    copy = ReadBytes(staged);
#ifndef _WIN32
    struct stat info {};
    if (::stat(staging.c_str(), &info) == 0) folderMode = info.st_mode & 0777;
    if (::stat(staged.c_str(), &info) == 0) copyMode = info.st_mode & 0777;
#endif
  };
  form1.Click("Command1");
  EXPECT_EQ(copy, Bytes{3});
#ifndef _WIN32
  EXPECT_TRUE(staged.starts_with("/proc/self/fd/")) << staged;
  EXPECT_EQ(folderMode, 0700u);
  EXPECT_EQ(copyMode, 0600u);
#else
  EXPECT_EQ(staged.substr(0, staging.size() + 1), staging + "\\");
  EXPECT_TRUE(IsCopyName(staged.substr(staging.size() + 1))) << staged;
#endif
  EXPECT_EQ(state().Label5, kSuccessStatus);
  EXPECT_EQ(state().Text4, staged);
  EXPECT_FALSE(Exists(staging));
  EXPECT_EQ(ReadBytes(dir / "photo.jpg"), Bytes{3});
}

// A file named like the key in an existing folder is the user's: kept, and never read.
TEST_F(Form1LogicTest, StagingUsesAnExistingFolderAndKeepsAFileNamedLikeTheKey) {
  MakePrivateFolder(staging);
  dir.Write("private/TEMPZelk/photo.jpg", Bytes{200});
  state().Check1 = 1;
  form1.Click("Command1");  // xor with the chosen key 3
  EXPECT_EQ(Output(), (Bytes{6, 6}));
  EXPECT_EQ(ReadBytes(staging + "/photo.jpg"), Bytes{200});
  EXPECT_EQ(EntriesOf(staging), std::vector<std::string>{"photo.jpg"});
}

TEST_F(Form1LogicTest, FailedCopyNeverFallsBackToTheChosenKey) {
  std::filesystem::create_directory(dir / "keys");
  ChooseKey(form1, dir / "keys");  // a folder cannot be copied
  state().Check1 = 1;
  form1.Click("Command1");
  EXPECT_EQ(state().Text4, "");
  EXPECT_EQ(form1.LastFailure().step, FailedStep::Staging);
  EXPECT_EQ(state().Label5, kFailureStatus);
  EXPECT_FALSE(Exists(state().Text2));
  EXPECT_FALSE(Exists(staging));
}

// The copy is made before the run: a chosen key removed meanwhile changes nothing. Only a
// chosen key that cannot be looked at for another reason fails the run (it might be the
// output, under another name).
TEST_F(Form1LogicTest, ChosenKeyGoneOnceStagedLeavesTheRunToTheCopy) {
  state().Check1 = 1;
  observer.duringRun = [&] { std::filesystem::remove(FsPath(dir / "photo.jpg")); };
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kSuccessStatus);
  EXPECT_EQ(Output(), (Bytes{6, 6}));
  EXPECT_FALSE(Exists(staging));
#ifndef _WIN32
  dir.Write("photo.jpg", Bytes{3});
  std::filesystem::remove(state().Text2);
  observer.duringRun = [&] {
    std::filesystem::remove(dir / "photo.jpg");
    std::filesystem::create_symlink("photo.jpg", dir / "photo.jpg");  // a loop
  };
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kFailureStatus);
  EXPECT_EQ(form1.LastFailure().step, FailedStep::Opening);
  EXPECT_EQ(form1.LastFailure().error, std::errc::too_many_symbolic_link_levels) << form1.LastFailure().error.message();
  EXPECT_FALSE(Exists(state().Text2));
#endif
}

#ifndef _WIN32
// A run reads at most 15 key bytes, so staging copies no more: a key far bigger than the
// staging disk works staged as it does unstaged.
TEST_F(Form1LogicTest, StagingAKeyBiggerThanTheStagingDiskWorks) {
  testing::SmallFileSystem small(64 * 1024);
  ZELK_SKIP_UNLESS_ROOT(small.Mounted(), "mounting a small file system");
  Form1Logic onSmallDisk(small / "TEMPZelk");
  const Bytes key = testing::RandomBytes(256 * 1024, 9);
  ChooseFiles(onSmallDisk, state().Text1, dir.Write("grande-photo.jpg", key));
  for (int staged : {0, 1}) {
    onSmallDisk.State().Check1 = staged;
    onSmallDisk.Click("Command1");
    EXPECT_EQ(onSmallDisk.State().Label5, kSuccessStatus) << "staging " << staged;
    EXPECT_EQ(Output(), (Bytes{static_cast<std::uint8_t>(5 ^ key[0]), static_cast<std::uint8_t>(5 ^ key[1])}));
  }
  EXPECT_FALSE(Exists(small / "TEMPZelk"));
  EXPECT_EQ(ReadBytes(dir / "grande-photo.jpg"), key);
}

TEST_F(Form1LogicTest, StagingOnAFullDiskFailsWithoutReadingTheChosenKey) {
  testing::SmallFileSystem small(64 * 1024);
  ZELK_SKIP_UNLESS_ROOT(small.Mounted(), "mounting a small file system");
  ::mkdir((small / "TEMPZelk").c_str(), 0700);
  small.Folder().Write("filler", testing::RandomBytes(64 * 1024, 1));  // the disk is full
  for (Bytes key : {Bytes{3}, testing::RandomBytes(40, 2)}) {
    Form1Logic onFullDisk(small / "TEMPZelk");
    ChooseFiles(onFullDisk, state().Text1, dir.Write("cle", key));
    onFullDisk.State().Check1 = 1;
    onFullDisk.Click("Command1");
    EXPECT_TRUE(RefusedAtStaging(onFullDisk, std::errc::no_space_on_device));
    EXPECT_FALSE(Exists(small / "TEMPZelk/cle"));
    EXPECT_EQ(ReadBytes(dir / "cle"), key);
  }
}
#endif

TEST_F(Form1LogicTest, StagingWithNoKeyChosenFailsAndRemovesTheFolder) {
  state().Text3.clear();
  state().Check1 = 1;
  form1.Click("Command1");
  EXPECT_EQ(state().Text4, "");
  EXPECT_EQ(form1.LastFailure().step, FailedStep::Staging);
  EXPECT_EQ(state().Label5, kFailureStatus);
  EXPECT_FALSE(Exists(staging));
}

TEST_F(Form1LogicTest, KeyChosenInsideTheStagingFolderSurvives) {
  MakePrivateFolder(staging);
  std::string key = dir.Write("private/TEMPZelk/cle.bin", Bytes{3});
  ChooseKey(form1, key);
  state().Check1 = 1;
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kSuccessStatus);
  EXPECT_EQ(Output(), (Bytes{6, 6}));
  EXPECT_EQ(ReadBytes(key), Bytes{3});
}

#ifndef _WIN32
// Not even looked into: the folder it leads to keeps its files and its mode.
TEST_F(Form1LogicTest, StagingFolderThatIsALinkIsNotUsed) {
  std::filesystem::create_directories(dir / "elsewhere");
  ::chmod((dir / "elsewhere").c_str(), 0755);
  std::string victim = dir.Write("elsewhere/photo.jpg", Bytes{42});
  std::filesystem::create_directories(dir / "private");
  std::filesystem::create_directory_symlink(dir / "elsewhere", staging);
  state().Check1 = 1;
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kFailureStatus);
  EXPECT_EQ(ReadBytes(victim), Bytes{42});
  EXPECT_EQ(ModeOf(dir / "elsewhere", Links::Followed), 0755u) << std::oct << "the folder the link leads to was changed";
  EXPECT_TRUE(std::filesystem::is_symlink(staging));
  EXPECT_FALSE(Exists(state().Text2));
}

// A link higher up (as /var/run leads to /run) is resolved first; the folders it leads to
// must then be trusted like any other, and the copy is made in the real folder.
TEST_F(Form1LogicTest, LinksAboveTheStagingFolderAreFollowedToTrustedFolders) {
  struct { mode_t mode; bool used; } cases[] = {{0700, true}, {0755, true}, {0777, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    std::filesystem::remove_all(dir / "real");
    std::filesystem::remove(dir / "link");
    std::filesystem::remove(state().Text2);
    std::filesystem::create_directory(dir / "real");
    ::chmod((dir / "real").c_str(), c.mode);
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    Form1Logic linked(dir / "link/TEMPZelk");
    RecordingObserver watch;
    watch.state = &linked.State();
    bool inRealFolder = false;
    watch.duringRun = [&] { inRealFolder = Exists(dir / "real/TEMPZelk"); };
    linked.SetView(&watch);
    ChooseFiles(linked, state().Text1, state().Text3);
    linked.State().Check1 = 1;
    linked.Click("Command1");
    EXPECT_EQ(linked.State().Label5, c.used ? kSuccessStatus : kFailureStatus);
    EXPECT_EQ(Exists(state().Text2), c.used);
    if (c.used) {
      EXPECT_EQ(Output(), (Bytes{6, 6}));
      EXPECT_TRUE(inRealFolder);
    }
    EXPECT_FALSE(Exists(dir / "real/TEMPZelk"));
  }
}
#endif

// One stated behaviour for a second open, on every platform: busy, and the folder held
// stays as it was, for this object as for another instance.
TEST_F(Form1LogicTest, StagingFolderHeldIsBusyForASecondOpen) {
  StagingFolder held, other;
  ASSERT_FALSE(held.CreateFolder(staging));
  EXPECT_EQ(held.CreateFolder(staging), std::errc::device_or_resource_busy);
  EXPECT_EQ(other.CreateFolder(staging), std::errc::device_or_resource_busy);
  ASSERT_FALSE(held.CopyKey(dir / "photo.jpg", 15));
  EXPECT_EQ(held.CopyKey(dir / "photo.jpg", 15), std::errc::device_or_resource_busy);  // one copy at a time
  EXPECT_EQ(ReadBytes(held.CopyPath()), Bytes{3});
  EXPECT_FALSE(held.DeleteFolder());
  EXPECT_FALSE(Exists(staging));
  ASSERT_FALSE(other.CreateFolder(staging));
  EXPECT_FALSE(other.DeleteFolder());
}

TEST_F(Form1LogicTest, WithoutAStagingFolderTheRunFailsInsteadOfReadingAnOlderKey) {
  Form1Logic homeless(std::nullopt);
  ChooseFiles(homeless, state().Text1, state().Text3);
  homeless.State().Text4 = dir / "photo.jpg";  // what an earlier command left
  homeless.State().Check1 = 1;
  homeless.Click("Command1");
  EXPECT_EQ(homeless.State().Label5, kFailureStatus);
  EXPECT_FALSE(Exists(state().Text2));
}

#ifndef _WIN32
// Sets environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) ::setenv(name, value->c_str(), 1); else ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first, it->second->c_str(), 1); else ::unsetenv(it->first);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DefaultStagingFolderTest, PrefersTheRuntimeFolderThenTheCache) {
  TempDir dir;
  using Maybe = std::optional<std::string>;
  struct { Maybe runtime, cache, home, expected; } cases[] = {
      {dir.Path(), "/c", "/h", dir / "TEMPZelk"},
      {dir / "missing", "/c", "/h", Maybe("/c/TEMPZelk")},
      {std::nullopt, "/c", "/h", Maybe("/c/TEMPZelk")},
      {std::nullopt, std::nullopt, "/h", Maybe("/h/.cache/TEMPZelk")},
      {"relative", "relative", "/h", Maybe("/h/.cache/TEMPZelk")},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnvironment env;
    env.Set("XDG_RUNTIME_DIR", c.runtime);
    env.Set("XDG_CACHE_HOME", c.cache);
    env.Set("HOME", c.home);
    EXPECT_EQ(DefaultStagingFolder(), c.expected) << c.runtime.value_or("(unset)");
  }
}
#endif

}  // namespace
}  // namespace zelk::testing
