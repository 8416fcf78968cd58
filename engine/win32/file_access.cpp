#include "engine/file_access.h"

#include <windows.h>

#include <algorithm>

#include "engine/native_io.h"
#include "engine/run_failure.h"
#include "engine/win32/handles.h"
#include "engine/win32/path.h"

namespace zelk {

using namespace win32;

namespace {

// OPEN_EXISTING: a path that names nothing is not created.
std::error_code OpenForReading(const std::string& path, DWORD sharing, HANDLE& opened) {
  std::optional<std::wstring> native = Win32Path(path);
  if (!native) return BadPath();
  HANDLE handle = CreateFileW(native->c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  if (auto error = CheckRegularFile(handle)) {
    CloseOne(handle);
    return error;
  }
  opened = handle;
  return {};
}

}  // namespace

std::error_code InputFile::Close() {
  EndGuard();
  HANDLE handle = AsHandle(handle_);
  handle_ = InvalidHandle();
  return CloseOne(handle);
}

std::error_code InputFile::Open(const std::string& path) {
  Close();
  // Others may keep reading and writing a key: only its first bytes are read, at once. A
  // staged key copy deletes itself on close: it can be opened only by sharing that right.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (auto error = OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, handle)) return error;
  handle_ = handle;
  return {};
}

std::error_code InputFile::OpenGuarded(const std::string& path) {
  Close();
  // Shared with readers only: no other program may open the file for writing until Close,
  // and one that has it open so already makes this fail with a sharing violation.
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (auto error = OpenForReading(path, FILE_SHARE_READ, handle)) {
    if (error == std::errc::device_or_resource_busy) return Refusal::InputInUse;  // a sharing violation
    return error;
  }
  handle_ = handle;
  guarded_ = true;
  return {};
}

// Kept out by the sharing.
bool InputFile::WriterCame() const { return false; }

void InputFile::EndGuard() { guarded_ = false; }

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
  // No status change time: a guarded input has no other writer, and a program holding only
  // the right to change attributes (a backup clearing the archive bit) would move it.
  version = {(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
             static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                       info.ftLastWriteTime.dwLowDateTime),
             0};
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
