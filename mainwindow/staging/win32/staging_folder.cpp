#include <windows.h>
#include <aclapi.h>

#include "mainwindow/staging/staging_folder.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/file_access.h"
#include "engine/interrupt_cleanup.h"
#include "engine/win32/handles.h"
#include "engine/win32/interrupt_cleanup.h"
#include "engine/win32/path.h"
#include "engine/win32/utf16.h"
#include "mainwindow/staging/own_copy.h"
#include "mainwindow/staging/win32/folder_security.h"

namespace zelk {
namespace {

using win32::BadPath;
using win32::LastError;
using win32::Utf8FromWide;
using win32::WideFromUtf8;
using win32::Win32Path;

std::error_code Busy() { return std::make_error_code(std::errc::device_or_resource_busy); }

// Where the root of a \\?\ path ends: after \\?\C:\ or \\?\UNC\server\share\.
std::size_t RootLength(const std::wstring& path) {
  if (path.starts_with(LR"(\\?\UNC\)")) {
    std::size_t server = path.find(L'\\', 8);
    std::size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share + 1;
  }
  std::size_t drive = path.find(L'\\', 4);
  return drive == std::wstring::npos ? path.size() : drive + 1;
}

// A drive-letter or UNC path; a relative one would depend on the current folder.
bool IsAbsolute(const std::string& path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 3 && path[1] == ':' && separator(path[2])) return true;
  return path.size() >= 3 && separator(path[0]) && separator(path[1]);
}

// The folder's own name, as Windows takes it: no separator, no drive or stream (":"), not
// "." or "..". A trailing dot or space stays, as every step goes through \\?\ paths.
bool HasPlainLastName(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/:");
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  return !name.empty() && name != "." && name != "..";
}

void MarkForDeletion(HANDLE handle) {
  FILE_DISPOSITION_INFO remove{TRUE};
  SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove);
}

}  // namespace

// The open staging folder. Held open without sharing the right to delete, so that while
// it is held no one can remove, rename or replace it (nor any folder above it), and a
// second instance cannot open it: every step lands inside it.
struct StagingFolder::Folder {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;     // as given, UTF-8
  std::wstring native;  // its \\?\ form
  std::string copyPath;  // while there is a copy
  int folderToken = -1;
  int copyToken = -1;  // the copy's handle, which the interruption table closes

