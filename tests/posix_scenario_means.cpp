// The scenario table's means on Linux: real links, mode bits, RLIMIT_FSIZE for a write
// that fails mid-file, and fsync failing as a disk's write-back error would report it.
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "tests/scenario_means.h"

namespace {

volatile bool flushesFail = false;
rlimit savedLimit{};

// Whether the flush is of a file's data (the output's), not of a folder.
bool FailsHere(int fd) {
  struct stat info {};
  return flushesFail && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// These stand in for the C library's within the scenario test program.
extern "C" int fsync(int fd) {
  if (FailsHere(fd)) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
  if (FailsHere(fd)) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace zelk::testing {

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool MakeHardLink(const std::string& target, const std::string& link) {
  return ::link(target.c_str(), link.c_str()) == 0;
}

void MakeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }

void AllowRemoval(const std::string& /*folder*/) {}

std::uint32_t PermissionsOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void SetInputPermissions(const std::string& path) { ::chmod(path.c_str(), 0640); }
void SetEarlierOutputPermissions(const std::string& path) { ::chmod(path.c_str(), 0600); }

std::uint32_t OutputPermissions(std::uint32_t input, const std::uint32_t* earlier) {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  std::uint32_t expected = input & 0777 & ~mask;
  if (earlier != nullptr) expected &= *earlier & 0777;
  return expected;
}

InjectedFault::~InjectedFault() {
  if (!armed_) return;
  if (kind_ == kFailingWrite) ::setrlimit(RLIMIT_FSIZE, &savedLimit);
  flushesFail = false;
}

std::error_code InjectedFault::Error() const {
  // A write past the file size limit fails with EFBIG; a flushing disk reports EIO.
  return std::make_error_code(kind_ == kFailingWrite ? std::errc::file_too_large : std::errc::io_error);
}

void InjectedFault::Arm() {
  if (kind_ == kNone) return;
  armed_ = true;
  if (kind_ == kFailingFlush) {
    flushesFail = true;
    return;
  }
  // A write past the limit fails with EFBIG instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &savedLimit);
  rlimit lowered = savedLimit;
  lowered.rlim_cur = 700;
  ::setrlimit(RLIMIT_FSIZE, &lowered);
}

}  // namespace zelk::testing
