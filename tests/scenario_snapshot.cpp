/*
 * Flattens a folder tree into a map that == can compare, and prints such a map for a failing test.
 * Only regular files have their bytes read; a link or folder is recorded by type and permissions
 * alone.
 */
#include "tests/scenario_snapshot.h"

#include <cstdio>

#include "tests/scenario_means.h"

namespace zelk::testing {

Snapshot Take(const TempDir& dir) {
  Snapshot snapshot;
  for (const auto& item : std::filesystem::recursive_directory_iterator(FsPath(dir.Path()))) {
    const std::string path = Utf8(item.path());
    const auto type = item.symlink_status().type();
    // Worked out from the path text alone, so a link keeps its own name instead of being resolved.
    snapshot[Utf8(item.path().lexically_relative(FsPath(dir.Path())).generic_u8string())] = {
        type, type == std::filesystem::file_type::regular ? ReadBytes(path) : Bytes{}, PermissionsOf(path)};
  }
  return snapshot;
}

std::string Describe(const Snapshot& snapshot) {
  std::string text;
  for (const auto& [name, entry] : snapshot) {
    char permissions[16];
    // A 32-bit value needs at most 11 octal digits, so 16 bytes hold it.
    std::snprintf(permissions, sizeof permissions, "%04o", static_cast<unsigned>(entry.permissions));
    text += "\n  " + name + ": " + std::to_string(entry.bytes.size()) + " bytes, permissions " + permissions;
  }
  return text;
}

}  // namespace zelk::testing
