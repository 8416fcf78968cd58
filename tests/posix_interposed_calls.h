#pragma once

// Linux: the C library calls the tests stand in for, to inject a failure no real file
// system here gives or to act at a chosen moment. Each is defined once, in
// posix_interposed_calls.cpp, for every program linking zelk_posix_interposed_calls, and
// goes to the kernel as it is unless a test has armed a hook for it. An armed hook takes
// the whole call; it reaches the kernel through real:: when it means to.
//
// One more call is one more row here and its pass-through in real::. A call of variable
// arguments (fcntl) has a row of its own, with fixed parameters: its stand-in, which must
// take the C library's "...", is written by hand.
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// name, result, parameters, arguments
#define ZELK_INTERPOSED_CALLS(CALL)                                                                          \
  CALL(fsync, int, (int fd), (fd))                                                                            \
  CALL(fdatasync, int, (int fd), (fd))                                                                        \
  CALL(linkat, int, (int oldFolder, const char* oldName, int newFolder, const char* newName, int flags),      \
       (oldFolder, oldName, newFolder, newName, flags))                                                       \
  CALL(renameat, int, (int oldFolder, const char* oldName, int newFolder, const char* newName),               \
       (oldFolder, oldName, newFolder, newName))                                                              \
  CALL(unlinkat, int, (int folder, const char* name, int flags), (folder, name, flags))                       \
  CALL(read, ssize_t, (int fd, void* buffer, size_t size), (fd, buffer, size))                                \
  CALL(fchmod, int, (int fd, mode_t mode), (fd, mode))                                                        \
  CALL(fchown, int, (int fd, uid_t owner, gid_t group), (fd, owner, group))                                   \
  CALL(sync_file_range, int, (int fd, off64_t offset, off64_t count, unsigned int flags), (fd, offset, count, flags)) \
  CALL(close, int, (int fd), (fd))                                                                            \
  CALL(fsetxattr, int, (int fd, const char* name, const void* value, size_t size, int flags),                 \
       (fd, name, value, size, flags))

// fcntl's third argument, when it takes one, is an int or a pointer: either fits a long.
#define ZELK_HAND_WRITTEN_CALLS(CALL) CALL(fcntl, int, (int fd, int command, unsigned long argument), (fd, command, argument))

namespace zelk::testing {

// Each call as the kernel makes it, past any hook.
namespace real {
#define ZELK_REAL_CALL(name, result, parameters, arguments) result name parameters;
ZELK_INTERPOSED_CALLS(ZELK_REAL_CALL)
ZELK_HAND_WRITTEN_CALLS(ZELK_REAL_CALL)
#undef ZELK_REAL_CALL
}  // namespace real

// A hook for each call; an empty one leaves the call alone.
struct CallHooks {
#define ZELK_CALL_HOOK(name, result, parameters, arguments) std::function<result parameters> name;
  ZELK_INTERPOSED_CALLS(ZELK_CALL_HOOK)
  ZELK_HAND_WRITTEN_CALLS(ZELK_CALL_HOOK)
#undef ZELK_CALL_HOOK
};

// While it lives, the hooks given stand in for their calls; the others stay as they were.
// Guards end in the reverse order of their making, as scopes do.
class ArmedCalls {
 public:
  explicit ArmedCalls(const CallHooks& hooks);
  ~ArmedCalls();
  ArmedCalls(const ArmedCalls&) = delete;
  ArmedCalls& operator=(const ArmedCalls&) = delete;

 private:
  CallHooks armed_;
  const CallHooks* before_;
};

// A hook that fails every call with error, for any call that says so with -1 and errno.
inline auto FailingWith(int error) {
  return [error](auto...) {
    errno = error;
    return -1;
  };
}

// Hooks that do action once, right after a read of the file at path, as it is now, has
// returned bytes: the moment a run has begun to read its input. Once only, marked before
// action runs, so that reads action itself makes, in this process or a child, are no moment.
inline CallHooks AtFirstReadOf(const std::string& path, std::function<void()> action) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return {};
  auto done = std::make_shared<bool>(false);
  CallHooks hooks;
  hooks.read = [device = file.st_dev, inode = file.st_ino, done, action](int fd, void* buffer, size_t size) {
    const ssize_t got = real::read(fd, buffer, size);
    struct stat info {};
    if (got > 0 && !*done && ::fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode) {
      *done = true;
      action();
    }
    return got;
  };
  return hooks;
}

// Hooks that refuse a read lease with error, as for another owner's file (EACCES) or on a
// file system that takes none (EINVAL); 0 leaves it to the kernel.
inline CallHooks LeaseRefused(int error) {
  CallHooks hooks;
  if (error == 0) return hooks;
  hooks.fcntl = [error](int fd, int command, unsigned long argument) {
    if (command != F_SETLEASE || argument == F_UNLCK) return real::fcntl(fd, command, argument);
    errno = error;
    return -1;
  };
  return hooks;
}

}  // namespace zelk::testing
