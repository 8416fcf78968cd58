#include "mainwindow/staging/win32/folder_handle.h"

#include <winternl.h>

#include "engine/win32/access_list.h"
#include "engine/win32/folder_listing.h"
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
// link: a link wine followed, or a name given to another folder since the opening, is refused.
std::error_code CheckListedAsItself(const std::wstring& native, HANDLE held) {
  DWORD attributes = 0;
  std::error_code error = ListedAttributes(native, held, attributes);
  if (error == std::errc::no_such_file_or_directory) return ALink();
  if (error) return error;
  const bool plain = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return plain ? std::error_code{} : ALink();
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
