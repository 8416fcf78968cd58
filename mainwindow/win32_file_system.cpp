// Placeholder until the Win32 file layer lands: every operation fails.
#include "file_system.h"

#include <filesystem>

namespace zelk {
namespace {
std::error_code NotYet() { return std::make_error_code(std::errc::function_not_supported); }
}  // namespace

std::string FileSystem::GetFileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}
std::error_code FileSystem::DeleteFile(const std::string&) { return NotYet(); }
std::error_code FileSystem::CreateFolder(const std::string&) { return NotYet(); }
std::error_code FileSystem::CopyFile(const std::string&, const std::string&) { return NotYet(); }
std::error_code FileSystem::DeleteFolder(const std::string&) { return NotYet(); }
bool FileSystem::IsOwnFolderOrAbsent(const std::string&) { return false; }
bool FileSystem::SameFile(const std::string&, const std::string&) { return false; }

}  // namespace zelk
