#pragma once

// Windows only: the entries that InstallInterruptCleanup's console handler removes.
// Implemented in win32_file_access.cpp. (An unfinished output needs no entry: it is marked
// for deletion from its creation, so Windows removes it however the program ends.)

#include <string>

namespace zelk::win32 {

// Until Forget, an interruption removes the file at path (a \\?\ path), or, given a folder
// handle opened with DELETE access, that empty folder. Gives a token for Forget, or -1.
int RemoveOnInterrupt(const std::wstring& path);
int RemoveFolderOnInterrupt(void* folder);
// The entry needs no removal any more. Ignores -1.
void Forget(int token);

}  // namespace zelk::win32
