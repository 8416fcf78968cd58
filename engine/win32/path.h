#pragma once

// Windows only: UTF-8 inside, UTF-16 at the system calls.

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelk {

// None when text is not valid UTF-8 (or not valid UTF-16 the other way).
std::optional<std::wstring> WideFromUtf8(std::string_view text);
std::optional<std::string> Utf8FromWide(std::wstring_view text);

// The form of a UTF-8 path to give the wide file API: absolute, with "." and ".."
// resolved, and with the \\?\ prefix so that paths beyond 260 characters work.
// Device names (CON, NUL, COM1...) come out in the \\.\ device namespace, never as a
// file of that name. None for an empty or undecodable path.
std::optional<std::wstring> Win32Path(const std::string& path);

// GetLastError() as an error code that compares equal to the portable std::errc values
// the engine tests for (a missing file, a full disk...), whatever the C++ library maps.
std::error_code LastWin32Error();

}  // namespace zelk
