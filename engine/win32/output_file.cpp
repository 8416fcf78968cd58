#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "engine/file_access.h"
#include "engine/interrupt_cleanup.h"
#include "engine/temporary_name.h"
#include "engine/win32/access_list.h"
#include "engine/win32/folder_listing.h"
#include "engine/win32/handles.h"
#include "engine/win32/path.h"
#include "engine/win32/utf16.h"
#include "engine/win32/wine_host.h"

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

bool MarkForDeletion(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(remove)};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// The file of handle takes the name path (on the same volume), replacing a file there.
bool RenameByHandle(HANDLE handle, const std::wstring& path) {
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
  std::copy(path.begin(), path.end(), rename->FileName);
  return SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != FALSE;
}

// Whether path names the very file of handle, on its volume, and no link to it.
bool NamesFileOf(const std::wstring& path, HANDLE handle) {
  DWORD listed = 0;
  if (ListedAttributes(path, handle, listed) || (listed & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    return false;
  BY_HANDLE_FILE_INFORMATION held{}, named{};
  HANDLE opened = OpenForQuery(path);
  if (opened == INVALID_HANDLE_VALUE) return false;
  const bool same = GetFileInformationByHandle(handle, &held) && GetFileInformationByHandle(opened, &named) &&
                    IdentityFrom(held) == IdentityFrom(named);
  CloseOne(opened);
  return same;
}

using Descriptor = std::unique_ptr<void, LocalFreed>;

// The access list of an open file, in the descriptor that holds it; none when it cannot be read.
bool ReadList(HANDLE handle, Descriptor& descriptor, PACL& acl) {
  PSECURITY_DESCRIPTOR read = nullptr;
  acl = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr, &read) !=
      ERROR_SUCCESS)
    return false;
  descriptor.reset(read);
  return true;
}

}  // namespace

// A hidden temporary file beside the output, which takes the output's name by Commit. It is
// marked for deletion while it is written, so that Windows removes it when the program ends in
// any way before Commit, a kill or a crash included; it is never deleted or renamed by its
// path, which another program may have given to another file meanwhile.
struct OutputFile::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring temporaryPath;  // only to check what it names, never to delete or rename by
  std::wstring outputPath;
  // The input's access list, read when the run began, for the output to take: none when it
  // could not be read, or is not to be given (wine).
  Descriptor inputDescriptor;
  PACL inputList = nullptr;
};

OutputFile::OutputFile() : state_(new State) {}

// Uncommitted, the temporary is still marked: closing it is its end.
OutputFile::~OutputFile() {
  CloseOne(state_->handle);
  delete state_;
}

std::error_code OutputFile::Create(const std::string& outputPath, const InputFile& permissionsFrom) {
  std::optional<std::wstring> target = Win32Path(outputPath);
  if (!target) return BadPath();
  if (auto error = CheckReplaceable(*target)) return error;
  const std::size_t nameStart = NameStart(*target);
  std::optional<std::string> name = Utf8FromWide(std::wstring_view(*target).substr(nameStart));
  if (!name || name->empty()) return BadPath();
  const std::wstring folder = target->substr(0, nameStart);
  // The input's list is read now: the input is closed before Commit. Not under wine: there a
  // list given to an existing file becomes permission bits that give its Unix group the
  // owner's own, whatever the umask, and its others no more than the user-only list it was
  // made with already gives (none).
  if (!RunsUnderWine()) ReadList(AsHandle(permissionsFrom.Native()), state_->inputDescriptor, state_->inputList);
  // The user's alone while it is written, nothing inherited from the folder.
  PrivateSecurity security(PrivateSecurity::kFile);
  if (security.Get() == nullptr) return std::make_error_code(std::errc::permission_denied);
  return CreateUnderTemporaryName(*name, kLongestName, NameUnit::Utf16Unit, [&](const std::string& candidate) {
    std::optional<std::wstring> wide = WideFromUtf8(candidate);
    if (!wide) return BadPath();
    const std::wstring path = folder + *wide;
    // Marked for deletion before Ctrl+C can end the program.
    InterruptionsHeld held;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC | FILE_READ_ATTRIBUTES, 0,
                                security.Get(), CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    state_->handle = handle;
    state_->temporaryPath = path;
    state_->outputPath = *target;
    if (!MarkForDeletion(handle, true)) return LastError();
    return std::error_code{};
  });
}

std::error_code OutputFile::WriteAll(const std::uint8_t* buffer, std::size_t size) {
  return zelk::WriteAll(state_->handle, buffer, size);
}

namespace {

// Gives the finished temporary the input's list narrowed by the earlier output's, protected
// from what its folder would add. Any step that fails leaves it the user's alone: narrower,
// never wider.
void GiveOutputsList(HANDLE temporary, const std::wstring& outputPath, const PACL inputList) {
  std::optional<const ACL*> earlier;
  Descriptor earlierDescriptor;
  HANDLE previous = CreateFileW(outputPath.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (previous != INVALID_HANDLE_VALUE) {
    PACL list = nullptr;
    const bool read = ReadList(previous, earlierDescriptor, list);
    CloseHandle(previous);
    if (!read) return;
    earlier = list;
  } else if (!IsMissing(GetLastError())) {
    return;
  }
  std::optional<std::vector<DWORD>> narrowed = NarrowedAccessList(inputList, earlier);
  if (!narrowed) return;
  SetSecurityInfo(temporary, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                  nullptr, reinterpret_cast<PACL>(narrowed->data()), nullptr);
}

}  // namespace

std::error_code OutputFile::Commit() {
  HANDLE handle = state_->handle;
  // On the disk before it replaces the earlier output, so that a power cut leaves one
  // or the other whole.
  if (!FlushFileBuffers(handle)) return LastError();
  // The temporary was hidden; the output must not be.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) return LastError();
  if (state_->inputDescriptor) GiveOutputsList(handle, state_->outputPath, state_->inputList);
  // Checked again: the earlier output may have become read-only or a folder meanwhile.
  if (auto error = CheckReplaceable(state_->outputPath)) return error;
  {
    // Unmarked only for the rename, which an interruption waits for: a file being deleted
    // cannot take a name.
    InterruptionsHeld held;
    // Wine renames what the temporary's name leads to then, whatever the handle: a link put
    // there would replace the earlier output, which a failed run must keep.
    if (!NamesFileOf(state_->temporaryPath, handle)) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (!MarkForDeletion(handle, false)) return LastError();
    if (!RenameByHandle(handle, state_->outputPath)) {
      std::error_code error = LastError();
      MarkForDeletion(handle, true);
      return error;
    }
  }
  // A Unix program may still have swapped the temporary's name in the instant before the
  // rename, which wine then followed: a success only for our own file.
  if (!NamesFileOf(state_->outputPath, handle)) {
    MarkForDeletion(handle, true);
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  // NTFS writes the new name with the file's own records: flushed again, the name is on the
  // disk too, as MOVEFILE_WRITE_THROUGH would have had it.
  if (!FlushFileBuffers(handle)) return LastError();
  return CloseOne(state_->handle);
}

}  // namespace zelk
