#pragma once

// POSIX only: the entries that InstallInterruptCleanup's signal handler removes.

namespace zelk::posix {

// Until Forget, an interruption removes name inside the open folder folderFd (an empty
// folder when isFolder). The name is copied. Gives a token for Forget, or -1 when full.
int RemoveOnInterrupt(int folderFd, const char* name, bool isFolder);
// The entry needs no removal any more (done, or put in place). Ignores -1.
void Forget(int token);

}  // namespace zelk::posix
