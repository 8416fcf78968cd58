// Linux: key staging with a second instance, another user and hostile folders around it.
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/posix_child.h"
#include "tests/temp_dir.h"
#include "tests/fake_common_dialog.h"

namespace zelk {
namespace {

using testing::BecomeUser;
using testing::Bytes;
using testing::ChooseFiles;
using testing::ChildProcess;
using testing::Exists;
using testing::Links;
using testing::ModeOf;
using testing::RandomBytes;
using testing::ReadBytes;
using testing::TempDir;

constexpr uid_t kOtherUser = 65534;  // nobody

// Runs something at the start of the run, once staging is done.
class AtRunStart : public Form1View {
 public:
  explicit AtRunStart(std::function<void()> action) : action_(std::move(action)) {}
  void Watch(const Form1Logic& form1) { form1_ = &form1; }
  const MainWindowState& State() const { return form1_->State(); }
  void FieldChanged(Field field) override {
    if (field == Field::Pointer && form1_->State().pointer == PointerCode::Hourglass && action_) action_();
  }

 private:
  std::function<void()> action_;
  const Form1Logic* form1_ = nullptr;
};

// The real staging calls, with something done by someone else just before the copy.
class InterferingStagingFolder : public StagingFolder {
 public:
  std::function<void()> beforeCopy;
  std::error_code CopyKey(const std::string& source, std::size_t maxBytes) override {
    if (beforeCopy) beforeCopy();
    return StagingFolder::CopyKey(source, maxBytes);
  }
};

class StagingSafetyTest : public ::testing::Test {
 protected:
  StagingSafetyTest() {
    input = dir.Write("lettre.txt", Bytes{5, 5, 5});
    ::mkdir((dir / "keys").c_str(), 0700);
    key = dir.Write("keys/cle", Bytes{1});
  }
  // One staged "Crypter" with xor; data 5 with key 1 gives 4.
  std::string Run(const std::string& stagingPath, StagingFolder* stagingFolder = nullptr,
                  AtRunStart* observer = nullptr, const std::string& keyPath = {}) {
    Form1Logic form1(stagingPath, stagingFolder);
    if (observer != nullptr) observer->Watch(form1);
    form1.SetView(observer);
    MainWindowState& s = form1.State();
    ChooseFiles(form1, input, keyPath.empty() ? key : keyPath);
    s.Check1 = 1;
    form1.Click("Command1");
    return s.Label5;
  }
  Bytes Output() { return Exists(input + ".zlk") ? ReadBytes(input + ".zlk") : Bytes{}; }
  static bool IsRoot() { return ::geteuid() == 0; }

