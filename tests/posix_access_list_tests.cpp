// Linux: who may read the output, told by another user's real attempt to read it. Never one
// whom the input's access (bits and access list) or the earlier output's shuts out; the
// input's list is carried, as cp --preserve=mode carries it, within the umask. Lists are set
// with libacl, as setfacl sets them.
#include <acl/libacl.h>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/transform.h"
#include "tests/posix_child.h"
#include "tests/posix_interposed_calls.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

constexpr uid_t kRunner = 4343;  // runs the command, in a group of its own
constexpr uid_t kPeer = 65534;   // nobody, of the group nogroup
constexpr gid_t kPeersGroup = 65534;
constexpr gid_t kForeignGroup = 4242;  // not the runner's

bool SetList(const std::string& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t list = acl_from_text(text);
  const bool set = list != nullptr && acl_set_file(path.c_str(), type, list) == 0;
  acl_free(list);
  return set;
}

// Whether the peer, a user of its own, may open the file for reading.
bool PeerReads(const std::string& path) {
  ChildProcess reader([&] {
    if (!BecomeUser(kPeer, kPeersGroup)) return 2;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) return 0;
    return errno == EACCES ? 1 : 3;
  });
  const int status = reader.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "the peer's read went wrong, wait status " << status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Case {
  const char* what;
  const char* input;    // its list (setfacl's words)
  const char* earlier;  // the earlier output's, or none
  const char* folderDefault = nullptr;  // the list the folder gives new files, or none
  bool peerReadsInput, peerReadsOutput;
  int refusedList = 0;  // the output's list refused with this error (a file system without lists)
  gid_t earlierGroup = kRunner;
  mode_t umask = 022;
  gid_t inputGroup = kRunner;
};

// The runner's run of a Crypter over the input in its own folder, as the runner.
RunFailure RunAsRunner(const TempDir& dir, int refusedList, mode_t umask = 022) {
  RunFailure failure;
  ChildProcess run([&] {
    if (!BecomeUser(kRunner, kRunner)) return 2;
    ::umask(umask);
    CallHooks hooks;
    if (refusedList != 0) hooks.fsetxattr = FailingWith(refusedList);
    ArmedCalls armed(hooks);
    const RunFailure result = Transform({dir / "lettre.txt", dir / "lettre.txt.zlk", dir / "cle"}, CipherMode::Xor);
    return result ? (result.error == std::errc::io_error ? 1 : 3) : 0;
  });
  const int status = run.Wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) ADD_FAILURE() << "the run went wrong, wait status " << status;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) failure = {FailedStep::Committing, std::make_error_code(std::errc::io_error)};
  return failure;
}

