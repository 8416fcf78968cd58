#include "mainwindow/staging/staging_folder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/interrupt_cleanup.h"
#include "engine/posix/descriptor.h"
#include "engine/posix/interrupt_cleanup.h"
#include "mainwindow/staging/own_copy.h"
#include "mainwindow/staging/posix/open_folder.h"

namespace zelk {
namespace {

using posix::CloseDescriptor;
using posix::IdentityFrom;
using posix::LastError;

std::error_code Refused() { return std::make_error_code(std::errc::permission_denied); }
std::error_code Busy() { return std::make_error_code(std::errc::device_or_resource_busy); }

// A folder no one but the user (or root) can add to, rename in or remove from: owned by
// root or the user, and writable by no one else unless sticky, where each keeps their own.
bool IsTrustedFolder(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) return false;
  return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
}

// Opens folder from the root down, one component at a time and never through a link, with
// every folder on the way trusted, creating missing ones for the user alone.
int OpenTrustedChain(const std::filesystem::path& folder, std::error_code& error) {
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) { error = LastError(); return -1; }
  for (const auto& part : folder.relative_path()) {
    if (!IsTrustedFolder(fd)) { error = Refused(); CloseDescriptor(fd); return -1; }
    const std::string name = part.string();
    if (name.empty() || name == "." || name == "..") { error = Refused(); CloseDescriptor(fd); return -1; }
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && (::mkdirat(fd, name.c_str(), 0700) == 0 || errno == EEXIST))
      next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) { error = LastError(); CloseDescriptor(fd); return -1; }
    CloseDescriptor(fd);
    fd = next;
  }
  if (!IsTrustedFolder(fd)) { error = Refused(); CloseDescriptor(fd); return -1; }
  return fd;
}

}  // namespace

StagingFolder::Folder::~Folder() {
  CloseDescriptor(copyFd);  // the copy has no name: closing it is its end
  posix::Forget(folderToken);
  CloseDescriptor(fd);  // also lets the lock go
  CloseDescriptor(parentFd);
}

StagingFolder::~StagingFolder() { delete folder_; }

std::error_code StagingFolder::CreateFolder(const std::string& path) {
  if (folder_ != nullptr) return Busy();
  std::filesystem::path folder(path);
  if (!folder.is_absolute() || !folder.has_filename()) return std::make_error_code(std::errc::invalid_argument);
  std::error_code error;
  // Links in the base path are resolved once here; every later step goes through descriptors.
  std::filesystem::path parent = std::filesystem::weakly_canonical(folder.parent_path(), error);
  if (error) return error;
  auto opened = std::make_unique<Folder>();
  opened->name = folder.filename().string();
  opened->parentFd = OpenTrustedChain(parent, error);
  if (opened->parentFd < 0) return error;

  // Another instance may remove the folder between our open and our lock: then start over.
  // Each new start needs another such removal in that very gap; eight in a row are someone
  // doing it on purpose, and the folder is reported busy rather than fought over.
  for (int attempt = 0; attempt < 8; ++attempt) {
    InterruptionsHeld held;
    const char* name = opened->name.c_str();
    if (::mkdirat(opened->parentFd, name, 0700) != 0 && errno != EEXIST) return LastError();
    int fd = ::openat(opened->parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      return LastError();  // a link or something else than a folder: not used
    }
    opened->fd = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return LastError();
    if (info.st_uid != ::geteuid()) return Refused();
    // Only the user may look inside, whatever mode it was left with.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) return LastError();
    // One staging command at a time: a second instance fails rather than share the folder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Busy() : LastError();
    struct stat linked {};
    if (::fstatat(opened->parentFd, name, &linked, AT_SYMLINK_NOFOLLOW) == 0 && IdentityFrom(info) == IdentityFrom(linked)) {
      if (auto error = posix::RemoveOnInterrupt(opened->parentFd, name, true, opened->folderToken)) {
        // No folder stays that an interruption would leave: it goes, if empty (we hold it).
        ::unlinkat(opened->parentFd, name, AT_REMOVEDIR);
        return error;
      }
      folder_ = opened.release();
      return {};
    }
    CloseDescriptor(opened->fd);
  }
  return Busy();
}

namespace {

// The names of the files (not folders) in the open folder folderFd; a folder changed while
// it is read may skip some.
std::error_code FilesInFolder(int folderFd, std::vector<std::string>& names) {
  int listing = ::dup(folderFd);
  DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
  if (entries == nullptr) {
    std::error_code error = LastError();
    CloseDescriptor(listing);
    return error;
  }
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    struct stat itself {};
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::fstatat(folderFd, name.c_str(), &itself, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(itself.st_mode)) continue;
    names.push_back(name);
  }
  ::closedir(entries);
  return {};
}

// Removes the file called name from the open folder folderFd if, seen through one look at
// it, it bears every mark of a leftover copy and is none of kept.
std::error_code RemoveIfLeftover(int folderFd, const std::string& name, const std::vector<FileIdentity>& kept) {
  struct stat info {};
  if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  FoundFile found{S_ISREG(info.st_mode), info.st_uid == ::geteuid(), static_cast<std::uint64_t>(info.st_nlink),
                  static_cast<std::uint64_t>(info.st_size), IdentityFrom(info)};
  if (!IsLeftoverCopy(found, kept)) return {};
  // Only the user can change the folder meanwhile: it is theirs alone, and locked against
  // other instances.
  if (::unlinkat(folderFd, name.c_str(), 0) != 0) return LastError();
  return {};
}

}  // namespace

std::error_code StagingFolder::DeleteLeftoverCopies(const std::vector<std::string>& keep) {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  // Then no file there can be ours, whatever its name.
  if (!CopiesCanBeLeftNamed(folder_->fd)) return {};
  // The user's files as they are now, by any path or link: never taken for a leftover.
  std::vector<FileIdentity> kept;
  for (const std::string& path : keep) {
    FileIdentity identity;
    if (!path.empty() && !IdentityOf(path, identity)) kept.push_back(identity);
  }
  std::vector<std::string> names;
  if (auto error = FilesInFolder(folder_->fd, names)) return error;
  std::error_code first;
  for (const std::string& name : names) {
    if (!IsCopyName(name)) continue;
    if (auto error = RemoveIfLeftover(folder_->fd, name, kept); error && !first) first = error;
  }
  return first;
}

std::string StagingFolder::CopyPath() const { return folder_ != nullptr ? folder_->copyPath : std::string(); }

std::error_code StagingFolder::DeleteCopy() {
  if (folder_ == nullptr || folder_->copyFd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  folder_->copyPath.clear();
  return CloseDescriptor(folder_->copyFd);
}

std::error_code StagingFolder::CopyIdentity(FileIdentity& identity) const {
  if (folder_ == nullptr || folder_->copyFd < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  struct stat info {};
  if (::fstat(folder_->copyFd, &info) != 0) return LastError();
  identity = IdentityFrom(info);
  return {};
}

std::error_code StagingFolder::DeleteFolder() {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  std::unique_ptr<Folder> folder(folder_);
  folder_ = nullptr;
  CloseDescriptor(folder->copyFd);
  struct stat info {}, linked {};
  if (::fstat(folder->fd, &info) != 0) return LastError();
  // Only the folder we hold, and only when empty.
  if (::fstatat(folder->parentFd, folder->name.c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (IdentityFrom(info) != IdentityFrom(linked)) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (::unlinkat(folder->parentFd, folder->name.c_str(), AT_REMOVEDIR) != 0) return LastError();
  return {};
}

}  // namespace zelk
