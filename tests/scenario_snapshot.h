#pragma once

// Everything under a test's folder, links not followed, to tell what a run changed: what
// each entry is, holds and shows.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "tests/temp_dir.h"

namespace zelk::testing {

struct Entry {
  std::filesystem::file_type type;
  Bytes bytes;
  std::uint32_t permissions;
  bool operator==(const Entry&) const = default;
};
// By path relative to the folder, with forward slashes.
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const TempDir& dir);
// One line per entry: its name, size and permissions.
std::string Describe(const Snapshot& snapshot);

}  // namespace zelk::testing
