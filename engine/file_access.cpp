/*
 * Moves an open input from one object to another, and repeats single reads and writes until a
 * whole block is through. One call may move fewer bytes than asked, so both loops resume where the
 * last one stopped.
 */
#include "engine/file_access.h"

#include "engine/native_io.h"

namespace zelk {

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_), guarded_(other.guarded_) {
  // The source must give up the handle: its destructor calls Close too.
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
    // The end of the file is no error: the caller sees count below size.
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

}  // namespace zelk
