#include "mainwindow/staging/staging_folder.h"

#include <vector>

#include "engine/interrupt_cleanup.h"

namespace zelk {

std::error_code StagingFolder::CopyKey(const std::string& source, std::size_t maxBytes) {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  if (!CopyPath().empty()) return std::make_error_code(std::errc::device_or_resource_busy);
  // The key is read first, however slow its drive: making and writing the copy is then one
  // short step, which an interruption (that may close the copy) waits for.
  InputFile from;
  if (auto error = from.Open(source)) return error;
  std::vector<std::uint8_t> bytes(maxBytes);
  std::size_t count = 0;
  if (auto error = from.ReadUpTo(bytes.data(), bytes.size(), count)) return error;
  InterruptionsHeld held;
  NativeHandle to{};
  if (auto error = CreateCopy(to)) return error;
  // A partial copy would be read as a shorter key: no copy rather than a wrong one.
  std::error_code error = WriteAll(to, bytes.data(), count);
  if (error) DeleteCopy();
  return error;
}

}  // namespace zelk
