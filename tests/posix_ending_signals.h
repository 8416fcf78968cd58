#pragma once

// Linux: the signals whose default action ends a program, but those a fault of the program
// itself raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT), each of which
// an interrupted run must clean up after; and their names for the tests'.

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace zelk::testing {

inline std::vector<int> EndingSignals() {
  return {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM,  SIGVTALRM, SIGPROF,
          SIGXCPU, SIGXFSZ, SIGPIPE, SIGPWR,  SIGIO,   SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
}

// "TERM", "RTMIN_1": letters, digits and underscores, as test names take.
inline std::string SignalName(int signal) {
  if (signal == SIGRTMIN) return "RTMIN";
  if (signal == SIGRTMAX) return "RTMAX";
  if (signal > SIGRTMIN && signal < SIGRTMAX) return std::string("RTMIN_").append(std::to_string(signal - SIGRTMIN));
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? name : std::to_string(signal);
}

}  // namespace zelk::testing
