// Linux: what a run guarantees about its output when the machine, the user or the file
// system does not play along: flushed before success, private, no temporary left after an
// interruption, long paths.
#include <cstddef>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "engine/file_access.h"
#include "engine/interrupt_cleanup.h"
#include "mainwindow/form1_logic.h"
#include "tests/posix_child.h"
#include "tests/temp_dir.h"
#include "engine/transform.h"

// The file layer's calls that decide durability, recorded on their way to the kernel.
// These definitions stand in for the C library's within this test program.
namespace {

struct Call {
  std::string what;  // "fsync", "name" (a name given by link or rename), "status"
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
};
std::vector<Call>* recording = nullptr;

void RecordSync(int fd) {
  struct stat info {};
  if (recording != nullptr && ::fstat(fd, &info) == 0) recording->push_back({"fsync", info.st_dev, info.st_ino, {}});
}

void RecordName(const char* name, int result) {
  if (recording != nullptr && result == 0) recording->push_back({"name", 0, 0, name});
}

}  // namespace

extern "C" int fsync(int fd) {
  RecordSync(fd);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
  RecordSync(fd);
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

extern "C" int linkat(int oldFolder, const char* oldName, int newFolder, const char* newName, int flags) {
  int result = static_cast<int>(::syscall(SYS_linkat, oldFolder, oldName, newFolder, newName, flags));
  RecordName(newName, result);
  return result;
}

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) {
  int result = static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, 0));
  RecordName(newName, result);
  return result;
}

namespace zelk {
namespace {

using testing::Bytes;
using testing::ChildProcess;
using testing::Exists;
using testing::Links;
using testing::ModeOf;
using testing::RandomBytes;
using testing::ReadBytes;
using testing::TempDir;

class StatusRecorder : public Form1Observer {
 public:
  explicit StatusRecorder(const Form1Logic& form1) : form1_(form1) {}
  void FieldChanged(Field field) override {
    if (field == Field::Label5 && recording != nullptr) recording->push_back({"status", 0, 0, form1_.State().Label5});
  }

 private:
  const Form1Logic& form1_;
};

// Data, then its name, then the folder holding the name, and only then the success sentence:
// whichever of them a power cut interrupts, the earlier output or the whole new one is there.
TEST(DurabilityTest, DataNameAndFolderReachTheDiskBeforeTheSuccessSentence) {
  for (bool earlierOutput : {false, true}) {
    TempDir dir;
    Form1Logic form1(std::nullopt);
    StatusRecorder observer(form1);
    form1.SetObserver(&observer);
    MainWindowState& s = form1.State();
    s.Text1 = dir.Write("lettre.txt", RandomBytes(3 << 20, 1));
    s.Text2 = s.Text1 + ".zlk";
    s.Text3 = dir.Write("photo.jpg", Bytes{7, 8, 9});
    if (earlierOutput) dir.Write("lettre.txt.zlk", Bytes{1});

    std::vector<Call> calls;
    recording = &calls;
    form1.Command1_Click();
    recording = nullptr;
    ASSERT_EQ(s.Label5, kSuccessStatus);

    struct stat output {}, folder {};
    ASSERT_EQ(::stat(s.Text2.c_str(), &output), 0);
    ASSERT_EQ(::stat(dir.Path().c_str(), &folder), 0);
    auto find = [&](auto matches) {
      for (std::size_t i = 0; i < calls.size(); ++i)
        if (matches(calls[i])) return static_cast<long>(i);
      return -1L;
    };
    long dataFlushed = find([&](const Call& c) { return c.what == "fsync" && c.inode == output.st_ino && c.device == output.st_dev; });
    long named = find([&](const Call& c) { return c.what == "name" && c.name == "lettre.txt.zlk"; });
    long folderFlushed = find([&](const Call& c) {
      return c.what == "fsync" && c.inode == folder.st_ino && c.device == folder.st_dev;
    });
    long success = find([&](const Call& c) { return c.what == "status" && c.name == kSuccessStatus; });
    SCOPED_TRACE(earlierOutput ? "over an earlier output" : "new output");
    ASSERT_GE(dataFlushed, 0) << "the output's data is never flushed";
    ASSERT_GE(named, 0);
    ASSERT_GE(folderFlushed, 0) << "the folder is never flushed";
    EXPECT_LT(dataFlushed, named);
    EXPECT_LT(named, folderFlushed);
    EXPECT_LT(folderFlushed, success);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "lettre.txt.zlk", "photo.jpg"}));
  }
}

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

#if defined(__x86_64__)
constexpr bool kCanRefuseUnnamedFiles = true;
#else
constexpr bool kCanRefuseUnnamedFiles = false;  // the filter below knows x86-64 system calls only
#endif

