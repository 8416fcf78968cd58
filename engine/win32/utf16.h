#pragma once

// Windows only: text is UTF-8 inside the program and UTF-16 at the system calls. Every
// Windows file converts here.

#include <optional>
#include <string>
#include <string_view>

namespace zelk::win32 {

// None when text is not valid UTF-8 (or not valid UTF-16 the other way), so that a path
// is never turned into the name of another file.
std::optional<std::wstring> WideFromUtf8(std::string_view text);
std::optional<std::string> Utf8FromWide(std::wstring_view text);

// For the windows' texts: empty where the text cannot be converted.
inline std::wstring Widen(std::string_view utf8) { return WideFromUtf8(utf8).value_or(std::wstring()); }
inline std::string Narrow(std::wstring_view wide) { return Utf8FromWide(wide).value_or(std::string()); }

}  // namespace zelk::win32
