/*
 * Holds an input open for reading, makes single reads and writes on raw descriptors, and tells
 * files apart by device and inode. Open refuses what is not a regular file and sets handle_ only
 * after its checks pass, so a failed Open leaves the input closed. Identity asks the open
 * descriptor, IdentityOf a path.
 */
#include "engine/file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/native_io.h"
#include "engine/posix/descriptor.h"

namespace zelk {
namespace {

using posix::CloseDescriptor;
using posix::IdentityFrom;
using posix::LastError;

}  // namespace

std::error_code InputFile::Close() {
  EndGuard();
  return CloseDescriptor(handle_);
}

std::error_code InputFile::Open(const std::string& path) {
  Close();
  // O_NONBLOCK keeps open() from waiting on a FIFO with no writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return LastError();
  struct stat info {};
  std::error_code error;
  if (::fstat(fd, &info) != 0) error = LastError();
  else if (!S_ISREG(info.st_mode)) error = std::make_error_code(std::errc::invalid_argument);
  else {
    // F_SETFL replaces the status flags together, so the present ones are read first and only
    // O_NONBLOCK is taken out.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = LastError();
  }
  if (error) {
    // The error is already stored, so a close that changes errno cannot alter it.
    CloseDescriptor(fd);
    return error;
  }
  handle_ = fd;
  return {};
}

std::error_code ReadOnce(NativeHandle from, std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  ssize_t got;
  do got = ::read(from, buffer, size); while (got < 0 && errno == EINTR);
  if (got < 0) return LastError();
  // Zero without an error means end of file when size is not zero; a smaller count than size is no
  // error.
  count = static_cast<std::size_t>(got);
  return {};
}

std::error_code WriteOnce(NativeHandle to, const std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  ssize_t put;
  do put = ::write(to, buffer, size); while (put < 0 && errno == EINTR);
  if (put < 0) return LastError();
  count = static_cast<std::size_t>(put);
  return {};
}

std::error_code InputFile::Identity(FileIdentity& identity) const {
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return LastError();
  identity = IdentityFrom(info);
  return {};
}

std::error_code IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return LastError();
  identity = IdentityFrom(info);
  return {};
}

}  // namespace zelk
