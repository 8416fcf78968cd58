#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <random>

#include "engine/file_access.h"
#include "engine/win32/interrupt_cleanup.h"
#include "engine/win32/path.h"

namespace zelk {
namespace {

std::error_code LastError() { return LastWin32Error(); }
std::error_code BadPath() { return std::make_error_code(std::errc::invalid_argument); }

HANDLE AsHandle(NativeHandle handle) { return handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle); }

std::error_code CloseOne(HANDLE& handle) {
  if (handle == INVALID_HANDLE_VALUE) return {};
  HANDLE closing = handle;
  handle = INVALID_HANDLE_VALUE;
  return CloseHandle(closing) ? std::error_code{} : LastError();
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A file on a disk, not a folder, a console, a printer port or a pipe. Names alone do
// not tell (CON.txt, a pipe under \\.\pipe\), so the opened handle is asked.
std::error_code CheckRegularFile(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return BadPath();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastError();
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return BadPath();
  return {};
}

// Opens for no access at all, which also works on folders, to ask what a path names.
HANDLE OpenForQuery(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// What may stand at the output path before the run replaces it: nothing, or a regular
// file that is not read-only. Windows would let a rename replace a read-only file on
// some systems (wine does); the user marked it so it would be kept.
std::error_code CheckReplaceable(const std::wstring& path) {
  if (path.starts_with(LR"(\\.\)")) return BadPath();
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return IsMissing(GetLastError()) ? std::error_code{} : LastError();
  if (attributes & FILE_ATTRIBUTE_READONLY) return std::make_error_code(std::errc::permission_denied);
  HANDLE handle = OpenForQuery(path);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  std::error_code error = CheckRegularFile(handle);
  CloseOne(handle);
  return error;
}

// Splits a \\?\ path after its last separator.
std::size_t NameStart(const std::wstring& path) {
  std::size_t separator = path.find_last_of(L'\\');
  return separator == std::wstring::npos ? 0 : separator + 1;
}

}  // namespace

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = InvalidHandle(); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = InvalidHandle();
  }
  return *this;
}

InputFile::~InputFile() { Close(); }

bool InputFile::IsOpen() const { return handle_ != InvalidHandle(); }

std::error_code InputFile::Close() {
  HANDLE handle = AsHandle(handle_);
  handle_ = InvalidHandle();
  return CloseOne(handle);
}

std::error_code InputFile::Open(const std::string& path) {
  Close();
  std::optional<std::wstring> native = Win32Path(path);
  if (!native) return BadPath();
  // OPEN_EXISTING: a path that names nothing is not created. Others may keep reading and
  // writing the file, as on Linux; the run only reads it.
  HANDLE handle = CreateFileW(native->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  if (auto error = CheckRegularFile(handle)) {
    CloseOne(handle);
    return error;
  }
  handle_ = handle;
  return {};
}

std::error_code InputFile::ReadUpTo(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  count = 0;
  while (count < size) {
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - count, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), buffer + count, want, &got, nullptr)) return LastError();
    if (got == 0) break;
    count += got;
  }
  return {};
}

std::error_code InputFile::Identity(FileIdentity& identity) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(AsHandle(handle_), &info)) return LastError();
  identity = IdentityFrom(info);
  return {};
}

std::error_code WriteAll(NativeHandle to, const std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(AsHandle(to), buffer + done, want, &put, nullptr)) return LastError();
    if (put == 0) return std::make_error_code(std::errc::no_space_on_device);
    done += put;
  }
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

// What an interruption removes. The console handler runs on a thread of its own, so a
// lock is enough.
namespace win32 {
namespace {

struct Removal {
  bool armed = false;
  std::wstring path;
  HANDLE folder = INVALID_HANDLE_VALUE;
};
std::mutex removalsLock;
Removal removals[8];

int Arm(const std::wstring& path, HANDLE folder) {
  std::lock_guard<std::mutex> hold(removalsLock);
  for (int token = 0; token < static_cast<int>(std::size(removals)); ++token) {
    if (removals[token].armed) continue;
    removals[token] = {true, path, folder};
    return token;
  }
  return -1;
}

}  // namespace

int RemoveOnInterrupt(const std::wstring& path) { return Arm(path, INVALID_HANDLE_VALUE); }
int RemoveFolderOnInterrupt(void* folder) { return Arm(std::wstring(), static_cast<HANDLE>(folder)); }

void Forget(int token) {
  std::lock_guard<std::mutex> hold(removalsLock);
  if (token >= 0 && token < static_cast<int>(std::size(removals))) removals[token] = {};
}

}  // namespace win32

