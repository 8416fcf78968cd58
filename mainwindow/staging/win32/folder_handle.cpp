#include "mainwindow/staging/win32/folder_handle.h"

#include <winternl.h>

#include <cstdint>
#include <vector>

#include "engine/win32/access_list.h"
#include "engine/win32/handles.h"
#include "mainwindow/staging/win32/folder_security.h"

namespace zelk::win32 {
namespace {

constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | READ_CONTROL | DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

std::error_code Refused() { return std::make_error_code(std::errc::permission_denied); }
std::error_code ALink() { return std::make_error_code(std::errc::too_many_symbolic_link_levels); }

std::error_code FromStatus(NTSTATUS status) {
  SetLastError(RtlNtStatusToDosError(status));
  return LastError();
}

// Whether the entry for the folder's name in its parent's listing is the folder held and no
// link. Wine follows a Unix link to a folder whatever the flags, so that the handle shows a
// plain folder: only the listing tells it (as a reparse point), and only there does a name
// swapped since the opening show as another file.
std::error_code CheckListedAsItself(const std::wstring& native, HANDLE held) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(held, &info)) return LastError();
  const std::int64_t index = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                                                       info.nFileIndexLow);
  const std::size_t separator = native.find_last_of(L'\\');
  if (separator == std::wstring::npos) return BadPath();
  const std::wstring name = native.substr(separator + 1);
  std::wstring parent = native.substr(0, separator);
  if (parent.back() == L':') parent += L'\\';  // a drive's root
  HANDLE listing = CreateFileW(parent.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (listing == INVALID_HANDLE_VALUE) return LastError();
  // 64 KiB a call, some hundreds of names: every entry of a large folder is read, a call
  // going on where the last one stopped.
  std::vector<std::uint64_t> buffer(8192);
  std::error_code found = ALink();
  for (auto kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(listing, kind, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof buffer[0]))) {
      if (GetLastError() != ERROR_NO_MORE_FILES) found = LastError();
      break;
    }
    for (auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data());;
         entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(reinterpret_cast<const char*>(entry) + entry->NextEntryOffset)) {
      // Names are one name to Windows whatever their case; wine may hold both spellings.
      const bool named = CompareStringOrdinal(entry->FileName, static_cast<int>(entry->FileNameLength / sizeof(wchar_t)),
                                              name.data(), static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
      if (named && entry->FileId.QuadPart == index) {
        const bool plain = (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           !(entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (!plain) {
          CloseHandle(listing);
          return ALink();
        }
        found = {};
      }
      if (entry->NextEntryOffset == 0) break;
    }
  }
  CloseHandle(listing);
  return found;
}

}  // namespace

std::error_code MakeOrOpenFolder(const std::wstring& native, HANDLE& handle, bool& made) {
  made = false;
  PrivateSecurity security(PrivateSecurity::kFolder);
  if (security.Get() == nullptr) return Refused();
  std::wstring ntPath = LR"(\??\)" + native.substr(4);  // from \\?\ to the same path as the system names it
  UNICODE_STRING name{static_cast<USHORT>(ntPath.size() * sizeof(wchar_t)),
                      static_cast<USHORT>(ntPath.size() * sizeof(wchar_t)), ntPath.data()};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, security.Get()->lpSecurityDescriptor);
  IO_STATUS_BLOCK io{};
  HANDLE opened = INVALID_HANDLE_VALUE;
  const NTSTATUS status =
      NtCreateFile(&opened, kFolderAccess, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
                   FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status >= 0) {
    handle = opened;
    made = true;
    return {};
  }
  if (status != kNameCollision) return FromStatus(status);
  // The link itself, not where it leads: a junction or link is never used. Another instance
  // holding it makes this a sharing violation: busy.
  handle = CreateFileW(native.c_str(), kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return handle == INVALID_HANDLE_VALUE ? LastError() : std::error_code{};
}

std::error_code CheckFolderItself(const std::wstring& native, HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return ALink();
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return Refused();
  if (auto error = CheckListedAsItself(native, handle)) return error;
  if (!IsOwnedByUser(handle)) return Refused();
  // As the system gives it, also for a folder just made. An earlier folder is refused, not
  // changed: its list may be the user's choice, or that of another folder reached through it.
  if (LetsOthersIn(handle)) return Refused();
  return {};
}

}  // namespace zelk::win32
