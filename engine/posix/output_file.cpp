#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/file_access.h"
#include "engine/posix/descriptor.h"
#include "engine/posix/interrupt_cleanup.h"
#include "engine/posix/write_back.h"
#include "engine/temporary_name.h"

namespace zelk {

using posix::CloseDescriptor;
using posix::LastError;

namespace {

// A file system that keeps no owners or modes (FAT through FUSE: ENOSYS) has nothing to set.
bool NotSupported(int error) { return error == ENOSYS || error == EOPNOTSUPP; }

// The input's group with its group bits, as a group that could not read the input must not
// read what it turns into. Where the user may not give that group, no group bits at all.
std::error_code SetGroupAndMode(int fd, gid_t group, mode_t mode) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return LastError();
  if (made.st_gid != group && ::fchown(fd, static_cast<uid_t>(-1), group) != 0) {
    if (errno == EPERM || errno == EINVAL) mode &= ~static_cast<mode_t>(070);
    else if (!NotSupported(errno)) return LastError();
  }
  if (::fchmod(fd, mode) != 0 && !NotSupported(errno)) return LastError();
  return {};
}

// The longest name the folder's file system takes, in bytes.
std::size_t NameMax(int folderFd) {
  long limit = ::fpathconf(folderFd, _PC_NAME_MAX);
  return limit > 0 && limit < NAME_MAX ? static_cast<std::size_t>(limit) : NAME_MAX;
}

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

// The output is built in a file with no name in the output's folder (O_TMPFILE), so nothing
// is left after a kill or a power cut, and linked into place by Commit. Where the file
// system refuses unnamed files, a hidden named one beside the output serves instead.
// Every step is relative to the folder, so only the output's own name has to fit.
struct OutputFile::State {
  int folderFd = -1;
  int fd = -1;
  posix::WriteBack writeBack;
  std::string outputName;
  std::string temporaryName;  // empty while the file has no name
  std::size_t nameMax = NAME_MAX;
  int cleanupToken = -1;
  mode_t finalMode = 0600;
  gid_t group = 0;  // the input's

  void Abandon() {
    posix::Forget(cleanupToken);
    cleanupToken = -1;
    CloseDescriptor(fd);
    if (!temporaryName.empty()) ::unlinkat(folderFd, temporaryName.c_str(), 0);
    temporaryName.clear();
  }
};

OutputFile::OutputFile() : state_(new State) {}

OutputFile::~OutputFile() {
  state_->Abandon();
  CloseDescriptor(state_->folderFd);
  delete state_;
}

std::error_code OutputFile::Create(const std::string& outputPath, const InputFile& permissionsFrom) {
  State& s = *state_;
  std::filesystem::path target(outputPath);
  s.outputName = target.filename().string();
  if (s.outputName.empty() || s.outputName == "." || s.outputName == "..")
    return std::make_error_code(std::errc::invalid_argument);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  s.folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.folderFd < 0) return LastError();
  s.nameMax = NameMax(s.folderFd);

  // As cp gives a new file: the input's permission bits within the umask; and never wider
  // than an earlier output, which a re-run must not open up.
  struct stat input {};
  if (::fstat(permissionsFrom.Native(), &input) != 0) return LastError();
  s.finalMode = input.st_mode & 0777 & ~CurrentUmask();
  s.group = input.st_gid;
  struct stat earlier {};
  if (::fstatat(s.folderFd, s.outputName.c_str(), &earlier, 0) == 0) {
    if (!MayWrite(s.folderFd, s.outputName.c_str(), earlier)) return std::make_error_code(std::errc::permission_denied);
    if (S_ISREG(earlier.st_mode)) s.finalMode &= earlier.st_mode & 0777;
  }

  // Readable by the user alone while it fills.
  s.fd = ::openat(s.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (s.fd >= 0) return {};
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastError();
  return CreateUnderTemporaryName(s.outputName, s.nameMax, NameUnit::Utf8Byte, [&](const std::string& candidate) {
    s.fd = ::openat(s.folderFd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (s.fd < 0) return LastError();
    s.temporaryName = candidate;
    s.cleanupToken = posix::RemoveOnInterrupt(s.folderFd, candidate.c_str(), false);
    return std::error_code{};
  });
}

std::error_code OutputFile::WriteAll(const std::uint8_t* buffer, std::size_t size) {
  if (auto error = zelk::WriteAll(state_->fd, buffer, size)) return error;
  return state_->writeBack.Written(state_->fd, size);
}

namespace {

// Gives the unnamed file fd the name `name` in the folder; fails when the name is taken.
int LinkUnnamed(int fd, int folderFd, const std::string& name) {
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, self, folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return -1;
  // Without /proc: allowed to root, and to all since Linux 6.10.
  return ::linkat(fd, "", folderFd, name.c_str(), AT_EMPTY_PATH);
}

}  // namespace

std::error_code OutputFile::Commit() {
  State& s = *state_;
  // The bytes, their size and their permissions reach the disk before the name does.
  if (auto error = SetGroupAndMode(s.fd, s.group, s.finalMode)) return error;
  if (::fsync(s.fd) != 0) return LastError();
  // A file system that reports write errors only at close does so here, before the name moves.
  int probe = ::dup(s.fd);
  if (probe < 0) return LastError();
  if (auto error = CloseDescriptor(probe)) return error;

  if (s.temporaryName.empty()) {
    // A new output takes its name at once; over an earlier one, a hidden name first, then a
    // rename, which replaces the earlier output in one step.
    if (LinkUnnamed(s.fd, s.folderFd, s.outputName) != 0) {
      if (errno != EEXIST) return LastError();
      std::error_code error =
          CreateUnderTemporaryName(s.outputName, s.nameMax, NameUnit::Utf8Byte, [&](const std::string& candidate) {
            s.cleanupToken = posix::RemoveOnInterrupt(s.folderFd, candidate.c_str(), false);
            if (LinkUnnamed(s.fd, s.folderFd, candidate) == 0) {
              s.temporaryName = candidate;
              return std::error_code{};
            }
            std::error_code failed = LastError();
            posix::Forget(s.cleanupToken);
            s.cleanupToken = -1;
            return failed;
          });
      if (error) return error;
    }
  }
  if (!s.temporaryName.empty()) {
    if (::renameat(s.folderFd, s.temporaryName.c_str(), s.folderFd, s.outputName.c_str()) != 0) return LastError();
    posix::Forget(s.cleanupToken);
    s.cleanupToken = -1;
    s.temporaryName.clear();
  }
  CloseDescriptor(s.fd);
  // The new name itself reaches the disk.
  if (::fsync(s.folderFd) != 0) return LastError();
  return {};
}

}  // namespace zelk
