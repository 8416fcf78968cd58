// What tells, on Linux, that another program changed the run's input: a read lease, and
// where none can be had, the file's version down to its status change time.
#include "engine/file_access.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

#include "engine/posix/descriptor.h"
#include "engine/posix/interrupt_cleanup.h"
#include "engine/run_failure.h"

namespace zelk {
namespace {

// The one input leased at a time, for the signal handler.
volatile std::sig_atomic_t leasedFd = -1;
volatile std::sig_atomic_t leaseBroken = 0;

// In the signal handler. The kernel alone sends SIGIO with POLL_MSG, for a lease it breaks
// (another process cannot queue a signal with that code); only the input is ever leased,
// so one for a descriptor no longer leased is a late one, and taken too. The lease is given
// up at once: the program that opens the input for writing waits until then, for up to
// /proc/sys/fs/lease-break-time (45 s) otherwise.
bool TakeLeaseBreak(const siginfo_t& info) {
  if (info.si_code != POLL_MSG) return false;
  if (leasedFd >= 0 && info.si_fd == leasedFd) {
    const int saved = errno;
    ::fcntl(leasedFd, F_SETLEASE, F_UNLCK);
    leaseBroken = 1;
    errno = saved;
  }
  return true;
}

}  // namespace

std::error_code InputFile::OpenGuarded(const std::string& path) {
  if (auto error = Open(path)) return error;
  if (leasedFd >= 0) return {};  // one run at a time: never two leases
  // The break comes as SIGIO with the descriptor, so that it is told from an interruption.
  if (posix::TakeNotices(SIGIO, TakeLeaseBreak) || ::fcntl(handle_, F_SETSIG, SIGIO) != 0) return {};
  leaseBroken = 0;
  leasedFd = handle_;
  if (::fcntl(handle_, F_SETLEASE, F_RDLCK) == 0) {
    guarded_ = true;
    return {};
  }
  const int error = errno;
  leasedFd = -1;
  // Refused only while a process holds the file open for writing (or mapped so): a database
  // or a disk image being written would come out half old, half new.
  if (error == EAGAIN) {
    Close();
    return Refusal::InputInUse;
  }
  // No lease here (another owner's file, a file system that takes none): the version's
  // status change time tells instead.
  return {};
}

bool InputFile::WriterCame() const {
  // The flag, and the lease itself, so that a break whose signal never came counts too.
  return guarded_ && (leaseBroken != 0 || ::fcntl(handle_, F_GETLEASE) != F_RDLCK);
}

void InputFile::EndGuard() {
  if (!guarded_) return;
  guarded_ = false;
  // Given up here, not at the close: a child process may share the descriptor.
  ::fcntl(handle_, F_SETLEASE, F_UNLCK);
  leasedFd = -1;
}

// To the nanosecond, through st_mtim and st_ctim: POSIX names them since 2008, but not every
// system does (macOS has st_mtimespec). Under a lease the status change time is left out: it
// also moves when the file only gets another name or link, or is replaced under its name,
// which leaves the bytes being read as they are, and the lease already tells of any writer.
std::error_code InputFile::Version(FileVersion& version) const {
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return posix::LastError();
  auto nanoseconds = [](const timespec& time) { return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; };
  version = {static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim),
             guarded_ ? 0 : nanoseconds(info.st_ctim)};
  return {};
}

}  // namespace zelk
