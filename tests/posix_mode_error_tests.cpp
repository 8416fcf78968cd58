// Linux: a file system that cannot set the output's mode or group. "Not supported" (FAT
// through FUSE says ENOSYS) means there is nothing to set; any other error fails the run and
// keeps the earlier output. Each error is injected at its call.
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/posix_interposed_calls.h"
#include "tests/temp_dir.h"
#include "engine/transform.h"

namespace zelk::testing {
namespace {

constexpr gid_t kInputGroup = 4242;  // not the group new files get

struct ErrorCase {
  int error;
  bool succeeds;
  mode_t mode;  // of the output, when the run succeeds
};

// The output's mode or its group refused with error.
CallHooks ModeFails(int error) {
  CallHooks hooks;
  hooks.fchmod = FailingWith(error);
  return hooks;
}
CallHooks GroupFails(int error) {
  CallHooks hooks;
  hooks.fchown = FailingWith(error);
  return hooks;
}

// One run of an input 0640 over an earlier output, with the error injected.
void RunWith(CallHooks (*inject)(int error), const ErrorCase& c, bool inputOfAnotherGroup) {
  SCOPED_TRACE(std::string(strerrorname_np(c.error)));
  TempDir dir;
  const Bytes earlier{9, 9};
  std::string input = dir.Write("in", Bytes{1, 2});
  ASSERT_EQ(::chmod(input.c_str(), 0640), 0);
  if (inputOfAnotherGroup) {
    ASSERT_EQ(::chown(input.c_str(), static_cast<uid_t>(-1), kInputGroup), 0);
  }
  std::string output = dir.Write("in.zlk", earlier);
  ASSERT_EQ(::chmod(output.c_str(), 0644), 0);
  const mode_t mask = ::umask(022);
  const std::string key = dir.Write("key", Bytes{1});
  std::error_code result;
  {
    ArmedCalls armed(inject(c.error));
    result = Transform({input, output, key}, CipherMode::Xor).error;
  }
  ::umask(mask);
  EXPECT_EQ(!result, c.succeeds) << result.message();
  EXPECT_EQ(ReadBytes(output), c.succeeds ? (Bytes{0, 3}) : earlier);
  if (c.succeeds) {
    EXPECT_EQ(ModeOf(output, Links::Followed), c.mode) << std::oct << ModeOf(output, Links::Followed);
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in", "in.zlk", "key"}));
}

TEST(ModeErrorTest, NotSupportedMeansNothingToSetAndAnyOtherErrorFails) {
  const ErrorCase cases[] = {
      {ENOSYS, true, 0600}, {EOPNOTSUPP, true, 0600}, {EIO, false, 0}, {EPERM, false, 0}, {EROFS, false, 0}};
  for (const ErrorCase& c : cases) RunWith(ModeFails, c, false);
}

// Where the user may not give the output the input's group, it gets no group bits; where
// the file system keeps no owners, nothing is set.
TEST(ModeErrorTest, GroupRefusedDropsTheGroupBitsAndAnyOtherErrorFails) {
  ZELK_SKIP_UNLESS_ROOT(::geteuid() == 0, "giving the input another group");
  const ErrorCase cases[] = {{EPERM, true, 0600},      {EINVAL, true, 0600}, {ENOSYS, true, 0640},
                             {EOPNOTSUPP, true, 0640}, {EIO, false, 0},      {EROFS, false, 0}};
  for (const ErrorCase& c : cases) RunWith(GroupFails, c, true);
}

}  // namespace
}  // namespace zelk::testing
