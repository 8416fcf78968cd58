#include "engine/interrupt_cleanup.h"
#include "engine/posix/interrupt_cleanup.h"

#include <atomic>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zelk {

// What an interruption removes. Written only by the one thread, read by the signal handler:
// an entry is filled in before it is armed and disarmed before it is reused.
namespace posix {
namespace {

// The signals InstallInterruptCleanup catches.
constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

struct Removal {
  volatile std::sig_atomic_t armed = 0;
  int folderFd = -1;
  int flags = 0;
  char name[NAME_MAX + 1] = {};
};
// Fixed, as the handler may not allocate: as many entries as a command holds at most at once,
// the staging folder and the output's hidden name. (The staged key copy needs none: it has no
// name, or loses it before an interruption is let through.) A step that finds no free entry
// fails, so a leak shows as a failed run, never as a file left behind.
Removal removals[2];

}  // namespace

std::error_code RemoveOnInterrupt(int folderFd, const char* name, bool isFolder, int& token) {
  token = -1;
  if (std::strlen(name) > NAME_MAX) return std::make_error_code(std::errc::filename_too_long);
  for (int slot = 0; slot < static_cast<int>(std::size(removals)); ++slot) {
    Removal& removal = removals[slot];
    if (removal.armed) continue;
    removal.folderFd = folderFd;
    removal.flags = isFolder ? AT_REMOVEDIR : 0;
    std::strcpy(removal.name, name);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    removal.armed = 1;
    token = slot;
    return {};
  }
  return std::make_error_code(std::errc::no_buffer_space);
}

void Forget(int token) {
  if (token >= 0 && token < static_cast<int>(std::size(removals))) removals[token].armed = 0;
}

}  // namespace posix

namespace {

// Only async-signal-safe calls here. Newest first: a staged copy goes before its folder.
void RemoveUnfinishedFiles(int signal) {
  int saved = errno;
  for (int token = static_cast<int>(std::size(posix::removals)) - 1; token >= 0; --token) {
    posix::Removal& removal = posix::removals[token];
    if (removal.armed) ::unlinkat(removal.folderFd, removal.name, removal.flags);
  }
  errno = saved;
  // The handler was reset to the default, so this ends the program once the handler returns.
  ::raise(signal);
}

// One thread only: a count lets holds nest, the outermost one giving the mask back.
int holds = 0;
sigset_t maskBeforeHolds;

}  // namespace

InterruptionsHeld::InterruptionsHeld() {
  if (holds++ > 0) return;
  sigset_t interruptions;
  sigemptyset(&interruptions);
  for (int signal : posix::kInterruptions) sigaddset(&interruptions, signal);
  ::pthread_sigmask(SIG_BLOCK, &interruptions, &maskBeforeHolds);
}

InterruptionsHeld::~InterruptionsHeld() {
  if (--holds == 0) ::pthread_sigmask(SIG_SETMASK, &maskBeforeHolds, nullptr);
}

void InstallInterruptCleanup() {
  for (int signal : posix::kInterruptions) {
    struct sigaction current {};
    // A signal the program was started to ignore (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveUnfinishedFiles;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace zelk