  std::wstring Inside(const std::string& name) const {
    std::optional<std::wstring> wide = WideFromUtf8(name);
    return wide ? native + L"\\" + *wide : std::wstring();
  }
  void CloseCopy() {
    win32::CloseAndForget(copyToken);
    copyToken = -1;
    copyPath.clear();
  }
  ~Folder() {
    CloseCopy();
    win32::Forget(folderToken);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

StagingFolder::~StagingFolder() { delete folder_; }

std::error_code StagingFolder::CreateFolder(const std::string& path) {
  if (folder_ != nullptr) return Busy();
  if (!IsAbsolute(path) || !HasPlainLastName(path)) return BadPath();
  std::optional<std::wstring> native = Win32Path(path);
  if (!native || native->starts_with(LR"(\\.\)")) return BadPath();
  for (std::size_t at = native->find(L'\\', RootLength(*native)); at != std::wstring::npos;
       at = native->find(L'\\', at + 1)) {
    std::wstring parent = native->substr(0, at);
    if (!CreateDirectoryW(parent.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
  }
  InterruptionsHeld held;
  win32::PrivateSecurity security;
  bool existed = false;
  if (!CreateDirectoryW(native->c_str(), security.Get())) {
    if (GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
    existed = true;
  }

  auto opened = std::make_unique<Folder>();
  opened->path = path;
  opened->native = *native;
  // The link itself, not where it leads: a junction or link is never used. Another instance
  // holding it makes this a sharing violation: busy.
  opened->handle = CreateFileW(native->c_str(), FILE_LIST_DIRECTORY | READ_CONTROL | WRITE_DAC | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened->handle == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(opened->handle, &info)) return LastError();
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return std::make_error_code(std::errc::permission_denied);
  if (!win32::IsOwnedByUser(opened->handle)) return std::make_error_code(std::errc::permission_denied);
  // Only the user may look inside, whatever access list an earlier folder was left with.
  if (existed && win32::LetsOthersIn(opened->handle) && security.Acl() != nullptr &&
      SetSecurityInfo(opened->handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                      nullptr, nullptr, security.Acl(), nullptr) != ERROR_SUCCESS)
    return std::make_error_code(std::errc::permission_denied);
  if (auto error = win32::RemoveFolderOnInterrupt(opened->handle, opened->folderToken)) {
    // No folder stays that an interruption would leave: it goes when let go, if empty.
    MarkForDeletion(opened->handle);
    return error;
  }
  folder_ = opened.release();
  return {};
}

// The copy is made under a fresh name of our own, never the key's, to be deleted by Windows
// when its handle closes, however the program ends (killed too). CREATE_NEW never opens
// anything already there, a link included. It takes the folder's user-only access list.
std::error_code StagingFolder::CreateCopy(NativeHandle& to) {
  for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
    const std::string name = NewCopyName();
    const std::wstring destination = folder_->Inside(name);
    InterruptionsHeld held;
    // Shared for reading (the run) and for the deletion on close, which the run must share.
    HANDLE handle = CreateFileW(destination.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return LastError();
    }
    // Closed first on an interruption, so that the folder is empty when it is removed.
    if (auto error = win32::CloseOnInterrupt(handle, folder_->copyToken)) {
      CloseHandle(handle);
      return error;
    }
    folder_->copyPath = folder_->path + "\\" + name;
    to = handle;
    return {};
  }
  return std::make_error_code(std::errc::file_exists);
}

// Windows deletes a copy however the program ends; after a power cut one may stay, with its
// bytes, which no leftover pass could tell from a user's file.
bool StagingFolder::CopiesCanBeLeftNamed() const { return false; }

std::string StagingFolder::CopyPath() const { return folder_ != nullptr ? folder_->copyPath : std::string(); }

std::error_code StagingFolder::DeleteCopy() {
  if (folder_ == nullptr || folder_->copyToken < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  folder_->CloseCopy();
  return {};
}

std::error_code StagingFolder::FilesInFolder(std::vector<std::string>& names) {
  // Listed through the handle held: opening the folder again would clash with its lock.
  // 64 KiB a call, some hundreds of names; any size lists them all, each call going on where
  // the last one stopped.
  std::vector<std::uint64_t> buffer(8192);
  for (auto kind = FileFullDirectoryRestartInfo;; kind = FileFullDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder_->handle, kind, buffer.data(), buffer.size() * sizeof buffer[0])) {
      if (GetLastError() == ERROR_NO_MORE_FILES) return {};
      return LastError();
    }
    for (auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer.data());;
         entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(reinterpret_cast<const char*>(entry) + entry->NextEntryOffset)) {
      std::optional<std::string> name = Utf8FromWide({entry->FileName, entry->FileNameLength / sizeof(wchar_t)});
      if (name && !(entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(*name);
      if (entry->NextEntryOffset == 0) break;
    }
  }
}

std::error_code StagingFolder::RemoveIfLeftover(const std::string& name, const std::vector<FileIdentity>& kept) {
  const std::wstring path = folder_->Inside(name);
  if (path.empty()) return BadPath();
  // The file itself, never where a link leads, and shared with no one: what another program
  // holds open is not left over. One handle both tells what it is and removes it.
  HANDLE file = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info{};
  std::error_code error;
  if (!GetFileInformationByHandle(file, &info)) {
    error = LastError();
  } else {
    const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    FoundFile found{GetFileType(file) == FILE_TYPE_DISK && !(info.dwFileAttributes & notPlain),
                    win32::IsOwnedByUser(file), info.nNumberOfLinks,
                    (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                    win32::IdentityFrom(info)};
    FILE_DISPOSITION_INFO remove{TRUE};
    if (IsLeftoverCopy(found, kept) && !SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove))
      error = LastError();
  }
  CloseHandle(file);
  return error;
}

std::error_code StagingFolder::DeleteFolder() {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  std::unique_ptr<Folder> folder(folder_);
  folder_ = nullptr;
  folder->CloseCopy();  // first: Windows removes a folder only when it is empty
  // Through the handle held since CreateFolder: only that folder, and only when empty.
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!SetFileInformationByHandle(folder->handle, FileDispositionInfo, &remove, sizeof remove)) return LastError();
  return {};
}

}  // namespace zelk
