#include "mainwindow/staging/staging_location.h"

#include <windows.h>

#include "engine/win32/path.h"
#include "engine/win32/utf16.h"

namespace zelk {

using win32::Utf8FromWide;

// "TEMPZelk" in the user's own temporary folder, which only that user can enter,
// rather than a folder at the root of C: that every account shares.
std::optional<std::string> DefaultStagingFolder() {
  wchar_t buffer[MAX_PATH + 1];  // the longest path GetTempPath gives
  DWORD size = GetTempPathW(MAX_PATH + 1, buffer);
  if (size == 0 || size > MAX_PATH) return std::nullopt;
  std::wstring folder(buffer, size);
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  if (folder.back() != L'\\') folder += L'\\';
  std::optional<std::string> utf8 = Utf8FromWide(folder);
  if (!utf8) return std::nullopt;
  return *utf8 + kStagingFolderName;
}

}  // namespace zelk
