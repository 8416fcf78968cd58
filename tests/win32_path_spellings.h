#pragma once

// Paths as Windows spells them for the file tests: UTF-16, the 8.3 short name, other
// cases and separators, and what the file system says is there.
#include <windows.h>

#include <cctype>
#include <string>

#include "engine/win32/path.h"
#include "engine/win32/utf16.h"

namespace zelk::testing {

using win32::Utf8FromWide;
using win32::WideFromUtf8;
using win32::Win32Path;

inline std::wstring Wide(const std::string& utf8) { return WideFromUtf8(utf8).value(); }
inline std::string Utf8(const std::wstring& wide) { return Utf8FromWide(wide).value(); }

inline std::string ShortName(const std::string& path) {
  wchar_t buffer[MAX_PATH];
  DWORD size = GetShortPathNameW(Wide(path).c_str(), buffer, MAX_PATH);
  return size == 0 || size >= MAX_PATH ? std::string() : Utf8(std::wstring(buffer, size));
}

inline std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

inline std::string ForwardSlashes(std::string text) {
  for (char& c : text) if (c == '\\') c = '/';
  return text;
}

inline DWORD Attributes(const std::string& path) { return GetFileAttributesW(Win32Path(path).value().c_str()); }

}  // namespace zelk::testing
