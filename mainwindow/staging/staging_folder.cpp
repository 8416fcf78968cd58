#include "mainwindow/staging/file_system.h"

#include <algorithm>

namespace zelk {

std::error_code FileSystem::CopyFile(const std::string& source, std::uint64_t maxBytes) {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  const std::string name = GetFileName(source);
  if (!IsPlainName(name)) return std::make_error_code(std::errc::invalid_argument);
  InputFile from;
  if (auto error = from.Open(source)) return error;
  NativeHandle to{};
  if (auto error = CreateCopy(name, to)) return error;
  std::error_code error = CopyUpTo(from, to, maxBytes);
  if (auto closing = CloseCopy(to); closing && !error) error = closing;
  // A partial copy would be read as a shorter key: leave no copy rather than a wrong one.
  if (error) DeleteFile(name);
  return error;
}

std::error_code FileSystem::RemoveLeftovers(const std::vector<std::string>& keep) {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  // Names first, then removals.
  std::vector<std::string> names;
  if (auto error = FilesInFolder(names)) return error;
  std::error_code first;
  for (const std::string& name : names) {
    // One of the user's files, or a link to one, may be the very path they chose.
    const bool users = std::any_of(keep.begin(), keep.end(),
                                   [&](const std::string& path) { return !path.empty() && SameFile(name, path); });
    if (users) continue;
    if (auto error = DeleteFile(name); error && !first) first = error;
  }
  return first;
}

}  // namespace zelk