  TempDir dir;
  std::string input, key;
};

// A second instance staging a key of the same name while the first one runs must not
// slip its key under the first: it fails, or both get their own key.
TEST_F(StagingSafetyTest, TwoInstancesStagingKeysOfOneNameNeverSwapKeys) {
  ::mkdir((dir / "run").c_str(), 0700);
  const std::string staging = dir / "run/TEMPZelk";
  ::mkdir((dir / "other").c_str(), 0700);
  std::string otherKey = dir.Write("other/cle", Bytes{2});
  std::string otherInput = dir.Write("autre.txt", Bytes{5, 5, 5});
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(input + ".zlk");
    std::filesystem::remove(otherInput + ".zlk");
    // The first instance stops right after staging, until told to go on.
    ChildProcess first([&] {
      AtRunStart pause([] {
        ChildProcess::Tell('s');
        ChildProcess::Await();
      });
      return Run(staging, nullptr, &pause) == kSuccessStatus ? 0 : 1;
    });
    ASSERT_EQ(first.Heard(), 's');

    Form1Logic second(staging);
    MainWindowState& s = second.State();
    ChooseFiles(second, otherInput, otherKey);
    s.Check1 = 1;
    second.Click("Command1");
    if (s.Label5 == kSuccessStatus) {
      EXPECT_EQ(ReadBytes(otherInput + ".zlk"), (Bytes{7, 7, 7}));
    } else {
      EXPECT_EQ(s.Label5, kFailureStatus);
      EXPECT_FALSE(Exists(otherInput + ".zlk"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(staging)) << "the second instance left a file in the first one's folder";

    first.Say('g');
    int status = first.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first instance failed";
    EXPECT_EQ(Output(), (Bytes{4, 4, 4}));
    EXPECT_FALSE(Exists(staging));
  }
}

// A base folder others may write to (without the sticky bit that keeps each to their own
// entries) lets them swap the staging folder: it is not used, on any level.
TEST_F(StagingSafetyTest, BaseFolderOthersMayChangeIsNotUsed) {
  struct { const char* layout; mode_t mode; bool used; } cases[] = {
      {"base", 0700, true},         {"base", 0755, true},  {"base", 01777, true},
      {"base", 0777, false},        {"base", 0770, false}, {"base", 0722, false},
      {"shared/inner", 0777, false},  // a folder higher up counts as much
      {"shared/inner", 01777, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " mode " + std::to_string(c.mode));
    std::filesystem::remove_all(dir / "base");
    std::filesystem::remove_all(dir / "shared");
    std::filesystem::create_directories(dir / c.layout);
    std::string top = dir / std::filesystem::path(c.layout).begin()->string();
    ASSERT_EQ(::chmod(top.c_str(), c.mode), 0);
    std::filesystem::remove(input + ".zlk");
    const std::string staging = dir / c.layout + "/TEMPZelk";
    EXPECT_EQ(Run(staging), c.used ? kSuccessStatus : kFailureStatus);
    EXPECT_EQ(Output(), c.used ? (Bytes{4, 4, 4}) : Bytes{});
    EXPECT_FALSE(Exists(staging));
    EXPECT_EQ(ReadBytes(key), Bytes{1});
  }
}

TEST_F(StagingSafetyTest, OwnStagingFolderWithAWiderModeIsNarrowedBeforeUse) {
  const std::string staging = dir / "TEMPZelk";
  ::mkdir(staging.c_str(), 0700);
  ASSERT_EQ(::chmod(staging.c_str(), 0777), 0);
  mode_t duringRun = 0;
  AtRunStart look([&] { duringRun = ModeOf(staging, Links::NotFollowed); });
  EXPECT_EQ(Run(staging, nullptr, &look), kSuccessStatus);
  EXPECT_EQ(duringRun, 0700u);
  EXPECT_FALSE(Exists(staging));
}

// Someone who moves the staging folder between two steps and leaves in its place a link to
// the folder of the user's key gets nothing outside the staging folder deleted: the user's
// key survives, as every step works inside the folder first opened.
TEST_F(StagingSafetyTest, FolderSwappedForALinkBetweenStepsDeletesNothingOutsideIt) {
  const std::string staging = dir / "TEMPZelk";
  InterferingStagingFolder stagingFolder;
  stagingFolder.beforeCopy = [&] {
    std::filesystem::rename(staging, dir / "moved");
    std::filesystem::create_directory_symlink(dir / "keys", staging);
  };
  Run(staging, &stagingFolder);
  EXPECT_EQ(ReadBytes(key), Bytes{1});
  EXPECT_TRUE(std::filesystem::is_symlink(staging));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "moved")) << "the staged copy was not removed where it was made";
}

// A run reads at most the key's first 15 bytes, so staging copies no more: a huge or slow
// key stages as quickly as it is read unstaged.
TEST_F(StagingSafetyTest, StagedCopyHoldsOnlyTheBytesARunReads) {
  const std::string staging = dir / "TEMPZelk";
  const Bytes big = RandomBytes(1 << 20, 4);
  std::string bigKey = dir.Write("keys/grande-photo.jpg", big);
  Bytes staged;
  AtRunStart look([&] { staged = ReadBytes(look.State().Text4); });
  EXPECT_EQ(Run(staging, nullptr, &look, bigKey), kSuccessStatus);
  EXPECT_EQ(staged, Bytes(big.begin(), big.begin() + 15));

  // A terabyte, sparse: a whole copy would take hours or fill the disk.
  std::string huge = dir.Write("keys/disque.img", Bytes{1});
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 40);
  EXPECT_EQ(Run(staging, nullptr, nullptr, huge), kSuccessStatus);
  EXPECT_EQ(Output(), (Bytes{4, 5, 5}));  // key bytes 1, 0, 0
  EXPECT_FALSE(Exists(staging));
}

