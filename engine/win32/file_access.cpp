#include "engine/file_access.h"

#include <windows.h>

#include <algorithm>

#include "engine/native_io.h"
#include "engine/win32/handles.h"
#include "engine/win32/path.h"

namespace zelk {

using namespace win32;

std::error_code InputFile::Close() {
  HANDLE handle = AsHandle(handle_);
  handle_ = InvalidHandle();
  return CloseOne(handle);
}

std::error_code InputFile::Open(const std::string& path) {
  Close();
  std::optional<std::wstring> native = Win32Path(path);
  if (!native) return BadPath();
  // OPEN_EXISTING: a path that names nothing is not created. Others may keep reading,
  // writing and removing the file, as on Linux; the run only reads it. (A staged key copy
  // deletes itself on close: it can be opened only by sharing that right.)
  HANDLE handle = CreateFileW(native->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  if (auto error = CheckRegularFile(handle)) {
    CloseOne(handle);
    return error;
  }
  handle_ = handle;
  return {};
}

// At most 1 GiB a call: the counts are 32-bit.
constexpr std::size_t kMostPerCall = 1u << 30;

std::error_code ReadOnce(NativeHandle from, std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  DWORD got = 0;
  if (!ReadFile(AsHandle(from), buffer, static_cast<DWORD>(std::min(size, kMostPerCall)), &got, nullptr))
    return LastError();
  count = got;
  return {};
}

std::error_code WriteOnce(NativeHandle to, const std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  DWORD put = 0;
  if (!WriteFile(AsHandle(to), buffer, static_cast<DWORD>(std::min(size, kMostPerCall)), &put, nullptr))
    return LastError();
  count = put;
  return {};
}

std::error_code InputFile::Identity(FileIdentity& identity) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(AsHandle(handle_), &info)) return LastError();
  identity = IdentityFrom(info);
  return {};
}

std::error_code InputFile::Version(FileVersion& version) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(AsHandle(handle_), &info)) return LastError();
  version = {(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
             static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                       info.ftLastWriteTime.dwLowDateTime)};
  return {};
}

std::error_code IdentityOf(const std::string& path, FileIdentity& identity) {
  std::optional<std::wstring> native = Win32Path(path);
  if (!native) return BadPath();
  HANDLE handle = OpenForQuery(*native);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  std::error_code error;
  if (!GetFileInformationByHandle(handle, &info)) error = LastError();
  else identity = IdentityFrom(info);
  CloseOne(handle);
  return error;
}

}  // namespace zelk
