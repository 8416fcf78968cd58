#pragma once

// Windows only: a file as the folder that holds it lists it. Wine follows a Unix link
// whatever flags a program opens it with, so that the handle shows what the link leads to;
// only the folder's listing shows the link (a reparse point), and only there does a name
// that was given to another file since the opening show up.

#include <windows.h>

#include <string>
#include <system_error>

namespace zelk::win32 {

// The attributes of the entries under path's name (a \\?\ path), in any case, that are the
// file of handle, all of them together (a link among them shows as a reparse point):
// no_such_file_or_directory when no entry of that name is that file. Listed through a handle that shares every right, as the folder may be one
// another handle holds unshared (the staging folder).
std::error_code ListedAttributes(const std::wstring& path, HANDLE handle, DWORD& attributes);

}  // namespace zelk::win32
