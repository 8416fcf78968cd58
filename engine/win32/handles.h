#pragma once

// What the Win32 file layer's files share: error codes, handles, and what a path names.

#include <windows.h>

#include <string>
#include <system_error>

#include "engine/file_access.h"
#include "engine/win32/path.h"

namespace zelk::win32 {

inline std::error_code LastError() { return LastWin32Error(); }
inline std::error_code BadPath() { return std::make_error_code(std::errc::invalid_argument); }

inline HANDLE AsHandle(NativeHandle handle) { return handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle); }

inline std::error_code CloseOne(HANDLE& handle) {
  if (handle == INVALID_HANDLE_VALUE) return {};
  HANDLE closing = handle;
  handle = INVALID_HANDLE_VALUE;
  return CloseHandle(closing) ? std::error_code{} : LastError();
}

inline FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A file on a disk, not a folder, a console, a printer port or a pipe. Names alone do
// not tell (CON.txt, a pipe under \\.\pipe\), so the opened handle is asked.
inline std::error_code CheckRegularFile(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return BadPath();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastError();
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return BadPath();
  return {};
}

// Opens for no access at all, which also works on folders, to ask what a path names.
inline HANDLE OpenForQuery(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

inline bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace zelk::win32
