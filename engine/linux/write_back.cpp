#include "engine/linux/write_back.h"

#include <cerrno>
#include <fcntl.h>

#include "engine/posix/descriptor.h"

namespace zelk::linux {

using posix::LastError;

std::error_code WriteBack::SyncRange(int fd, off_t offset, unsigned flags) {
  int result;
  do result = ::sync_file_range(fd, offset, kWriteBackChunk, flags); while (result != 0 && errno == EINTR);
  if (result == 0) return {};
  if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
    supported_ = false;
    return {};
  }
  // The kernel reports a write error to a descriptor once: the final fsync would no longer
  // see it, so it must fail the run here.
  return LastError();
}

std::error_code WriteBack::Written(int fd, std::size_t size) {
  written_ += static_cast<off_t>(size);
  while (supported_ && written_ - started_ >= kWriteBackChunk) {
    const off_t chunk = started_;
    if (auto error = SyncRange(fd, chunk, SYNC_FILE_RANGE_WRITE)) return error;
    if (supported_ && chunk >= kWriteBackChunk) {
      const off_t previous = chunk - kWriteBackChunk;
      constexpr unsigned kWait = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
      if (auto error = SyncRange(fd, previous, kWait)) return error;
      // Only advice, which reports no write errors: its outcome changes nothing.
      ::posix_fadvise(fd, previous, kWriteBackChunk, POSIX_FADV_DONTNEED);
    }
    started_ += kWriteBackChunk;
  }
  return {};
}

}  // namespace zelk::linux
