// Placeholder until the Win32 file layer lands: no staging folder.
#include "staging_location.h"

namespace zelk {

std::optional<std::string> DefaultStagingFolder() { return std::nullopt; }

}  // namespace zelk
