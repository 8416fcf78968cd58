#pragma once

// What the POSIX file layer's files share: errno as an error code, and closing a descriptor.

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace zelk::posix {

inline std::error_code LastError() { return {errno, std::generic_category()}; }

// Closes fd, if open, and marks it closed. On Linux the descriptor is gone even when close()
// fails, so no retry.
inline std::error_code CloseDescriptor(int& fd) {
  if (fd < 0) return {};
  int closing = fd;
  fd = -1;
  return ::close(closing) == 0 ? std::error_code{} : LastError();
}

}  // namespace zelk::posix
