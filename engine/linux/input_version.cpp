#include "engine/file_access.h"

#include <sys/stat.h>

#include "engine/posix/descriptor.h"

namespace zelk {

// To the nanosecond, through st_mtim: POSIX names it since 2008, but not every system does
// (macOS has st_mtimespec).
std::error_code InputFile::Version(FileVersion& version) const {
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return posix::LastError();
  version = {static_cast<std::uint64_t>(info.st_size),
             static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
  return {};
}

}  // namespace zelk
