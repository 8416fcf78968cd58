#pragma once

// A forked child process that a test can talk to one byte at a time, to stop it at a chosen
// point of a run, look around, and then signal it or let it go on. POSIX only.

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/transform.h"

namespace zelk::testing {

class ChildProcess {
 public:
  // Runs body in a new process; its result is the child's exit status.
  explicit ChildProcess(const std::function<int()>& body) {
    if (::pipe(up_) != 0 || ::pipe(down_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up_[0]);
      ::close(down_[1]);
      current_ = this;
      ::_exit(body());
    }
    ::close(up_[1]);
    ::close(down_[0]);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (pid_ > 0) {
      ::close(up_[0]);
      ::close(down_[1]);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Parent side: the next byte the child tells, or 0 after timeoutMs or when it has ended.
  char Heard(int timeoutMs = 20000) {
    pollfd wait{up_[0], POLLIN, 0};
    char byte = 0;
    if (::poll(&wait, 1, timeoutMs) == 1 && ::read(up_[0], &byte, 1) == 1) return byte;
    return 0;
  }
  void Say(char byte) { [[maybe_unused]] auto ignored = ::write(down_[1], &byte, 1); }
  void Signal(int signal) { ::kill(pid_, signal); }
  // The child's wait status.
  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    reaped_ = true;
    return status;
  }

  // Child side, also from a signal handler: tell the parent, wait for its answer.
  static void Tell(char byte) { [[maybe_unused]] auto ignored = ::write(current_->up_[1], &byte, 1); }
  static char Await() {
    char byte = 0;
    return ::read(current_->down_[0], &byte, 1) == 1 ? byte : 0;
  }

 private:
  pid_t pid_ = -1;
  int up_[2] = {-1, -1};
  int down_[2] = {-1, -1};
  bool reaped_ = false;
  static inline ChildProcess* current_ = nullptr;
};

// Child side: becomes user for good, in group and no other, as root can; false when it could
// not.
inline bool BecomeUser(uid_t user, gid_t group) {
  return ::setgroups(1, &group) == 0 && ::setresgid(group, group, group) == 0 && ::setresuid(user, user, user) == 0;
}

// Child side: from here on, the first write past a few blocks of the run's output stops the
// child there (SIGXFSZ), which tells the parent 'w' and waits for a signal. With
// signalStops false the size limit alone is set, so that the kernel's own SIGXFSZ acts.
inline void StopAtTheRunsThirdBlock(bool signalStops = true) {
  constexpr rlim_t kStopAfter = 2 * kTransformBlockSize + 4096;
  if (signalStops) std::signal(SIGXFSZ, [](int) {
      ChildProcess::Tell('w');
      for (;;) ::pause();
    });
  rlimit limit{kStopAfter, kStopAfter};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace zelk::testing
