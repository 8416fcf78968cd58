#pragma once

#include <optional>
#include <string>

namespace zelk {

// The staging folder's own name, in whichever folder it is made.
inline constexpr const char* kStagingFolderName = "TEMPZelk";

// The private folder where staged key copies go: "TEMPZelk" in the user's runtime
// folder when the desktop provides one, else in the user's cache folder. None when
// neither can be found.
std::optional<std::string> DefaultStagingFolder();

}  // namespace zelk
