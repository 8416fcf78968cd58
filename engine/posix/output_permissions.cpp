#include "engine/posix/output_permissions.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/posix/descriptor.h"

namespace zelk::posix {
namespace {

// A file system that keeps no owners or modes (FAT through FUSE: ENOSYS) has nothing to set.
bool NotSupported(int error) { return error == ENOSYS || error == EOPNOTSUPP; }

mode_t CurrentUmask() {
  // The program has one thread, so nothing can create a file between the two calls.
  mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}

// Whether the user may write the file by the usual rules; root only where some write bit is
// set, so that a read-only output stays so for everyone.
bool MayWrite(int folderFd, const char* name, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & 0222) != 0;
  return ::faccessat(folderFd, name, W_OK, AT_EACCESS) == 0;
}

}  // namespace

std::error_code PermissionsFor(int folderFd, const std::string& outputName, int inputFd,
                               OutputPermissions& permissions) {
  struct stat input {};
  if (::fstat(inputFd, &input) != 0) return LastError();
  permissions = {static_cast<mode_t>(input.st_mode & 0777 & ~CurrentUmask()), input.st_gid};
  struct stat earlier {};
  if (::fstatat(folderFd, outputName.c_str(), &earlier, 0) == 0) {
    if (!MayWrite(folderFd, outputName.c_str(), earlier)) return std::make_error_code(std::errc::permission_denied);
    if (S_ISREG(earlier.st_mode)) permissions.mode &= earlier.st_mode & 0777;
  }
  return {};
}

// The input's group with its group bits, as a group that could not read the input must not
// read what it turns into. Where the user may not give that group, no group bits at all.
std::error_code GivePermissions(int fd, OutputPermissions permissions) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return LastError();
  if (made.st_gid != permissions.group && ::fchown(fd, static_cast<uid_t>(-1), permissions.group) != 0) {
    if (errno == EPERM || errno == EINVAL) permissions.mode &= ~static_cast<mode_t>(070);
    else if (!NotSupported(errno)) return LastError();
  }
  if (::fchmod(fd, permissions.mode) != 0 && !NotSupported(errno)) return LastError();
  return {};
}

}  // namespace zelk::posix