namespace {

// Ctrl+C, Ctrl+Break or the console closing. Newest first: a staged copy goes before its
// folder. Returning FALSE lets the default handler end the program.
BOOL WINAPI RemoveUnfinishedFiles(DWORD /*event*/) {
  std::lock_guard<std::mutex> hold(win32::removalsLock);
  for (int token = static_cast<int>(std::size(win32::removals)) - 1; token >= 0; --token) {
    win32::Removal& removal = win32::removals[token];
    if (!removal.armed) continue;
    if (removal.folder != INVALID_HANDLE_VALUE) {
      FILE_DISPOSITION_INFO remove{TRUE};
      SetFileInformationByHandle(removal.folder, FileDispositionInfo, &remove, sizeof remove);
    } else {
      DeleteFileW(removal.path.c_str());
    }
  }
  return FALSE;
}

}  // namespace

void InstallInterruptCleanup() { SetConsoleCtrlHandler(RemoveUnfinishedFiles, TRUE); }

// A hidden temporary file beside the output, moved onto it by Commit. It is marked for
// deletion while it is written, so that Windows removes it when the program ends in any
// way before Commit, a kill or a crash included.
struct OutputFile::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring temporaryPath;
  std::wstring outputPath;
};

OutputFile::OutputFile() : state_(new State) {}

OutputFile::~OutputFile() {
  if (!state_->temporaryPath.empty()) {
    CloseOne(state_->handle);
    DeleteFileW(state_->temporaryPath.c_str());
  }
  delete state_;
}

std::error_code OutputFile::Create(const std::string& outputPath, const InputFile& /*permissionsFrom*/) {
  // The new file takes the permissions its folder gives, as any file created there.
  std::optional<std::wstring> target = Win32Path(outputPath);
  if (!target) return BadPath();
  if (auto error = CheckReplaceable(*target)) return error;
  std::size_t nameStart = NameStart(*target);
  if (nameStart == target->size()) return BadPath();
  // Long names are cut so that the temporary name still fits the 255-character limit,
  // never between the two halves of a surrogate pair.
  std::wstring name = target->substr(nameStart, 200);
  if (!name.empty() && IS_HIGH_SURROGATE(name.back())) name.pop_back();
  std::wstring prefix = target->substr(0, nameStart) + L"." + name + L".";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 32; ++attempt) {
    wchar_t suffix[24];
    std::swprintf(suffix, 24, L"%012llx.part", static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    std::wstring candidate = prefix + suffix;
    HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      state_->handle = handle;
      state_->temporaryPath = candidate;
      state_->outputPath = *target;
      FILE_DISPOSITION_INFO remove{TRUE};
      if (!SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove)) return LastError();
      return {};
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code OutputFile::WriteAll(const std::uint8_t* buffer, std::size_t size) {
  return zelk::WriteAll(state_->handle, buffer, size);
}

std::error_code OutputFile::Commit() {
  // On the disk before it replaces the earlier output, so that a power cut leaves one
  // or the other whole.
  if (!FlushFileBuffers(state_->handle)) return LastError();
  // The temporary was hidden; the output must not be.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(state_->handle, FileBasicInfo, &basic, sizeof basic)) return LastError();
  FILE_DISPOSITION_INFO keep{FALSE};
  if (!SetFileInformationByHandle(state_->handle, FileDispositionInfo, &keep, sizeof keep)) return LastError();
  if (auto error = CloseOne(state_->handle)) return error;
  // Checked again: the earlier output may have become read-only or a folder meanwhile.
  if (auto error = CheckReplaceable(state_->outputPath)) return error;
  if (!MoveFileExW(state_->temporaryPath.c_str(), state_->outputPath.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return LastError();
  state_->temporaryPath.clear();
  return {};
}

}  // namespace zelk
