#pragma once

// Linux: runs the system's tools (mkfs, mount, losetup...) for a test's set-up.

#include <string>
#include <vector>

namespace zelk::testing {

// Runs a tool, found in sbin too, which a normal user's PATH may lack, with its output to
// /dev/null, or into output; true when it exits with 0.
bool RunTool(const std::vector<std::string>& command, std::string* output = nullptr);

}  // namespace zelk::testing
