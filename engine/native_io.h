#pragma once

#include <cstddef>
#include <cstdint>
#include <system_error>

#include "engine/file_access.h"

namespace zelk {

// One read or one write on an open file, which each platform's file layer gives; the loops
// around them are the same everywhere. count receives the bytes moved: 0 at the end of the
// file, or when a write took nothing. An interrupted call is retried inside.
std::error_code ReadOnce(NativeHandle from, std::uint8_t* buffer, std::size_t size, std::size_t& count);
std::error_code WriteOnce(NativeHandle to, const std::uint8_t* buffer, std::size_t size, std::size_t& count);

}  // namespace zelk