TEST_F(StagingSafetyTest, FoldersOfAnotherUserAreNotUsed) {
  ZELK_SKIP_UNLESS_ROOT(IsRoot(), "handing folders to another user");
  // Their staging folder, with their key in it.
  const std::string theirs = dir / "TEMPZelk";
  ::mkdir(theirs.c_str(), 0777);
  std::string planted = dir.Write("TEMPZelk/cle", Bytes{99});
  ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chown(planted.c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(Run(theirs), kFailureStatus);
  EXPECT_EQ(Output(), Bytes{});
  EXPECT_EQ(ReadBytes(planted), Bytes{99});

  // A base folder they own, where they could swap ours.
  ::mkdir((dir / "base").c_str(), 0755);
  ASSERT_EQ(::chown((dir / "base").c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(Run(dir / "base/TEMPZelk"), kFailureStatus);
  EXPECT_FALSE(Exists(dir / "base/TEMPZelk"));
}

// In a shared sticky folder such as /tmp, another user can neither swap our staging folder
// mid-command nor get us to use one they made.
TEST_F(StagingSafetyTest, AnotherUserInASharedStickyFolderCannotInterfere) {
  ZELK_SKIP_UNLESS_ROOT(IsRoot(), "acting as a second user");
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
  const std::string shared = dir / "shared";
  ::mkdir(shared.c_str(), 0700);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string staging = shared + "/TEMPZelk";

  // Mid-command they try to move our folder away and leave a link to theirs.
  InterferingStagingFolder stagingFolder;
  int swapResult = -1;
  stagingFolder.beforeCopy = [&] {
    ChildProcess other([&] {
      if (!BecomeUser(kOtherUser, kOtherUser)) return 2;
      ::mkdir((shared + "/evil").c_str(), 0755);
      ::close(::open((shared + "/evil/cle").c_str(), O_WRONLY | O_CREAT, 0644));
      if (::rename(staging.c_str(), (shared + "/moved").c_str()) == 0) return 0;
      return ::symlink((shared + "/evil").c_str(), staging.c_str()) == 0 ? 0 : 1;
    });
    int status = other.Wait();
    swapResult = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(Run(staging, &stagingFolder), kSuccessStatus);
  EXPECT_EQ(swapResult, 1) << "the other user could swap the staging folder";
  EXPECT_EQ(Output(), (Bytes{4, 4, 4}));
  EXPECT_FALSE(Exists(staging));

  // They made the folder first, open to all, with a key of theirs inside.
  ChildProcess other([&] {
    if (!BecomeUser(kOtherUser, kOtherUser)) return 2;
    if (::mkdir(staging.c_str(), 0777) != 0 || ::chmod(staging.c_str(), 0777) != 0) return 1;
    int fd = ::open((staging + "/cle").c_str(), O_WRONLY | O_CREAT, 0666);
    return fd >= 0 && ::write(fd, "c", 1) == 1 && ::close(fd) == 0 ? 0 : 1;
  });
  int status = other.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::filesystem::remove(input + ".zlk");
  EXPECT_EQ(Run(staging), kFailureStatus);
  EXPECT_EQ(Output(), Bytes{});
  EXPECT_EQ(ReadBytes(staging + "/cle"), Bytes{'c'});
  EXPECT_EQ(ModeOf(staging, Links::NotFollowed), 0777u);
}

}  // namespace
}  // namespace zelk
