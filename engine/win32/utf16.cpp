/*
 * Converts strictly between UTF-8 and UTF-16 in two passes: a first call without a buffer
 * validates and measures, a second fills a string of exactly that size.
 */
#include "engine/win32/utf16.h"

#include <windows.h>

namespace zelk::win32 {

std::optional<std::wstring> WideFromUtf8(std::string_view text) {
  // The system call fails on a zero length, so empty text is answered here and stays distinct from
  // none.
  if (text.empty()) return std::wstring();
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::nullopt;
  // The length was passed explicitly, so size counts no terminator: the bytes C3 A9 give 1.
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::optional<std::string> Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

}  // namespace zelk::win32
