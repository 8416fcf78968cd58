/*
 * Makes, fills, checks and removes the staging folder through the Windows API. Paths handed to the
 * system here first pass through Win32Path, and one it cannot convert is refused. The order of
 * calls matters: CreateFolder has to come before CopyFile, and the copies must be deleted before
 * DeleteFolder, which removes only an empty folder. Operations report failure as an error code,
 * while the two yes-or-no questions answer false when they cannot find out.
 */
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// windows.h maps these names to their wide API; here they are the staging calls.
#undef CopyFile
#undef DeleteFile

#include "file_system.h"

#include <memory>
#include <vector>

#include "file_access.h"
#include "win32_path.h"

namespace zelk {
namespace {

// Has to run right after the failed call, since another API call on the same thread may overwrite
// the value.
std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }
std::error_code BadPath() { return std::make_error_code(std::errc::invalid_argument); }

struct HandleCloser {
  void operator()(HANDLE handle) const { if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The user's own account, and the default owner of what the process creates (the
// Administrators group for an elevated process).
struct ProcessIdentity {
  // Raw token buffers. The SIDs handed out by User() and Owner() point into them, so they are
  // valid only while this object lives.
  std::vector<unsigned char> user, owner;
  PSID User() { return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }
  PSID Owner() { return owner.empty() ? nullptr : reinterpret_cast<TOKEN_OWNER*>(owner.data())->Owner; }
};

// Asks twice: the first call has no buffer and only reports the size needed, the second fills it.
// An empty result means failure.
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

// WriteFile may take fewer bytes than offered, so the rest is offered again. A successful write of
// zero bytes counts as a full disk, because the loop would otherwise never end.
std::error_code WriteAll(HANDLE to, const std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    DWORD put = 0;
    if (!WriteFile(to, buffer + done, static_cast<DWORD>(size - done), &put, nullptr)) return LastError();
    if (put == 0) return std::make_error_code(std::errc::no_space_on_device);
    done += put;
  }
  return {};
}

// A read that succeeds with a count of zero marks the end of the file.
std::error_code CopyContents(InputFile& from, HANDLE to) {
  constexpr std::size_t kChunk = 1 << 16;
  auto buffer = std::make_unique<std::uint8_t[]>(kChunk);
  for (;;) {
    std::size_t count = 0;
    if (auto error = from.ReadUpTo(buffer.get(), kChunk, count)) return error;
    if (count == 0) return {};
    if (auto error = WriteAll(to, buffer.get(), count)) return error;
  }
}

}  // namespace

std::string FileSystem::GetFileName(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::error_code FileSystem::DeleteFile(const std::string& path) {
  std::optional<std::wstring> native = Win32Path(path);
  if (!native) return BadPath();
  return DeleteFileW(native->c_str()) ? std::error_code{} : LastError();
}

// Creates missing parents with default permissions and gives the private ones to the last folder
// alone. That last folder must be new: if it exists already, the call fails.
std::error_code FileSystem::CreateFolder(const std::string& path) {
  std::optional<std::wstring> native = Win32Path(path);
  if (!native || native->starts_with(LR"(\\.\)")) return BadPath();
  while (native->size() > RootLength(*native) && native->back() == L'\\') native->pop_back();
  // Starting past the root keeps the drive or share from being created. For \\?\C:\a\b\c the cuts
  // give \\?\C:\a, then \\?\C:\a\b; the full path is left for the call below.
  for (std::size_t at = native->find(L'\\', RootLength(*native)); at != std::wstring::npos;
       at = native->find(L'\\', at + 1)) {
    std::wstring parent = native->substr(0, at);
    if (!CreateDirectoryW(parent.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
  }
  PrivateSecurity security;
  return CreateDirectoryW(native->c_str(), security.Get()) ? std::error_code{} : LastError();
}

std::error_code FileSystem::CopyFile(const std::string& source, const std::string& folder) {
  // The source is opened first, so an unreadable one fails before any destination file exists.
  InputFile from;
  if (auto error = from.Open(source)) return error;
  std::optional<std::wstring> destination = Win32Path(folder + "\\" + GetFileName(source));
  if (!destination) return BadPath();
  // CREATE_NEW fails on anything already there, a link included. The copy takes the
  // folder's user-only permissions.
  UniqueHandle to(CreateFileW(destination->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (to.get() == INVALID_HANDLE_VALUE) return LastError();
  std::error_code error = CopyContents(from, to.get());
  // Closed by hand so that a failing close is reported too, though an earlier error takes
  // precedence. It must happen before the deletion below, because this handle shares nothing and
  // would block it; release() keeps the destructor from closing it twice.
  if (!CloseHandle(to.release()) && !error) error = LastError();
  // A partial copy would be read as a shorter key: leave no copy rather than a wrong one.
  if (error) DeleteFileW(destination->c_str());
  return error;
}

std::error_code FileSystem::DeleteFolder(const std::string& path) {
  std::optional<std::wstring> native = Win32Path(path);
  if (!native) return BadPath();
  return RemoveDirectoryW(native->c_str()) ? std::error_code{} : LastError();
}

bool FileSystem::IsOwnFolderOrAbsent(const std::string& path) {
  std::optional<std::wstring> native = Win32Path(path);
  if (!native) return false;
  // The link itself, not where it leads: a junction or link is never ours to use.
  UniqueHandle folder(CreateFileW(native->c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
  // Only a name that does not exist counts as absent. Other failures, such as denied access, leave
  // the owner unknown and give false.
  if (folder.get() == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  // Attributes and owner are read from the one open handle, so both describe the same folder even
  // if the name is changed meanwhile.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(folder.get(), &info)) return false;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(folder.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  ProcessIdentity identity = CurrentIdentity();
  bool own = owner != nullptr && ((identity.User() != nullptr && EqualSid(owner, identity.User())) ||
                                  (identity.Owner() != nullptr && EqualSid(owner, identity.Owner())));
  // The owner SID points into this descriptor, so it is freed only after the comparisons.
  LocalFree(descriptor);
  return own;
}

// False can also mean that one of the files could not be identified, not just that they differ.
bool FileSystem::SameFile(const std::string& first, const std::string& second) {
  FileIdentity a, b;
  if (IdentityOf(first, a) || IdentityOf(second, b)) return false;
  return a == b;
}

}  // namespace zelk
