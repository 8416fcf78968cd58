// The definitions below stand in for the C library's in every program linking this file.
// A pass-through goes to the kernel by syscall(): it looks nothing up, so it is safe before
// main and in a signal handler.
#include "tests/posix_interposed_calls.h"

// The C library's declarations, which the definitions must match.
#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

// The hooks now armed, null while none is: constant-initialised, so a call before main
// finds it already.
const CallHooks* armed = nullptr;

}  // namespace

namespace real {

int fsync(int fd) { return static_cast<int>(::syscall(SYS_fsync, fd)); }
int fdatasync(int fd) { return static_cast<int>(::syscall(SYS_fdatasync, fd)); }
int linkat(int oldFolder, const char* oldName, int newFolder, const char* newName, int flags) {
  return static_cast<int>(::syscall(SYS_linkat, oldFolder, oldName, newFolder, newName, flags));
}
int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName) {
  return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldName, newFolder, newName, 0));
}
int unlinkat(int folder, const char* name, int flags) {
  return static_cast<int>(::syscall(SYS_unlinkat, folder, name, flags));
}
ssize_t read(int fd, void* buffer, size_t size) { return ::syscall(SYS_read, fd, buffer, size); }
int fchmod(int fd, mode_t mode) { return static_cast<int>(::syscall(SYS_fchmod, fd, mode)); }
int fchown(int fd, uid_t owner, gid_t group) { return static_cast<int>(::syscall(SYS_fchown, fd, owner, group)); }
int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
  return static_cast<int>(::syscall(SYS_sync_file_range, fd, offset, count, flags));
}
int close(int fd) { return static_cast<int>(::syscall(SYS_close, fd)); }
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}
int fcntl(int fd, int command, unsigned long argument) {
  return static_cast<int>(::syscall(SYS_fcntl, fd, command, argument));
}

}  // namespace real

ArmedCalls::ArmedCalls(const CallHooks& hooks) : armed_(armed != nullptr ? *armed : CallHooks{}), before_(armed) {
#define ZELK_ARM(name, result, parameters, arguments) \
  if (hooks.name) armed_.name = hooks.name;
  ZELK_INTERPOSED_CALLS(ZELK_ARM)
  ZELK_HAND_WRITTEN_CALLS(ZELK_ARM)
#undef ZELK_ARM
  armed = &armed_;
}

ArmedCalls::~ArmedCalls() { armed = before_; }

}  // namespace zelk::testing

#define ZELK_INTERPOSE(name, result, parameters, arguments)                                          \
  extern "C" result name parameters {                                                                \
    const zelk::testing::CallHooks* hooks = zelk::testing::armed;                                    \
    if (hooks != nullptr && hooks->name) return hooks->name arguments;                                \
    return zelk::testing::real::name arguments;                                                      \
  }
ZELK_INTERPOSED_CALLS(ZELK_INTERPOSE)
#undef ZELK_INTERPOSE

// By hand: the C library declares fcntl with "...", and 64-bit builds may call it as fcntl64.
namespace {
int InterposedFcntl(int fd, int command, std::va_list arguments) {
  const unsigned long argument = va_arg(arguments, unsigned long);
  const zelk::testing::CallHooks* hooks = zelk::testing::armed;
  if (hooks != nullptr && hooks->fcntl) return hooks->fcntl(fd, command, argument);
  return zelk::testing::real::fcntl(fd, command, argument);
}
}  // namespace

extern "C" int fcntl(int fd, int command, ...) {
  std::va_list arguments;
  va_start(arguments, command);
  const int result = InterposedFcntl(fd, command, arguments);
  va_end(arguments);
  return result;
}

extern "C" int fcntl64(int fd, int command, ...) {
  std::va_list arguments;
  va_start(arguments, command);
  const int result = InterposedFcntl(fd, command, arguments);
  va_end(arguments);
  return result;
}
