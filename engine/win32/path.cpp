#include "engine/win32/path.h"

#include <windows.h>

#include <initializer_list>

#include "engine/win32/utf16.h"

namespace zelk::win32 {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A name Windows would change: one ending in a dot or a space, which GetFullPathName drops
// ("doc." would be read as "doc"). Names made on Linux or a share may end so.
bool EndsAsWindowsDrops(std::wstring_view name) {
  return !name.empty() && name != L"." && name != L".." && (name.back() == L'.' || name.back() == L' ');
}

std::optional<std::wstring> FullPathName(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  DWORD written = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return std::nullopt;
  full.resize(written);
  return full;
}

}  // namespace

std::optional<std::wstring> Win32Path(const std::string& path) {
  std::optional<std::wstring> wide = WideFromUtf8(path);
  if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos) return std::nullopt;
  // Already in the raw or the device namespace: Windows takes it as it stands.
  if (wide->starts_with(LR"(\\?\)") || wide->starts_with(LR"(\\.\)")) return wide;

  // The last name is kept exactly as chosen: only the folder before it is made absolute.
  // A folder whose name Windows would change is refused, never taken for another one.
  std::size_t nameStart = wide->size();
  while (nameStart > 0 && !IsSeparator((*wide)[nameStart - 1])) --nameStart;
  if (nameStart == 0 && wide->size() > 1 && (*wide)[1] == L':') nameStart = 2;  // C:doc.
  for (std::size_t start = 0; start < nameStart;) {
    std::size_t end = start;
    while (end < nameStart && !IsSeparator((*wide)[end])) ++end;
    if (EndsAsWindowsDrops(std::wstring_view(*wide).substr(start, end - start))) return std::nullopt;
    start = end + 1;
  }
  const std::wstring name = wide->substr(nameStart);
  std::optional<std::wstring> full;
  if (EndsAsWindowsDrops(name)) {
    full = FullPathName(nameStart == 0 ? std::wstring(L".") : wide->substr(0, nameStart));
    if (!full || full->starts_with(LR"(\\.\)")) return std::nullopt;
    if (!IsSeparator(full->back())) full->push_back(L'\\');
    full->append(name);
  } else {
    full = FullPathName(*wide);
    if (!full) return std::nullopt;
    if (full->starts_with(LR"(\\.\)")) return full;
  }
  if (full->starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full->substr(2);
  return LR"(\\?\)" + *full;
}

std::error_code LastWin32Error() {
  // Each portable condition with the Windows errors that mean it.
  struct Meaning {
    std::errc portable;
    std::initializer_list<DWORD> errors;
  };
  static const Meaning kMeanings[] = {
      {std::errc::no_such_file_or_directory,
       {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE, ERROR_BAD_NETPATH}},
      {std::errc::permission_denied, {ERROR_ACCESS_DENIED}},
      {std::errc::device_or_resource_busy, {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION}},
      {std::errc::file_exists, {ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS}},
      {std::errc::no_space_on_device, {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL}},
      {std::errc::directory_not_empty, {ERROR_DIR_NOT_EMPTY}},
      {std::errc::invalid_argument, {ERROR_INVALID_NAME}},
  };
  const DWORD error = GetLastError();
  for (const Meaning& meaning : kMeanings)
    for (DWORD each : meaning.errors)
      if (each == error) return std::make_error_code(meaning.portable);
  return {static_cast<int>(error), std::system_category()};
}

}  // namespace zelk::win32
