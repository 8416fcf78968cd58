/*
 * Owns one descriptor, with -1 for none, and closes it on destruction or before taking another by
 * move. OpenRegularForReading hands over a file only after its checks pass; ReadUpTo and WriteAll
 * then repeat system calls until the whole size is done, the input ends or an error comes.
 * IdentityOf compares files by device and inode, through a descriptor or a path.
 */
#include "posix_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

std::error_code LastError() { return {errno, std::generic_category()}; }

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    Close();
    // Release leaves other at -1, so two objects never close the same descriptor.
    fd_ = other.Release();
  }
  return *this;
}

PosixFile::~PosixFile() { Close(); }

int PosixFile::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

std::error_code PosixFile::Close() {
  if (fd_ < 0) return {};
  int fd = Release();
  // On Linux the descriptor is gone even when close() fails, so no retry.
  return ::close(fd) == 0 ? std::error_code{} : LastError();
}

std::error_code PosixFile::OpenRegularForReading(const std::string& path, PosixFile& file) {
  // O_NONBLOCK keeps open() from waiting on a FIFO with no writer.
  PosixFile opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!opened.IsOpen()) return LastError();
  struct stat info {};
  // The error code is built before opened's destructor closes the descriptor, so that close cannot
  // change it.
  if (::fstat(opened.Descriptor(), &info) != 0) return LastError();
  if (!S_ISREG(info.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  int flags = ::fcntl(opened.Descriptor(), F_GETFL);
  if (flags < 0 || ::fcntl(opened.Descriptor(), F_SETFL, flags & ~O_NONBLOCK) != 0) return LastError();
  file = std::move(opened);
  return {};
}

std::error_code PosixFile::ReadUpTo(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  // Counts what has arrived even when a later read fails. With size 10, reads of 6 and 0 bytes
  // give a count of 6 and no error, which tells the caller that the file ended.
  count = 0;
  while (count < size) {
    ssize_t got = ::read(fd_, buffer + count, size - count);
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (got == 0) break;
    count += static_cast<std::size_t>(got);
  }
  return {};
}

std::error_code PosixFile::WriteAll(const std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // A write may take only part: of 10 bytes, 4 taken leaves done at 4, and the next call offers
    // the other 6.
    ssize_t put = ::write(fd_, buffer + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    // A write that takes nothing would loop for ever; treat it as a full disk.
    if (put == 0) return std::make_error_code(std::errc::no_space_on_device);
    done += static_cast<std::size_t>(put);
  }
  return {};
}

std::error_code IdentityOf(const PosixFile& file, FileIdentity& identity) {
  struct stat info {};
  if (::fstat(file.Descriptor(), &info) != 0) return LastError();
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return {};
}

std::error_code IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  // Follows links, so a link and its target give the same identity.
  if (::stat(path.c_str(), &info) != 0) return LastError();
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return {};
}

}  // namespace zelk
