#include <windows.h>

#include "mainwindow/staging/staging_folder.h"

#include <memory>

#include "engine/file_access.h"
#include "engine/interrupt_cleanup.h"
#include "engine/win32/access_list.h"
#include "engine/win32/handles.h"
#include "engine/win32/interrupt_cleanup.h"
#include "engine/win32/path.h"
#include "engine/win32/utf16.h"
#include "mainwindow/staging/own_copy.h"
#include "mainwindow/staging/win32/folder_handle.h"
#include "mainwindow/staging/win32/folder_security.h"

namespace zelk {
namespace {

using win32::BadPath;
using win32::LastError;
using win32::WideFromUtf8;
using win32::Win32Path;

std::error_code Busy() { return std::make_error_code(std::errc::device_or_resource_busy); }
std::error_code Refused() { return std::make_error_code(std::errc::permission_denied); }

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
// it is held no Windows program can remove, rename or replace it (nor any folder above it),
// and a second instance cannot open it: every step lands inside it.
struct StagingFolder::Folder {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool made = false;    // by this command: only then is it removed
  std::string path;     // as given, UTF-8
  std::wstring native;  // its \\?\ form
  std::string copyPath;  // while there is a copy
  FileIdentity copyIdentity;
  int folderToken = -1;  // only for a folder made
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
  auto opened = std::make_unique<Folder>();
  opened->path = path;
  opened->native = *native;
  if (auto error = win32::MakeOrOpenFolder(*native, opened->handle, opened->made)) return error;
  if (auto error = win32::CheckFolderItself(*native, opened->handle)) {
    // Only a folder this command made goes with it: it goes when let go, if empty.
    if (opened->made) MarkForDeletion(opened->handle);
    return error;
  }
  if (opened->made) {
    if (auto error = win32::RemoveFolderOnInterrupt(opened->handle, opened->folderToken)) {
      // No folder stays that an interruption would leave.
      MarkForDeletion(opened->handle);
      return error;
    }
  }
  folder_ = opened.release();
  return {};
}

// The copy is made under a fresh name of our own, never the key's, to be deleted by Windows
// when its handle closes, however the program ends (killed too). CREATE_NEW never opens
// anything already there, a link included. It is given the user alone, and what the system
// makes of that is checked before a byte goes in.
std::error_code StagingFolder::CreateCopy(NativeHandle& to) {
  win32::PrivateSecurity security(win32::PrivateSecurity::kFile);
  if (security.Get() == nullptr) return Refused();
  for (int attempt = 0; attempt < kCopyNameAttempts; ++attempt) {
    const std::string name = NewCopyName();
    const std::wstring destination = folder_->Inside(name);
    InterruptionsHeld held;
    // Shared for reading (the run) and for the deletion on close, which the run must share.
    HANDLE handle = CreateFileW(destination.c_str(), GENERIC_WRITE | DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, security.Get(), CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return LastError();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    std::error_code error;
    if (!GetFileInformationByHandle(handle, &info)) error = LastError();
    else if (win32::LetsOthersIn(handle)) error = Refused();
    // Closed first on an interruption, so that the folder is empty when it is removed.
    else error = win32::CloseOnInterrupt(handle, folder_->copyToken);
    if (error) {
      CloseHandle(handle);
      return error;
    }
    folder_->copyPath = folder_->path + "\\" + name;
    folder_->copyIdentity = win32::IdentityFrom(info);
    to = handle;
    return {};
  }
  return std::make_error_code(std::errc::file_exists);
}

// Windows deletes a copy however the program ends: no named copy is left for a later
// command to find, and any file there, whatever its name, is the user's. (After a power
// cut, or under wine a kill of wine's own server, one may stay, with its bytes, which
// nothing could tell from a user's file.)
std::error_code StagingFolder::DeleteLeftoverCopies(const std::vector<std::string>& /*keep*/) {
  return folder_ == nullptr ? std::make_error_code(std::errc::bad_file_descriptor) : std::error_code{};
}

std::string StagingFolder::CopyPath() const { return folder_ != nullptr ? folder_->copyPath : std::string(); }

std::error_code StagingFolder::DeleteCopy() {
  if (folder_ == nullptr || folder_->copyToken < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  folder_->CloseCopy();
  return {};
}

std::error_code StagingFolder::CopyIdentity(FileIdentity& identity) const {
  if (folder_ == nullptr || folder_->copyToken < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  identity = folder_->copyIdentity;
  return {};
}

std::error_code StagingFolder::DeleteFolder() {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  std::unique_ptr<Folder> folder(folder_);
  folder_ = nullptr;
  folder->CloseCopy();  // first: Windows removes a folder only when it is empty
  // A folder that was there is kept, whatever it holds: it may be the user's, under another
  // case of the name, or the folder a link led to.
  if (!folder->made) return std::make_error_code(std::errc::operation_not_permitted);
  // Through the handle held since CreateFolder: only that folder, and only when empty.
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!SetFileInformationByHandle(folder->handle, FileDispositionInfo, &remove, sizeof remove)) return LastError();
  return {};
}

}  // namespace zelk
