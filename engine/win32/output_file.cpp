#include <windows.h>

#include "engine/file_access.h"
#include "engine/interrupt_cleanup.h"
#include "engine/temporary_name.h"
#include "engine/win32/handles.h"
#include "engine/win32/path.h"
#include "engine/win32/utf16.h"

namespace zelk {

using namespace win32;

namespace {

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

// The longest name NTFS, exFAT and FAT's long names take, in UTF-16 units.
constexpr std::size_t kLongestName = 255;

// Splits a \\?\ path after its last separator.
std::size_t NameStart(const std::wstring& path) {
  std::size_t separator = path.find_last_of(L'\\');
  return separator == std::wstring::npos ? 0 : separator + 1;
}

}  // namespace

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
  const std::size_t nameStart = NameStart(*target);
  std::optional<std::string> name = Utf8FromWide(std::wstring_view(*target).substr(nameStart));
  if (!name || name->empty()) return BadPath();
  const std::wstring folder = target->substr(0, nameStart);
  return CreateUnderTemporaryName(*name, kLongestName, NameUnit::Utf16Unit, [&](const std::string& candidate) {
    std::optional<std::wstring> wide = WideFromUtf8(candidate);
    if (!wide) return BadPath();
    const std::wstring path = folder + *wide;
    // Marked for deletion before Ctrl+C can end the program.
    InterruptionsHeld held;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    state_->handle = handle;
    state_->temporaryPath = path;
    state_->outputPath = *target;
    FILE_DISPOSITION_INFO remove{TRUE};
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove)) return LastError();
    return std::error_code{};
  });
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
