// The scenario table's means on Windows: hard links, the read-only attribute, and
// WriteFile or FlushFileBuffers failing as a full or failing disk makes them fail.
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "engine/win32/path.h"
#include "tests/scenario_means.h"
#include "tests/temp_dir.h"
#include "tests/win32_import_patch.h"

namespace zelk::testing {

using win32::Win32Path;

namespace {

// A path that cannot be converted becomes an empty string, so the Windows call it is handed to
// fails and nothing is thrown.
std::wstring Native(const std::string& path) { return Win32Path(path).value_or(std::wstring()); }

using WriteFileFunction = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using FlushFunction = BOOL(WINAPI*)(HANDLE);

// Shared by both replacement functions, which stay in the import table once put there: kNone makes
// them pass calls straight on.
InjectedFault::Kind injected = InjectedFault::kNone;
// Bytes still accepted before the disk counts as full, over the writes to all files together.
DWORD writeBudget = 0;
WriteFileFunction realWriteFile = nullptr;
FlushFunction realFlush = nullptr;

// A full disk: what fits is written, then nothing more.
BOOL WINAPI FailingWriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (injected != InjectedFault::kFailingWrite) return realWriteFile(file, buffer, size, written, overlapped);
  if (writeBudget == 0) {
    if (written != nullptr) *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  // With 700 left, a write of 500 passes whole and leaves 200; the next 500 is cut to 200 and
  // still succeeds, with the smaller count in written; the one after fails with ERROR_DISK_FULL.
  const DWORD part = size < writeBudget ? size : writeBudget;
  writeBudget -= part;
  return realWriteFile(file, buffer, part, written, overlapped);
}

BOOL WINAPI FailingFlush(HANDLE file) {
  if (injected != InjectedFault::kFailingFlush) return realFlush(file);
  SetLastError(ERROR_IO_DEVICE);
  return FALSE;
}

// Patching again could store the replacement as the real function, which would then call itself
// without end.
void PatchOnce() {
  if (realWriteFile != nullptr) return;
  realWriteFile = PatchImport<WriteFileFunction>("WriteFile", &FailingWriteFile);
  realFlush = PatchImport<FlushFunction>("FlushFileBuffers", &FailingFlush);
}

}  // namespace

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  // Wine says it made one and makes nothing: only a link that is there counts.
  CreateSymbolicLinkW(Native(link).c_str(), Native(target).c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesW(Native(link).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing link would pass
  // for a reparse point.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool MakeHardLink(const std::string& target, const std::string& link) {
  return CreateHardLinkW(Native(link).c_str(), Native(target).c_str(), nullptr) != FALSE;
}

void MakeReadOnly(const std::string& path) { SetFileAttributesW(Native(path).c_str(), FILE_ATTRIBUTE_READONLY); }

bool MakeImmutable(const std::string& /*path*/) { return false; }

// Delete sharing is left out: while this is held, others can read and write the file but not
// delete or rename it. A missing file is not created, and Held() is then false.
HeldOpen::HeldOpen(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(CreateFileW(Native(path).c_str(), GENERIC_READ,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                          FILE_ATTRIBUTE_NORMAL, nullptr))) {}
HeldOpen::~HeldOpen() {
  if (Held()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}
bool HeldOpen::Held() const { return reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE; }

// Windows refuses to delete a read-only file, so the attribute is cleared on everything below the
// folder. If the folder cannot be opened, the loop has no entries.
void AllowRemoval(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FsPath(folder), error))
    SetFileAttributesW(Native(Utf8(entry.path())).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Other attributes, such as the archive bit, are masked out. A missing file gives 0, just as a
// plain one does.
std::uint32_t PermissionsOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Native(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

void SetInputPermissions(const std::string& /*path*/) {}
void SetEarlierOutputPermissions(const std::string& /*path*/) {}

// Whatever the input or earlier output had, 0 is expected: what PermissionsOf gives for a file
// neither read-only, hidden nor system.
std::uint32_t OutputPermissions(std::uint32_t /*input*/, const std::uint32_t* /*earlier*/) { return 0; }

// Delete is shared here, so the file can still be renamed or removed, but an open that does not
// share writing fails.
HeldForWriting::HeldForWriting(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(CreateFileW(Native(path).c_str(), GENERIC_WRITE,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                          nullptr, OPEN_EXISTING, 0, nullptr))) {}
HeldForWriting::~HeldForWriting() {
  if (Holds()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}
bool HeldForWriting::Holds() const { return reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE; }

// Only an armed fault resets the shared state, so destroying an unarmed one leaves another's fault
// in force.
InjectedFault::~InjectedFault() {
  if (armed_) injected = kNone;
}

std::error_code InjectedFault::Error() const {
  if (kind_ == kFailingWrite) return std::make_error_code(std::errc::no_space_on_device);
  return {ERROR_IO_DEVICE, std::system_category()};
}

// The fault is switched on last, once the patches and the budget are in place. With kNone the
// import table is not touched.
void InjectedFault::Arm() {
  if (kind_ == kNone) return;
  PatchOnce();
  armed_ = true;
  writeBudget = 700;
  injected = kind_;
}

}  // namespace zelk::testing
