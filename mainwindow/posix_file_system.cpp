/*
 * Works on files and folders by path through POSIX calls. Most operations return a
 * std::error_code, empty on success; IsOwnFolderOrAbsent and SameFile answer with a bool and drop
 * the error. CopyFile has the most steps: it opens the source, creates the destination, moves the
 * bytes through CopyContents and WriteAll, then closes.
 */
#include "file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "file_access.h"

namespace zelk {
namespace {

// Reads errno, so call it before anything else can change that.
std::error_code LastError() { return {errno, std::generic_category()}; }

std::error_code WriteAll(int fd, const std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // write may take fewer bytes than asked: if 40960 of 65536 go through, the next turn offers
    // the remaining 24576.
    ssize_t put = ::write(fd, buffer + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (put == 0) return std::make_error_code(std::errc::no_space_on_device);
    done += static_cast<std::size_t>(put);
  }
  return {};
}

std::error_code CopyContents(InputFile& from, int to) {
  constexpr std::size_t kChunk = 1 << 16;
  auto buffer = std::make_unique<std::uint8_t[]>(kChunk);
  for (;;) {
    std::size_t count = 0;
    if (auto error = from.ReadUpTo(buffer.get(), kChunk, count)) return error;
    // A count of zero is taken as the end of the source, so an empty file gives an empty copy and
    // success.
    if (count == 0) return {};
    if (auto error = WriteAll(to, buffer.get(), count)) return error;
  }
}

}  // namespace

std::string FileSystem::GetFileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::error_code FileSystem::DeleteFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? std::error_code{} : LastError();
}

std::error_code FileSystem::CreateFolder(const std::string& path) {
  std::filesystem::path folder(path);
  std::error_code error;
  // mkdir makes only the last folder of the path, so missing parents come first. A folder already
  // there is an error.
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
  if (error) return error;
  return ::mkdir(path.c_str(), 0700) == 0 ? std::error_code{} : LastError();
}

std::error_code FileSystem::CopyFile(const std::string& source, const std::string& folder) {
  InputFile from;
  if (auto error = from.Open(source)) return error;
  std::string destination = folder + "/" + GetFileName(source);
  // O_EXCL refuses a name already taken, even by a link, so the unlink after a failed copy
  // concerns a file created here.
  int to = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (to < 0) return LastError();
  std::error_code error = CopyContents(from, to);
  // close can report a write that failed late; an earlier error is kept over it.
  if (::close(to) != 0 && !error) error = LastError();
  // A partial copy would be read as a shorter key: leave no copy rather than a wrong one.
  if (error) ::unlink(destination.c_str());
  return error;
}

std::error_code FileSystem::DeleteFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? std::error_code{} : LastError();
}

bool FileSystem::IsOwnFolderOrAbsent(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a link to a folder is refused. Failures other than ENOENT also
  // give false.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

bool FileSystem::SameFile(const std::string& first, const std::string& second) {
  FileIdentity a, b;
  // False also covers a file whose identity could not be read.
  if (IdentityOf(first, a) || IdentityOf(second, b)) return false;
  return a == b;
}

}  // namespace zelk
