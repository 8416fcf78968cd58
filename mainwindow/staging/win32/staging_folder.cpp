#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "mainwindow/staging/file_system.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/file_access.h"
#include "engine/interrupt_cleanup.h"
#include "engine/win32/handles.h"
#include "engine/win32/interrupt_cleanup.h"
#include "engine/win32/path.h"
#include "engine/win32/utf16.h"

namespace zelk {
namespace {

using win32::BadPath;
using win32::LastError;
using win32::Utf8FromWide;
using win32::WideFromUtf8;
using win32::Win32Path;

// The user's own account, and the default owner of what the process creates (the
// Administrators group for an elevated process).
struct ProcessIdentity {
  std::vector<unsigned char> user, owner;
  PSID User() { return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }
  PSID Owner() { return owner.empty() ? nullptr : reinterpret_cast<TOKEN_OWNER*>(owner.data())->Owner; }
};

std::vector<unsigned char> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) buffer.clear();
  return buffer;
}

ProcessIdentity CurrentIdentity() {
  ProcessIdentity identity;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return identity;
  identity.user = TokenInformation(token, TokenUser);
  identity.owner = TokenInformation(token, TokenOwner);
  CloseHandle(token);
  return identity;
}

// Full access for the user alone, inherited by what is created inside; nothing
// inherited from the parent folder.
struct PrivateSecurity {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  PrivateSecurity() {
    ProcessIdentity identity = CurrentIdentity();
    LPWSTR sid = nullptr;
    if (identity.User() == nullptr || !ConvertSidToStringSidW(identity.User(), &sid)) return;
    std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
    LocalFree(sid);
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
      attributes.lpSecurityDescriptor = descriptor;
  }
  ~PrivateSecurity() { if (descriptor != nullptr) LocalFree(descriptor); }
  SECURITY_ATTRIBUTES* Get() { return descriptor != nullptr ? &attributes : nullptr; }
  PACL Acl() const {
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    if (descriptor == nullptr || !GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present)
      return nullptr;
    return acl;
  }
};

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

bool IsOwnedByUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  ProcessIdentity identity = CurrentIdentity();
  bool own = owner != nullptr && ((identity.User() != nullptr && EqualSid(owner, identity.User())) ||
                                  (identity.Owner() != nullptr && EqualSid(owner, identity.Owner())));
  LocalFree(descriptor);
  return own;
}

// Whether an access list entry grants anything to an account other than the user's own or
// the system's.
bool LetsOthersIn(HANDLE handle) {
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return true;
  ProcessIdentity identity = CurrentIdentity();
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
  bool others = acl == nullptr;  // no list at all: open to everyone
  for (DWORD i = 0; !others && i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!GetAce(acl, i, reinterpret_cast<void**>(&ace))) { others = true; break; }
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    PSID sid = &ace->SidStart;
    others = !(identity.User() != nullptr && EqualSid(sid, identity.User())) && !(system != nullptr && EqualSid(sid, system));
  }
  if (system != nullptr) FreeSid(system);
  LocalFree(descriptor);
  return others;
}

}  // namespace

// Taken by Windows as it stands: no separator, no drive or stream (":"), not "." or "..".
// A trailing dot or space stays, as every step goes through \\?\ paths ("clé." is not "clé").
bool FileSystem::IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// The open staging folder. Held open without sharing the right to delete, so that while
// it is held no one can remove, rename or replace it (nor any folder above it), and a
// second instance cannot open it: the name-based steps below always land inside it.
struct FileSystem::Folder {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;   // as given, UTF-8: the staged path the run reads
  std::wstring native;  // its \\?\ form
  std::wstring copy;    // the staged copy's \\?\ path, while there is one
  int folderToken = -1;
  int copyToken = -1;

