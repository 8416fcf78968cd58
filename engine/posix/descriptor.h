#pragma once

// What the POSIX file layer's files share: errno as an error code, closing a descriptor, and
// which file a status describes.

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "engine/file_access.h"

namespace zelk::posix {

inline std::error_code LastError() { return {errno, std::generic_category()}; }

// Closes fd, if open, and marks it closed. No retry: Linux lets the descriptor go even when
// close() fails, and a retry could close one just reused (POSIX leaves this to the system).
inline std::error_code CloseDescriptor(int& fd) {
  if (fd < 0) return {};
  int closing = fd;
  fd = -1;
  return ::close(closing) == 0 ? std::error_code{} : LastError();
}

// The same file, whatever its names: its device and its inode.
inline FileIdentity IdentityFrom(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace zelk::posix
