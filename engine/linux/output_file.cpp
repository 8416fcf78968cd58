#include "engine/file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/linux/write_back.h"
#include "engine/posix/descriptor.h"
#include "engine/posix/hidden_name.h"
#include "engine/posix/output_permissions.h"

namespace zelk {

using posix::CloseDescriptor;
using posix::LastError;

namespace {

// Gives the unnamed file fd the name `name` in the folder; fails when the name is taken.
int LinkUnnamed(int fd, int folderFd, const char* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folderFd, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return -1;
  // Without /proc: allowed to root, and to all since Linux 6.10.
  return ::linkat(fd, "", folderFd, name, AT_EMPTY_PATH);
}

}  // namespace

// The output is built in a file with no name in the output's folder (O_TMPFILE), so nothing
// is left after a kill or a power cut, and linked into place by Commit. Where the file
// system refuses unnamed files, a hidden named one beside the output serves instead.
// Every step is relative to the folder, so only the output's own name has to fit.
struct OutputFile::State {
  int folderFd = -1;
  int fd = -1;
  linux::WriteBack writeBack;
  std::string outputName;
  posix::HiddenName hidden;  // not taken while the file has no name
  posix::OutputPermissions permissions;

  void Abandon() {
    CloseDescriptor(fd);
    hidden.Remove();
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
  if (auto error = posix::PermissionsFor(s.folderFd, s.outputName, permissionsFrom.Native(), s.permissions))
    return error;

  // Readable by the user alone while it fills.
  s.fd = ::openat(s.folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (s.fd >= 0) return {};
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastError();
  return s.hidden.Take(s.folderFd, s.outputName, [&](const char* name) {
    s.fd = ::openat(s.folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    return s.fd < 0 ? -1 : 0;
  });
}

std::error_code OutputFile::WriteAll(const std::uint8_t* buffer, std::size_t size) {
  if (auto error = zelk::WriteAll(state_->fd, buffer, size)) return error;
  return state_->writeBack.Written(state_->fd, size);
}

std::error_code OutputFile::Commit() {
  State& s = *state_;
  // The bytes, their size and their permissions reach the disk before the name does.
  if (auto error = posix::GivePermissions(s.fd, s.permissions)) return error;
  if (::fsync(s.fd) != 0) return LastError();
  // A file system that reports write errors only at close does so here, before the name moves.
  int probe = ::dup(s.fd);
  if (probe < 0) return LastError();
  if (auto error = CloseDescriptor(probe)) return error;

  // A new output takes its name at once; over an earlier one, a hidden name first, then a
  // rename, which replaces the earlier output in one step.
  if (!s.hidden.Taken() && LinkUnnamed(s.fd, s.folderFd, s.outputName.c_str()) != 0) {
    if (errno != EEXIST) return LastError();
    auto link = [&](const char* name) { return LinkUnnamed(s.fd, s.folderFd, name); };
    if (auto error = s.hidden.Take(s.folderFd, s.outputName, link)) return error;
  }
  if (s.hidden.Taken()) {
    if (auto error = s.hidden.MoveOnto(s.outputName)) return error;
  }
  CloseDescriptor(s.fd);
  // The new name itself reaches the disk.
  if (::fsync(s.folderFd) != 0) return LastError();
  return {};
}

}  // namespace zelk