  std::wstring Inside(const std::string& name) const {
    std::optional<std::wstring> wide = WideFromUtf8(name);
    return wide ? native + L"\\" + *wide : std::wstring();
  }
  ~Folder() {
    win32::Forget(copyToken);
    win32::Forget(folderToken);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

FileSystem::~FileSystem() { delete folder_; }

std::string FileSystem::GetFileName(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::error_code FileSystem::CreateFolder(const std::string& path) {
  if (folder_ != nullptr) return std::make_error_code(std::errc::device_or_resource_busy);
  if (!IsAbsolute(path) || !IsPlainName(GetFileName(path))) return BadPath();
  std::optional<std::wstring> native = Win32Path(path);
  if (!native || native->starts_with(LR"(\\.\)")) return BadPath();
  for (std::size_t at = native->find(L'\\', RootLength(*native)); at != std::wstring::npos;
       at = native->find(L'\\', at + 1)) {
    std::wstring parent = native->substr(0, at);
    if (!CreateDirectoryW(parent.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
  }
  InterruptionsHeld held;
  PrivateSecurity security;
  bool existed = false;
  if (!CreateDirectoryW(native->c_str(), security.Get())) {
    if (GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
    existed = true;
  }

  auto opened = std::make_unique<Folder>();
  opened->path = path;
  opened->native = *native;
  // The link itself, not where it leads: a junction or link is never used.
  opened->handle = CreateFileW(native->c_str(), FILE_LIST_DIRECTORY | READ_CONTROL | WRITE_DAC | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (opened->handle == INVALID_HANDLE_VALUE) return LastError();  // in use by another instance, too
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(opened->handle, &info)) return LastError();
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return std::make_error_code(std::errc::permission_denied);
  if (!IsOwnedByUser(opened->handle)) return std::make_error_code(std::errc::permission_denied);
  // Only the user may look inside, whatever access list an earlier folder was left with.
  if (existed && LetsOthersIn(opened->handle) && security.Acl() != nullptr &&
      SetSecurityInfo(opened->handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                      nullptr, nullptr, security.Acl(), nullptr) != ERROR_SUCCESS)
    return std::make_error_code(std::errc::permission_denied);
  if (auto error = win32::RemoveFolderOnInterrupt(opened->handle, opened->folderToken)) {
    // No folder stays that an interruption would leave: it goes when let go, if empty.
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(opened->handle, FileDispositionInfo, &remove, sizeof remove);
    return error;
  }
  folder_ = opened.release();
  return {};
}

std::string FileSystem::FolderPath() const { return folder_ != nullptr ? folder_->path : std::string(); }

std::error_code FileSystem::DeleteFile(const std::string& name) {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  if (!IsPlainName(name)) return BadPath();
  std::wstring path = folder_->Inside(name);
  if (path.empty()) return BadPath();
  if (!DeleteFileW(path.c_str())) return LastError();
  if (path == folder_->copy) {
    win32::Forget(folder_->copyToken);
    folder_->copyToken = -1;
    folder_->copy.clear();
  }
  return {};
}

std::error_code FileSystem::CreateCopy(const std::string& name, NativeHandle& to) {
  std::wstring destination = folder_->Inside(name);
  if (destination.empty()) return BadPath();
  // CREATE_NEW fails on anything already there, a link included. The copy takes the
  // folder's user-only access list.
  InterruptionsHeld held;
  HANDLE handle = CreateFileW(destination.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  win32::Forget(folder_->copyToken);
  if (auto error = win32::RemoveOnInterrupt(destination, folder_->copyToken)) {
    CloseHandle(handle);
    DeleteFileW(destination.c_str());
    return error;
  }
  to = handle;
  folder_->copy = destination;
  return {};
}

std::error_code FileSystem::CloseCopy(NativeHandle to) { return CloseHandle(to) ? std::error_code{} : LastError(); }

std::error_code FileSystem::FilesInFolder(std::vector<std::string>& names) {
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

std::error_code FileSystem::DeleteFolder() {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  std::unique_ptr<Folder> folder(folder_);
  folder_ = nullptr;
  // Through the handle held since CreateFolder: only that folder, and only when empty.
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!SetFileInformationByHandle(folder->handle, FileDispositionInfo, &remove, sizeof remove)) return LastError();
  return {};
}

bool FileSystem::SameFile(const std::string& name, const std::string& path) {
  if (folder_ == nullptr || !IsPlainName(name)) return false;
  std::optional<std::string> inside = Utf8FromWide(folder_->Inside(name));
  FileIdentity a, b;
  if (!inside || IdentityOf(*inside, a) || IdentityOf(path, b)) return false;
  return a == b;
}

}  // namespace zelk
