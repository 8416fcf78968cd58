#pragma once

// Windows: the staging folder as one handle, made for the user alone or opened as it is, and
// what must hold of it before anything goes in.

#include <windows.h>

#include <string>
#include <system_error>

namespace zelk::win32 {

// Makes the folder at native (a \\?\ path) for the user alone and opens it, in one step, so
// that made says truly whether the folder held is this command's; or opens the folder there,
// never through a link. Held without sharing the right to delete, so that no Windows program
// can remove, rename or replace it meanwhile, and a second instance fails with
// device_or_resource_busy.
std::error_code MakeOrOpenFolder(const std::wstring& native, HANDLE& handle, bool& made);

// The folder held must be a folder of the user's that lets no one else in, and the one the
// path names as itself: a link (too_many_symbolic_link_levels) is never used, nor a folder
// another account owns or others may enter (permission_denied), whose access list is left as
// it is.
std::error_code CheckFolderItself(const std::wstring& native, HANDLE handle);

}  // namespace zelk::win32
