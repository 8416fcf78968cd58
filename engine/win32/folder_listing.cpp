#include "engine/win32/folder_listing.h"

#include <winternl.h>

#include <cstdint>
#include <vector>

#include "engine/win32/handles.h"

namespace zelk::win32 {
namespace {

// Only the entries of that name, in every case a case-blind folder matches: what
// FindFirstFileW does, but through a handle of our own.
// (Not in mingw's headers.)
using QueryDirectory = NTSTATUS(NTAPI*)(HANDLE, HANDLE, void*, void*, IO_STATUS_BLOCK*, void*, ULONG,
                                        FILE_INFORMATION_CLASS, BOOLEAN, UNICODE_STRING*, BOOLEAN);
constexpr NTSTATUS kNoMoreFiles = static_cast<NTSTATUS>(0x80000006), kNoSuchFile = static_cast<NTSTATUS>(0xC000000F);

std::error_code Missing() { return std::make_error_code(std::errc::no_such_file_or_directory); }

}  // namespace

std::error_code ListedAttributes(const std::wstring& path, HANDLE handle, DWORD& attributes) {
  static const auto query = reinterpret_cast<QueryDirectory>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryDirectoryFile")));
  if (query == nullptr) return std::make_error_code(std::errc::function_not_supported);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastError();
  const std::int64_t index =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
  const std::size_t nameStart = path.find_last_of(L'\\') + 1;
  if (nameStart == 0 || nameStart == path.size()) return BadPath();
  std::wstring name = path.substr(nameStart);
  // Its separator kept: a drive's root is a folder only so.
  HANDLE folder = CreateFileW(path.substr(0, nameStart).c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return LastError();
  const auto bytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  UNICODE_STRING mask{bytes, bytes, name.data()};
  // Some entries a call: a name has at most 255 units.
  std::vector<std::uint64_t> buffer(1024);
  std::error_code found = Missing();
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = query(folder, nullptr, nullptr, nullptr, &io, buffer.data(),
                              static_cast<ULONG>(buffer.size() * sizeof buffer[0]), FileIdBothDirectoryInformation, FALSE,
                              &mask, restart);
    if (status == kNoMoreFiles || status == kNoSuchFile) break;
    if (status < 0) {
      SetLastError(RtlNtStatusToDosError(status));
      found = LastError();
      break;
    }
    for (auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data());;
         entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const char*>(entry) + entry->NextEntryOffset)) {
      // Every entry of that name that is the file counts: under wine one spelling may be a
      // link to the file another spelling names plainly.
      if (entry->FileId.QuadPart == index) {
        attributes = (found ? 0 : attributes) | entry->FileAttributes;  // found holds an error until then
        found = {};
      }
      if (entry->NextEntryOffset == 0) break;
    }
  }
  CloseHandle(folder);
  return found;
}

}  // namespace zelk::win32
