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

// Every signal whose default action ends the program, the real-time ones too (ForEachEnding),
// but those that report a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS, SIGABRT): after one of those the table may be as damaged as the rest of
// memory, and removing what it names could remove another file.
constexpr int kEndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE,
#ifdef SIGPOLL
    SIGPOLL,  // SIGIO on Linux; on the systems without SIGPOLL, SIGIO is ignored by default
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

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

template <typename Each>
void ForEachEnding(Each each) {
  for (int signal : posix::kEndingSignals) each(signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);  // not constants
#endif
}

// The one signal that may also bring notices (posix::TakeNotices), and who takes them.
std::atomic<posix::NoticeTaker> noticeTaker{nullptr};
static_assert(std::atomic<posix::NoticeTaker>::is_always_lock_free, "read by the signal handler");
volatile std::sig_atomic_t noticeSignal = 0;
volatile std::sig_atomic_t noticeSignalIgnored = 0;  // the program was started to ignore it

// Only async-signal-safe calls here. Newest first: a staged copy goes before its folder.
void RemoveUnfinishedFiles() {
  for (int token = static_cast<int>(std::size(posix::removals)) - 1; token >= 0; --token) {
    posix::Removal& removal = posix::removals[token];
    if (removal.armed) ::unlinkat(removal.folderFd, removal.name, removal.flags);
  }
}

// Stays installed (no SA_RESETHAND), as notices come again; an ending signal puts the
// default action back itself.
void OnSignal(int signal, siginfo_t* info, void* /*context*/) {
  const int saved = errno;
  if (signal == noticeSignal) {
    posix::NoticeTaker taker = noticeTaker.load();
    if ((taker != nullptr && info != nullptr && taker(*info)) || noticeSignalIgnored) {
      errno = saved;
      return;
    }
  }
  RemoveUnfinishedFiles();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  errno = saved;
  // Blocked while the handler runs, so this ends the program once the handler returns, with
  // the signal's own outcome (a core dump for SIGQUIT where enabled).
  ::raise(signal);
}

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == OnSignal;
}

void Install(int signal) {
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  sigfillset(&action.sa_mask);
  // A notice taken must not make the call it came in fail with EINTR.
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

// One thread only: a count lets holds nest, the outermost one giving the mask back.
int holds = 0;
sigset_t maskBeforeHolds;

}  // namespace

namespace posix {

std::error_code TakeNotices(int signal, NoticeTaker taker) {
  if (noticeSignal != 0 && noticeSignal != signal) return std::make_error_code(std::errc::invalid_argument);
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0) return {errno, std::generic_category()};
  noticeTaker.store(taker);
  if (IsOurs(current)) {
    noticeSignal = signal;
    return {};
  }
  noticeSignalIgnored = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
  noticeSignal = signal;
  Install(signal);
  return {};
}

}  // namespace posix

InterruptionsHeld::InterruptionsHeld() {
  if (holds++ > 0) return;
  sigset_t interruptions;
  sigemptyset(&interruptions);
  ForEachEnding([&](int signal) { sigaddset(&interruptions, signal); });
  ::pthread_sigmask(SIG_BLOCK, &interruptions, &maskBeforeHolds);
}

InterruptionsHeld::~InterruptionsHeld() {
  if (--holds == 0) ::pthread_sigmask(SIG_SETMASK, &maskBeforeHolds, nullptr);
}

void InstallInterruptCleanup() {
  ForEachEnding([](int signal) {
    struct sigaction current {};
    // A signal the program was started to ignore (nohup) stays ignored, and one that
    // something else already handles (a profiler's SIGPROF) stays its own.
    if (::sigaction(signal, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
    Install(signal);
  });
}

}  // namespace zelk
