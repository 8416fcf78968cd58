/*
 * Carries out file and folder operations through POSIX calls and reports their failures as error
 * codes. CopyFile opens both ends, then CopyContents moves the bytes in chunks until a read yields
 * none. What is created here is the user's alone: folders 0700, copies 0600.
 */
#include "file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "posix_file.h"

namespace zelk {
namespace {

std::error_code CopyContents(PosixFile& from, PosixFile& to) {
  constexpr std::size_t kChunk = 1 << 16;
  auto buffer = std::make_unique<std::uint8_t[]>(kChunk);
  for (;;) {
    std::size_t count = 0;
    if (auto error = from.ReadUpTo(buffer.get(), kChunk, count)) return error;
    if (count == 0) return {};
    if (auto error = to.WriteAll(buffer.get(), count)) return error;
  }
}

}  // namespace

// Empty for a path that ends in a slash: "a/b/" gives "", "a/b" gives "b".
std::string FileSystem::GetFileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::error_code FileSystem::DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? std::error_code{} : LastError();
}

std::error_code FileSystem::CreateFolder(const std::string& path) {
  std::filesystem::path folder(path);
  std::error_code error;
  // Missing parents get the default mode; only the last folder is made 0700. mkdir fails if it
  // already exists, so success means a new folder.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (error) return error;
  return ::mkdir(path.c_str(), 0700) == 0 ? std::error_code{} : LastError();
}

std::error_code FileSystem::CopyFile(const std::string& source, const std::string& folder) {
  PosixFile from;
  if (auto error = PosixFile::OpenRegularForReading(source, from)) return error;
  std::string destination = folder + "/" + GetFileName(source);
  // O_EXCL refuses a name already taken, even by a link, so the unlink below only follows a
  // creation of our own.
  PosixFile to(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!to.IsOpen()) return LastError();
  std::error_code error = CopyContents(from, to);
  // Closing can report a write that failed late, so it counts as part of the copy.
  if (!error) error = to.Close();
  // A partial copy would be read as a shorter key: leave no copy rather than a wrong one.
  if (error) ::unlink(destination.c_str());
  return error;
}

std::error_code FileSystem::DeleteFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? std::error_code{} : LastError();
}

bool FileSystem::IsOwnFolderOrAbsent(const std::string& path) {
  struct stat info {};
  // lstat does not follow a link, so a link to a folder is refused. Errors other than ENOENT also
  // give false.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool FileSystem::SameFile(const std::string& first, const std::string& second) {
  FileIdentity a, b;
  // False also when either file cannot be identified, so false does not prove they differ.
  if (IdentityOf(first, a) || IdentityOf(second, b)) return false;
  return a == b;
}

}  // namespace zelk
