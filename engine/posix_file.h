#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace zelk {

// An owned file descriptor, closed when it goes out of scope.
class PosixFile {
 public:
  PosixFile() = default;
  explicit PosixFile(int fd) : fd_(fd) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  PosixFile(PosixFile&& other) noexcept : fd_(other.Release()) {}
  PosixFile& operator=(PosixFile&& other) noexcept;
  ~PosixFile();

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  int Release();
  // Closes now and reports what close() said, since a failed close can mean lost writes.
  std::error_code Close();

  // Opens a regular file for reading. Anything else (folder, FIFO, device) is refused
  // without blocking, and a path that names nothing is not created.
  static std::error_code OpenRegularForReading(const std::string& path, PosixFile& file);

  // Reads until size bytes or the end of the file; count receives the bytes read.
  std::error_code ReadUpTo(std::uint8_t* buffer, std::size_t size, std::size_t& count);
  std::error_code WriteAll(const std::uint8_t* buffer, std::size_t size);

 private:
  int fd_ = -1;
};

// Identity of a file on disk, to tell when two paths lead to the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
std::error_code IdentityOf(const PosixFile& file, FileIdentity& identity);
// Follows links; fails when nothing is at path.
std::error_code IdentityOf(const std::string& path, FileIdentity& identity);

std::error_code LastError();

}  // namespace zelk
