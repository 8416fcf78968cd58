#pragma once

// Windows only: a UTF-8 path as the wide file API takes it, and its errors.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelk::win32 {

// The form of a UTF-8 path to give the wide file API: absolute, with "." and ".."
// resolved, and with the \\?\ prefix so that paths beyond 260 characters work.
// Device names (CON, NUL, COM1...) come out in the \\.\ device namespace, never as a
// file of that name. The last name is kept exactly, also when it ends in a dot or a space,
// which Windows would otherwise drop and so name another file. None for an empty or
// undecodable path, and for one with a folder name ending so.
std::optional<std::wstring> Win32Path(const std::string& path);

// GetLastError() as an error code that compares equal to the portable std::errc values
// the engine tests for (a missing file, a full disk...), whatever the C++ library maps.
std::error_code LastWin32Error();

}  // namespace zelk::win32
