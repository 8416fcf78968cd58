#pragma once

// Linux: runs the system's tools (mkfs, mount, losetup...) for a test's set-up.

#include <optional>
#include <string>
#include <vector>

namespace zelk::testing {

// The tool's path; the tools live in sbin, which a normal user's PATH may lack.
std::optional<std::string> Tool(const std::string& name);

// Runs a tool with its output to /dev/null, or into output; true when it exits with 0.
bool RunTool(const std::vector<std::string>& command, std::string* output = nullptr);

}  // namespace zelk::testing
