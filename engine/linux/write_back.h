#pragma once

// A file being written is sent to the disk chunk by chunk as it grows, rather than
// all at once by the final fsync, so that the machine's dirty memory stays near two chunks,
// other programs' flushes do not queue behind the whole output, and the written pages
// leave the cache instead of pushing out everyone else's. sync_file_range is Linux's own.

#include <cstddef>
#include <sys/types.h>
#include <system_error>

namespace zelk::linux {

// Large enough to keep the disk busy between two waits, small enough that the dirty
// memory stays low. Chosen by measurement (bench/compare).
inline constexpr off_t kWriteBackChunk = off_t{8} << 20;

// Follows one file that is only ever appended to through a single descriptor.
class WriteBack {
 public:
  // To call after each append of size bytes to fd. Starts the write-back of every chunk
  // completed, waits for the one before it and drops that one's pages from the cache.
  // Fails only on a real write error; where the file system does not take these calls
  // (some FUSE and network file systems), it stops trying and the final fsync does it all.
  std::error_code Written(int fd, std::size_t size);

 private:
  std::error_code SyncRange(int fd, off_t offset, unsigned flags);

  off_t written_ = 0;  // bytes appended so far
  off_t started_ = 0;  // the write-back of [0, started_) has been started
  bool supported_ = true;
};

}  // namespace zelk::linux
