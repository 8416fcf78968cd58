#pragma once

// Windows only: the entries that InstallInterruptCleanup's console handler removes,
// implemented in engine/win32/interrupt_cleanup.cpp. (An unfinished output needs no entry:
// it is marked for deletion from its creation, so Windows removes it however the program ends.)
// A step that makes what an entry names registers it under InterruptionsHeld.

#include <system_error>

namespace zelk::win32 {

// Until Forget, an interruption removes the empty folder of a handle opened with DELETE
// access: through that handle, never by a name that may lead elsewhere by then. token
// receives what Forget takes. Fails, arming nothing, when the table is full
// (no_buffer_space): the caller must then leave nothing behind that the entry was to remove.
std::error_code RemoveFolderOnInterrupt(void* folder, int& token);
// Until CloseAndForget, an interruption closes file, a handle opened to delete its file on
// close, before it removes any folder: the file is gone by then. The table owns the handle:
// CloseAndForget closes it, unless an interruption already has, and frees the entry.
std::error_code CloseOnInterrupt(void* file, int& token);
void CloseAndForget(int token);
// The entry needs no removal any more. Ignores -1.
void Forget(int token);

}  // namespace zelk::win32
