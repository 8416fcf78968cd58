#pragma once

// POSIX only: the entries that InstallInterruptCleanup's signal handler removes. A step
// that makes what an entry names registers it under InterruptionsHeld.

#include <signal.h>
#include <system_error>

namespace zelk::posix {

// Until Forget, an interruption removes name inside the open folder folderFd (an empty
// folder when isFolder). The name is copied; token receives what Forget takes. Fails, arming
// nothing, when the table is full (no_buffer_space) or the name longer than any folder takes
// (filename_too_long): the caller must then leave nothing of that name behind.
std::error_code RemoveOnInterrupt(int folderFd, const char* name, bool isFolder, int& token);
// The entry needs no removal any more (done, or put in place). Ignores -1.
void Forget(int token);

// A signal that also brings notices about open files (Linux tells of a broken lease by
// SIGIO): the clean-up's handler, installed on it now if it is not yet, offers each one to
// taker first, from the handler. What taker takes (returns true for) does not end the
// program; any other delivery of that signal is an interruption as the others are, or is
// ignored if the program was started to ignore it. One such signal in a program.
using NoticeTaker = bool (*)(const siginfo_t& info);
std::error_code TakeNotices(int signal, NoticeTaker taker);

}  // namespace zelk::posix
