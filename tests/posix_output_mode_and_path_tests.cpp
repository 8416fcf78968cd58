// Linux: the output's permissions (those of the input within the umask, never wider than
// an earlier output's), its group, and the longest output paths the system takes.
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/posix_child.h"
#include "tests/temp_dir.h"
#include "engine/transform.h"

namespace zelk::testing {
namespace {

// Sets the umask for one test.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

TEST(PermissionsTest, OutputTakesTheInputsBitsWithinTheUmaskAndNeverWidensAnEarlierOne) {
  constexpr mode_t kNone = 01000;  // no earlier output
  struct { mode_t input, mask, earlier, expected; CipherMode mode; } cases[] = {
      {0600, 022, kNone, 0600, CipherMode::SumEncrypt},  // a private input stays private
      {0600, 022, kNone, 0600, CipherMode::SumDecrypt},  // and so does what it decrypts to
      {0644, 022, kNone, 0644, CipherMode::Xor},
      {0666, 027, kNone, 0640, CipherMode::Xor},         // the umask limits, as for cp
      {0755, 022, kNone, 0755, CipherMode::Xor},
      {0644, 022, 0600, 0600, CipherMode::Xor},          // a re-run does not open up a private output
      {0600, 022, 0644, 0600, CipherMode::Xor},          // nor keeps a private input's output open
      {0640, 002, 0664, 0640, CipherMode::Xor},
      {04755, 022, kNone, 0755, CipherMode::SumDecrypt},  // no setuid, setgid or sticky bit from the input
      {02750, 022, kNone, 0750, CipherMode::Xor},
      {01644, 022, kNone, 0644, CipherMode::SumEncrypt},
      {06755, 022, 0755, 0755, CipherMode::Xor},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ScopedUmask mask(c.mask);
    std::string input = dir.Write("in", RandomBytes(1000, 2));
    ASSERT_EQ(::chmod(input.c_str(), c.input), 0);
    if (c.earlier != kNone) {
      dir.Write("in.zlk", Bytes{1, 2});
      ASSERT_EQ(::chmod((dir / "in.zlk").c_str(), c.earlier), 0);
    }
    ASSERT_FALSE(Transform({input, dir / "in.zlk", dir.Write("key", Bytes{5})}, c.mode));
    EXPECT_EQ(ModeOf(dir / "in.zlk", Links::Followed), c.expected)
        << std::oct << "input " << c.input << ", umask " << c.mask << ", earlier " << c.earlier;
  }
}

TEST(PermissionsTest, EarlierOutputTheUserMayNotWriteStaysAsItWas) {
  TempDir dir;
  const Bytes earlier{4, 4, 4};
  std::string output = dir.Write("in.zlk", earlier);
  ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
  for (CipherMode mode : {CipherMode::SumEncrypt, CipherMode::Xor}) {
    EXPECT_TRUE(Transform({dir.Write("in", Bytes{1, 2}), output, dir.Write("key", Bytes{1})}, mode));
    EXPECT_EQ(ReadBytes(output), earlier);
    EXPECT_EQ(ModeOf(output, Links::Followed), 0444u);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in", "in.zlk", "key"}));
  }
}

// A decrypted input of group "projet" must not come out readable by the user's default group:
// it takes the input's group where the user may give it, and no group bits where not.
TEST(PermissionsTest, OutputTakesTheInputsGroupOrNoGroupBits) {
  ZELK_SKIP_UNLESS_ROOT(::geteuid() == 0, "acting as a user of chosen groups");
  constexpr uid_t kUser = 65534;
  constexpr gid_t kDefault = 65534, kMember = 4242, kOther = 4343;  // the user is in the first two
  struct { uid_t runAs; gid_t inputGroup, outputGroup; mode_t outputMode; } cases[] = {
      {kUser, kMember, kMember, 0640},   // a group of the user's: given to the output
      {kUser, kOther, kDefault, 0600},   // not the user's: no group bits, no group may read it
      {kUser, kDefault, kDefault, 0640},
      {0, kOther, kOther, 0640},         // root may give any group
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("user " + std::to_string(c.runAs) + ", input of group " + std::to_string(c.inputGroup));
    TempDir dir;
    std::string input = dir.Write("in", Bytes{1, 2}), key = dir.Write("key", Bytes{1});
    for (const std::string& path : {dir.Path(), input, key}) ASSERT_EQ(::chown(path.c_str(), c.runAs, c.inputGroup), 0);
    ASSERT_EQ(::chmod(input.c_str(), 0640), 0);
    ChildProcess run([&] {
      const gid_t groups[] = {kDefault, kMember};
      if (c.runAs != 0 && (::setgroups(2, groups) != 0 || ::setresgid(kDefault, kDefault, kDefault) != 0 ||
                           ::setresuid(c.runAs, c.runAs, c.runAs) != 0))
        return 2;
      ::umask(022);
      return Transform({input, dir / "in.zlk", key}, CipherMode::SumDecrypt) ? 1 : 0;
    });
    int status = run.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    struct stat output {};
    ASSERT_EQ(::stat((dir / "in.zlk").c_str(), &output), 0);
    EXPECT_EQ(output.st_gid, c.outputGroup);
    EXPECT_EQ(output.st_mode & 07777, c.outputMode) << std::oct << (output.st_mode & 07777);
  }
}

// Only the output's own name has to fit: paths as long as the system takes them work.
TEST(LongPathTest, AnyOutputPathTheFileSystemAcceptsWorks) {
  TempDir dir;
  const Bytes input = RandomBytes(5000, 5), key{3, 1, 4};
  std::string keyPath = dir.Write("key", key);
  for (std::size_t outputLength : {std::size_t{4096}, std::size_t{4095}, std::size_t{4092}, std::size_t{4080}}) {
    for (std::size_t nameLength : {std::size_t{12}, std::size_t{251}}) {
      // Folders of 200 bytes down to the length wanted, then the input's name.
      const std::size_t folderLength = outputLength - (1 + nameLength + 4);
      std::string folder = dir.Path() + "/d" + std::to_string(outputLength) + "-" + std::to_string(nameLength);
      while (folder.size() + 1 + 200 + 2 <= folderLength) folder.append("/").append(200, 'f');
      const std::size_t last = folderLength - folder.size() - 1;
      folder.append("/").append(last, 'g');
      std::filesystem::create_directories(folder);
      std::string inputPath = folder + "/" + std::string(nameLength, 'n');
      ASSERT_EQ(inputPath.size() + 4, outputLength);
      { std::ofstream(inputPath, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), input.size()); }
      if (outputLength > 4095) {  // past what the system takes as a path: refused, nothing made
        EXPECT_TRUE(Transform({inputPath, inputPath + ".zlk", keyPath}, CipherMode::SumEncrypt));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
        continue;
      }
      for (bool earlier : {false, true}) {
        SCOPED_TRACE("output path " + std::to_string(outputLength) + " bytes, name " + std::to_string(nameLength) +
                     (earlier ? ", over an earlier output" : ""));
        ASSERT_FALSE(Transform({inputPath, inputPath + ".zlk", keyPath}, CipherMode::SumEncrypt));
        Bytes out = ReadBytes(inputPath + ".zlk");
        ASSERT_EQ(out.size(), input.size());
        EXPECT_EQ(out[0], static_cast<std::uint8_t>(input[0] + 3));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
      }
    }
  }
}

}  // namespace
}  // namespace zelk::testing
