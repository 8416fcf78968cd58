#include "engine/file_access.h"

#include <memory>

#include "engine/native_io.h"

namespace zelk {

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_), guarded_(other.guarded_) {
  other.handle_ = InvalidHandle();
  other.guarded_ = false;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    guarded_ = other.guarded_;
    other.handle_ = InvalidHandle();
    other.guarded_ = false;
  }
  return *this;
}

InputFile::~InputFile() { Close(); }

bool InputFile::IsOpen() const { return handle_ != InvalidHandle(); }

std::error_code InputFile::ReadUpTo(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  count = 0;
  while (count < size) {
    std::size_t got = 0;
    if (auto error = ReadOnce(handle_, buffer + count, size - count, got)) return error;
    if (got == 0) break;
    count += got;
  }
  return {};
}

std::error_code WriteAll(NativeHandle to, const std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    std::size_t put = 0;
    if (auto error = WriteOnce(to, buffer + done, size - done, put)) return error;
    // A write that takes nothing would loop for ever: the disk is full.
    if (put == 0) return std::make_error_code(std::errc::no_space_on_device);
    done += put;
  }
  return {};
}

std::error_code CopyUpTo(InputFile& from, NativeHandle to, std::uint64_t maxBytes) {
  // Any size copies the same bytes; staging copies no more than a key's cycle.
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
