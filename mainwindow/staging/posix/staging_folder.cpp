#include "mainwindow/staging/file_system.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/file_access.h"
#include "engine/interrupt_cleanup.h"
#include "engine/posix/descriptor.h"
#include "engine/posix/interrupt_cleanup.h"

namespace zelk {
namespace {

using posix::CloseDescriptor;
using posix::LastError;

std::error_code Refused() { return std::make_error_code(std::errc::permission_denied); }

bool SameIdentity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

bool FileSystem::IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The open staging folder: its trusted parent, itself (locked), and what to remove
// should the program be interrupted.
struct FileSystem::Folder {
  int parentFd = -1;
  int fd = -1;
  std::string name;
  std::string path;
  std::string copyName;
  int folderToken = -1;
  int copyToken = -1;

  ~Folder() {
    posix::Forget(copyToken);
    posix::Forget(folderToken);
    CloseDescriptor(fd);  // also lets the lock go
    CloseDescriptor(parentFd);
  }
};

FileSystem::~FileSystem() { delete folder_; }

std::string FileSystem::GetFileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::error_code FileSystem::CreateFolder(const std::string& path) {
  // A folder still held from a command that never released it is let go, not removed.
  delete folder_;
  folder_ = nullptr;
  std::filesystem::path folder(path);
  if (!folder.is_absolute() || !folder.has_filename()) return std::make_error_code(std::errc::invalid_argument);
  std::error_code error;
  // Links in the base path are resolved once here; the run then reads through the checked path.
  std::filesystem::path parent = std::filesystem::weakly_canonical(folder.parent_path(), error);
  if (error) return error;
  auto opened = std::make_unique<Folder>();
  opened->name = folder.filename().string();
  opened->parentFd = OpenTrustedChain(parent, error);
  if (opened->parentFd < 0) return error;
  opened->path = (parent / opened->name).string();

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
    // One staging command at a time: a second instance fails rather than swap keys.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return LastError();
    struct stat linked {};
    if (::fstatat(opened->parentFd, name, &linked, AT_SYMLINK_NOFOLLOW) == 0 && SameIdentity(info, linked)) {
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
  return std::make_error_code(std::errc::device_or_resource_busy);
}

std::string FileSystem::FolderPath() const { return folder_ != nullptr ? folder_->path : std::string(); }

std::error_code FileSystem::DeleteFile(const std::string& name) {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  if (!IsPlainName(name)) return std::make_error_code(std::errc::invalid_argument);
  if (::unlinkat(folder_->fd, name.c_str(), 0) != 0) return LastError();
  if (name == folder_->copyName) {
    posix::Forget(folder_->copyToken);
    folder_->copyToken = -1;
  }
  return {};
}

std::error_code FileSystem::CreateCopy(const std::string& name, NativeHandle& to) {
  InterruptionsHeld held;
  to = ::openat(folder_->fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (to < 0) return LastError();
  posix::Forget(folder_->copyToken);
  if (auto error = posix::RemoveOnInterrupt(folder_->fd, name.c_str(), false, folder_->copyToken)) {
    ::unlinkat(folder_->fd, name.c_str(), 0);
    CloseDescriptor(to);
    return error;
  }
  folder_->copyName = name;
  return {};
}

std::error_code FileSystem::CloseCopy(NativeHandle to) { return ::close(to) == 0 ? std::error_code{} : LastError(); }

std::error_code FileSystem::FilesInFolder(std::vector<std::string>& names) {
  int listing = ::dup(folder_->fd);
  DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
  if (entries == nullptr) {
    std::error_code error = LastError();
    CloseDescriptor(listing);
    return error;
  }
  ::rewinddir(entries);
  while (const dirent* entry = ::readdir(entries)) {
    struct stat itself {};
    if (!IsPlainName(entry->d_name)) continue;
    if (::fstatat(folder_->fd, entry->d_name, &itself, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(itself.st_mode)) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  return {};
}

std::error_code FileSystem::DeleteFolder() {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  std::unique_ptr<Folder> folder(folder_);
  folder_ = nullptr;
  struct stat info {}, linked {};
  if (::fstat(folder->fd, &info) != 0) return LastError();
  // Only the folder we hold, and only when empty.
  if (::fstatat(folder->parentFd, folder->name.c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (!SameIdentity(info, linked)) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (::unlinkat(folder->parentFd, folder->name.c_str(), AT_REMOVEDIR) != 0) return LastError();
  return {};
}

bool FileSystem::SameFile(const std::string& name, const std::string& path) {
  if (folder_ == nullptr || !IsPlainName(name)) return false;
  struct stat inside {}, chosen {};
  if (::fstatat(folder_->fd, name.c_str(), &inside, 0) != 0 || ::stat(path.c_str(), &chosen) != 0) return false;
  return SameIdentity(inside, chosen);
}

}  // namespace zelk