// Makes the kernel refuse unnamed files in this process, as vfat, exfat or NFS do.
bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
  constexpr unsigned kUnnamedBit = O_TMPFILE & ~O_DIRECTORY;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kUnnamedBit),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kUnnamedBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  return false;
#endif
}

// The child stops at its first write past this size, inside the run, and waits there.
constexpr rlim_t kStopAfter = 2 * kTransformBlockSize + 4096;

void StopHere(int) {
  ChildProcess::Tell('w');
  for (;;) ::pause();
}

// A run in a child process that stops in the middle of writing its output.
struct InterruptedRun {
  bool staging = false;
  bool unnamedRefused = false;

  int operator()(const TempDir& dir) const {
    if (unnamedRefused && !RefuseUnnamedFiles()) return 3;
    InstallInterruptCleanup();
    std::signal(SIGXFSZ, StopHere);
    rlimit limit{kStopAfter, kStopAfter};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Form1Logic form1(dir / "private/TEMPZelk");
    MainWindowState& s = form1.State();
    s.Text1 = dir / "lettre.txt";
    s.Text2 = s.Text1 + ".zlk";
    s.Text3 = dir / "photo.jpg";
    s.Check1 = staging ? 1 : 0;
    form1.Command5_Click();
    return 4;  // the run was to be interrupted
  }
};

class InterruptTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    dir.Write("lettre.txt", RandomBytes(8 * kTransformBlockSize, 3));
    dir.Write("photo.jpg", Bytes{1, 2, 3});
    dir.Write("lettre.txt.zlk", earlier);
    ::mkdir((dir / "private").c_str(), 0700);
  }
  // Modes of the files the child has open in the folder, other than its input: its output.
  std::vector<mode_t> ModesOfOpenOutputs(pid_t pid) {
    std::vector<mode_t> modes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
      std::error_code error;
      std::string target = std::filesystem::read_symlink(entry.path(), error).string();
      struct stat info {};
      if (target.rfind(dir.Path() + "/", 0) != 0 || target == dir / "lettre.txt") continue;
      if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) modes.push_back(info.st_mode & 07777);
    }
    return modes;
  }

  TempDir dir;
  const Bytes earlier{9, 8, 7, 6};
};

// An interruption mid-run removes what the run had started and leaves the earlier output.
TEST_P(InterruptTest, RemovesTheUnfinishedFilesAndKeepsTheEarlierOutput) {
  const int signal = GetParam();
  for (bool unnamedRefused : {false, true}) {
    if (unnamedRefused && !kCanRefuseUnnamedFiles) continue;
    for (bool staging : {false, true}) {
      SCOPED_TRACE(std::string(unnamedRefused ? "named temporary" : "unnamed temporary") +
                   (staging ? ", staging" : ""));
      InterruptedRun run{staging, unnamedRefused};
      ChildProcess child([&] { return run(dir); });
      ASSERT_TRUE(child.Started());
      ASSERT_EQ(child.Heard(), 'w') << "the run did not reach its writes";

      // Mid-run: the output being written is readable by the user alone.
      std::vector<mode_t> outputModes = ModesOfOpenOutputs(child.Pid());
      std::vector<std::string> entries = dir.Entries();
      if (unnamedRefused) {
        EXPECT_EQ(entries.size(), 5u) << "a hidden temporary beside the output";
      } else {
        EXPECT_EQ(entries.size(), 4u) << "no name for the unnamed temporary";
      }
      ASSERT_FALSE(outputModes.empty());
      for (mode_t mode : outputModes) EXPECT_EQ(mode & 077, 0u) << std::oct << mode;
      EXPECT_EQ(Exists(dir / "private/TEMPZelk/photo.jpg"), staging);

      child.Signal(signal);
      int status = child.Wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
      EXPECT_EQ(ReadBytes(dir / "lettre.txt.zlk"), earlier);
      EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "lettre.txt.zlk", "photo.jpg", "private"}));
      EXPECT_FALSE(Exists(dir / "private/TEMPZelk"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(KillTest, KilledMidRunLeavesNoTemporaryBehind) {
  TempDir dir;
  dir.Write("lettre.txt", RandomBytes(8 * kTransformBlockSize, 4));
  dir.Write("photo.jpg", Bytes{1});
  InterruptedRun run;
  ChildProcess child([&] { return run(dir); });
  ASSERT_EQ(child.Heard(), 'w');
  child.Signal(SIGKILL);
  child.Wait();
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lettre.txt", "photo.jpg"}));
}

TEST(KillTest, ASignalTheProgramIgnoresStaysIgnored) {
  TempDir dir;
  ChildProcess child([&] {
    std::signal(SIGHUP, SIG_IGN);  // as under nohup
    InstallInterruptCleanup();
    ::raise(SIGHUP);
    return 0;
  });
  int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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
}  // namespace zelk
