/*
 * Tries environment variables in turn, builds a path from the first usable one and creates nothing
 * on disk.
 */
#include "mainwindow/staging/staging_location.h"

#include <cstdlib>
#include <sys/stat.h>


namespace zelk {
namespace {

std::optional<std::string> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // A relative value would depend on the current folder, so it counts as unset, as does an empty
  // one.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> DefaultStagingFolder() {
  std::optional<std::string> base = AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
  // Only the runtime folder must already exist.
  if (!base || !IsFolder(*base)) base = AbsoluteFromEnvironment("XDG_CACHE_HOME");
  if (!base) {
    std::optional<std::string> home = AbsoluteFromEnvironment("HOME");
    if (home) base = *home + "/.cache";
  }
  if (!base) return std::nullopt;
  return *base + "/" + kStagingFolderName;
}

}  // namespace zelk
