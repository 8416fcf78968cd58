#include "mainwindow/staging/staging_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/interrupt_cleanup.h"
#include "engine/posix/descriptor.h"
#include "mainwindow/staging/own_copy.h"
#include "mainwindow/staging/posix/open_folder.h"

namespace zelk {
namespace {

using posix::CloseDescriptor;
using posix::LastError;

// Where the file system has no unnamed files (NFS, vfat, exfat, most FUSE file systems): a
// file under a name of our own that loses it at once. Interruptions wait meanwhile, so only
// a kill or a power cut in that instant leaves it, empty, for the next leftover pass.
int CreateThenUnname(int folderFd, std::error_code& error) {
  for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
    const std::string name = NewCopyName();
    InterruptionsHeld held;
    int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0 || ::unlinkat(folderFd, name.c_str(), 0) != 0) {
      error = LastError();
      CloseDescriptor(fd);
      return -1;
    }
    return fd;
  }
  error = std::make_error_code(std::errc::file_exists);
  return -1;
}

}  // namespace

bool CopiesCanBeLeftNamed(int folderFd) {
  // Asked of the folder itself: a file system that takes unnamed files never sees a named copy.
  int probe = ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (probe < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
  CloseDescriptor(probe);
  return false;
}

// The copy is a file with no name in the folder (O_TMPFILE), read through /proc/self/fd:
// it ends when it is let go, however the program ends, and no name in the folder is ever
// its. Nothing is written to it before it is known to be readable by that path.
std::error_code StagingFolder::CreateCopy(NativeHandle& to) {
  std::error_code error;
  int fd = ::openat(folder_->fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastError();
    fd = CreateThenUnname(folder_->fd, error);
    if (fd < 0) return error;
  }
  // Without /proc the path names nothing, or, were something else mounted there, another file.
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  struct stat held {}, named {};
  if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0) error = LastError();
  else if (posix::IdentityFrom(held) != posix::IdentityFrom(named))
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  if (error) {
    CloseDescriptor(fd);
    return error;
  }
  folder_->copyFd = fd;
  folder_->copyPath = std::move(path);
  to = fd;
  return {};
}

}  // namespace zelk
