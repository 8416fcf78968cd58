#include <memory>

#include "engine/file_access.h"

namespace zelk {

std::error_code CopyUpTo(InputFile& from, NativeHandle to, std::uint64_t maxBytes) {
  constexpr std::size_t kChunk = 1 << 16;
  auto buffer = std::make_unique<std::uint8_t[]>(kChunk);
  while (maxBytes > 0) {
    std::size_t count = 0;
    const std::size_t want = maxBytes < kChunk ? static_cast<std::size_t>(maxBytes) : kChunk;
    if (auto error = from.ReadUpTo(buffer.get(), want, count)) return error;
    if (count == 0) return {};
    if (auto error = WriteAll(to, buffer.get(), count)) return error;
    maxBytes -= count;
  }
  return {};
}

}  // namespace zelk