TEST(AccessListTest, NoOneTheInputOrTheEarlierOutputShutsOutReadsTheOutput) {
  ZELK_SKIP_UNLESS_ROOT(::geteuid() == 0, "acting as two users");
  const Case cases[] = {
      {"input 0644 whose list shuts the peer out", "u::rw-,u:65534:---,g::r--,m::r--,o::r--", nullptr, nullptr, false, false},
      {"input 0644 whose list shuts the peer's group out", "u::rw-,g::r--,g:65534:---,m::r--,o::r--", nullptr, nullptr,
       false, false},
      {"input whose mask shuts out the peer its list names", "u::rw-,u:65534:r--,g::---,m::---,o::---", nullptr, nullptr,
       false, false},
      {"input 0640 whose list lets the peer in", "u::rw-,u:65534:r--,g::r--,m::r--,o::---", nullptr, nullptr, true, true},
      {"the same over the output it gave", "u::rw-,u:65534:r--,g::r--,m::r--,o::---",
       "u::rw-,u:65534:r--,g::r--,m::r--,o::---", nullptr, true, true},
      {"input 0644, earlier output whose list shuts the peer out", "u::rw-,g::r--,o::r--",
       "u::rw-,u:65534:---,g::r--,m::r--,o::r--", nullptr, true, false},
      {"input whose list lets the peer in, earlier output 0640", "u::rw-,u:65534:r--,g::r--,m::r--,o::---",
       "u::rw-,g::r--,o::---", nullptr, true, false},
      // The others may read it, but not its group, which the peer is in.
      {"input whose list lets the peer in, earlier output 0604 of the peer's group",
       "u::rw-,u:65534:r--,g::r--,m::r--,o::---", "u::rw-,g::---,o::r--", nullptr, true, false, 0, kPeersGroup},
      // The umask's group bits limit every entry of the group class, as the group's bits.
      {"input whose list lets the peer in, under the umask 077", "u::rw-,u:65534:r--,g::r--,m::r--,o::---", nullptr,
       nullptr, true, false, 0, kRunner, 077},
      // The output cannot have that group: its own gets nothing, the peer keeps what it had.
      {"input of a group the runner is not in, whose list lets the peer in", "u::rw-,u:65534:r--,g::r--,m::r--,o::---",
       nullptr, nullptr, true, true, 0, kRunner, 022, kForeignGroup},
      // Its members would be among the others: they get no more than the group had.
      {"input 0604 of the peer's group, which the runner is not in", "u::rw-,g::---,o::r--", nullptr, nullptr, false,
       false, 0, kRunner, 022, kPeersGroup},
      {"input 0640 in a folder whose default list lets the peer in", "u::rw-,g::r--,o::---", nullptr,
       "u::rwx,u:65534:r--,g::r-x,m::r-x,o::---", false, false},
      {"input 0644 whose list shuts the peer out, onto a file system without lists",
       "u::rw-,u:65534:---,g::r--,m::r--,o::r--", nullptr, nullptr, false, false, EOPNOTSUPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // the peer may look in
    const std::string input = dir.Write("lettre.txt", RandomBytes(5000, 4));
    const std::string key = dir.Write("cle", Bytes{3});
    std::vector<std::string> owned{dir.Path(), input, key};
    if (c.earlier != nullptr) owned.push_back(dir.Write("lettre.txt.zlk", Bytes{9}));
    for (const std::string& path : owned) ASSERT_EQ(::chown(path.c_str(), kRunner, kRunner), 0);
    ASSERT_EQ(::chown(input.c_str(), kRunner, c.inputGroup), 0);
    if (!SetList(input, c.input)) GTEST_SKIP() << "NOT CHECKED: no access lists in " << dir.Path();
    if (c.earlier != nullptr) {
      ASSERT_EQ(::chown((dir / "lettre.txt.zlk").c_str(), kRunner, c.earlierGroup), 0);
      ASSERT_TRUE(SetList(dir / "lettre.txt.zlk", c.earlier));
    }
    if (c.folderDefault != nullptr) {
      ASSERT_TRUE(SetList(dir.Path(), c.folderDefault, ACL_TYPE_DEFAULT));
    }
    ASSERT_EQ(PeerReads(input), c.peerReadsInput) << "the case is not what it says";

    ASSERT_FALSE(RunAsRunner(dir, c.refusedList, c.umask));
    EXPECT_EQ(PeerReads(dir / "lettre.txt.zlk"), c.peerReadsOutput);
  }
}

// Another error giving the list fails the run: the earlier output stays as it was.
TEST(AccessListTest, AListThatCannotBeGivenFailsTheRun) {
  ZELK_SKIP_UNLESS_ROOT(::geteuid() == 0, "acting as two users");
  TempDir dir;
  const std::string input = dir.Write("lettre.txt", RandomBytes(5000, 4));
  const std::string output = dir.Write("lettre.txt.zlk", Bytes{9});
  for (const std::string& path : {dir.Path(), input, output, dir.Write("cle", Bytes{3})})
    ASSERT_EQ(::chown(path.c_str(), kRunner, kRunner), 0);
  if (!SetList(input, "u::rw-,u:65534:---,g::r--,m::r--,o::r--")) GTEST_SKIP() << "NOT CHECKED: no access lists here";
  EXPECT_EQ(RunAsRunner(dir, EIO).error, std::errc::io_error);
  EXPECT_EQ(ReadBytes(output), Bytes{9});
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cle", "lettre.txt", "lettre.txt.zlk"}));
}

}  // namespace
}  // namespace zelk::testing
