#pragma once

// Windows: who owns a file or folder of the staging folder, and who else it lets in.

#include <windows.h>

namespace zelk::win32 {

// Owned by the user's own account, or by the default owner of what the process creates (the
// Administrators group for an elevated process). handle needs READ_CONTROL.
bool IsOwnedByUser(HANDLE handle);
// Whether an access list entry grants anything to an account other than the user's own, the
// system's or the administrators', as the system reports it (under wine, out of the Unix owner's and others' bits).
// handle needs READ_CONTROL.
bool LetsOthersIn(HANDLE handle);

}  // namespace zelk::win32
