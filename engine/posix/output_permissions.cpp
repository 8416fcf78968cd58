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
  AccessList input;
  if (auto error = ReadAccessList(inputFd, input)) return error;
  AccessList earlier;
  bool hasEarlier = false;
  struct stat info {};
  if (::fstatat(folderFd, outputName.c_str(), &info, 0) == 0) {
    if (!MayWrite(folderFd, outputName.c_str(), info)) return std::make_error_code(std::errc::permission_denied);
    if (S_ISREG(info.st_mode)) {
      if (auto error = ReadAccessListAt(folderFd, outputName.c_str(), earlier)) return error;
      hasEarlier = true;
    }
  }
  AccessList access = NarrowestOf(input, hasEarlier ? &earlier : nullptr, ::geteuid(), input.groupId);
  access = WithinUmask(access, CurrentUmask());
  // Where neither had a list, the bits stay all there is, as on a system without lists.
  if (!input.Extended() && !earlier.Extended()) access = BitsOnly(access);
  permissions = {access};
  return {};
}

// The input's group with its group bits, as a group that could not read the input must not
// read what it turns into. Where the user may not give that group, no permission for the
// group the file has instead, and none for the others beyond what the input's group had:
// its members are among them now (an input 0604 must not open up to its own group).
std::error_code GivePermissions(int fd, OutputPermissions permissions) {
  AccessList& access = permissions.access;
  struct stat made {};
  if (::fstat(fd, &made) != 0) return LastError();
  if (made.st_gid != access.groupId && ::fchown(fd, static_cast<uid_t>(-1), access.groupId) != 0) {
    if (errno != EPERM && errno != EINVAL && !NotSupported(errno)) return LastError();
    if (!NotSupported(errno)) {
      const bool bitsOnly = !access.Extended();
      access = ForAnotherGroup(access, made.st_gid);
      if (bitsOnly) access = BitsOnly(access);
    }
  }
  if (access.Extended()) {
    std::error_code error = WriteAccessList(fd, access);
    if (error != std::errc::not_supported) return error;
    access = BitsOnly(access);
  } else if (auto error = DropAccessList(fd)) {
    return error;
  }
  if (::fchmod(fd, access.Bits()) != 0 && !NotSupported(errno)) return LastError();
  return {};
}

}  // namespace zelk::posix
