// The scenario table's means on Linux: real links, mode bits, the immutable attribute,
// RLIMIT_FSIZE for a write that fails mid-file, and fsync failing as a disk's write-back
// error would report it.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/posix_interposed_calls.h"
#include "tests/scenario_means.h"

namespace zelk::testing {
namespace {

rlimit savedLimit{};
std::optional<ArmedCalls> failingFlushes;

// A flush of a file's data (the output's) fails with EIO; one of a folder goes through.
CallHooks FailingFlushes() {
  auto flush = [](int (*call)(int), int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      errno = EIO;
      return -1;
    }
    return call(fd);
  };
  CallHooks hooks;
  hooks.fsync = [=](int fd) { return flush(real::fsync, fd); };
  hooks.fdatasync = [=](int fd) { return flush(real::fdatasync, fd); };
  return hooks;
}

}  // namespace

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool MakeHardLink(const std::string& target, const std::string& link) {
  return ::link(target.c_str(), link.c_str()) == 0;
}

void MakeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }

namespace {

// Sets or clears the immutable attribute; false when the file system or the user may not.
bool SetImmutable(const std::string& path, bool immutable) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done && ((flags & FS_IMMUTABLE_FL) != 0) != immutable) {
    flags ^= FS_IMMUTABLE_FL;
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace

bool MakeImmutable(const std::string& path) { return SetImmutable(path, true); }

void AllowRemoval(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if ((entry.is_regular_file(error) || entry.is_directory(error)) && !entry.is_symlink(error))
      SetImmutable(entry.path().string(), false);
}

HeldOpen::HeldOpen(const std::string& path) : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
HeldOpen::~HeldOpen() {
  if (Held()) ::close(static_cast<int>(handle_));
}
bool HeldOpen::Held() const { return handle_ >= 0; }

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

HeldForWriting::HeldForWriting(const std::string& path) : handle_(::open(path.c_str(), O_WRONLY | O_CLOEXEC)) {}
HeldForWriting::~HeldForWriting() {
  if (Holds()) ::close(static_cast<int>(handle_));
}
bool HeldForWriting::Holds() const { return handle_ >= 0; }

InjectedFault::~InjectedFault() {
  if (!armed_) return;
  if (kind_ == kFailingWrite) ::setrlimit(RLIMIT_FSIZE, &savedLimit);
  failingFlushes.reset();
}

std::error_code InjectedFault::Error() const {
  // A write past the file size limit fails with EFBIG; a flushing disk reports EIO.
  return std::make_error_code(kind_ == kFailingWrite ? std::errc::file_too_large : std::errc::io_error);
}

void InjectedFault::Arm() {
  if (kind_ == kNone) return;
  armed_ = true;
  if (kind_ == kFailingFlush) {
    failingFlushes.emplace(FailingFlushes());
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
