#pragma once

// What the POSIX file layer's files share: errno as an error code, and closing a descriptor.

#include <cerrno>
#include <system_error>
#include <unistd.h>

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

}  // namespace zelk::posix
