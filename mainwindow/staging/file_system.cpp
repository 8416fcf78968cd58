#include "mainwindow/staging/file_system.h"

namespace zelk {

std::error_code FileSystem::CopyFile(const std::string& source, std::uint64_t maxBytes) {
  if (folder_ == nullptr) return std::make_error_code(std::errc::bad_file_descriptor);
  const std::string name = GetFileName(source);
  if (!IsPlainName(name)) return std::make_error_code(std::errc::invalid_argument);
  InputFile from;
  if (auto error = from.Open(source)) return error;
  NativeHandle to{};
  if (auto error = CreateCopy(name, to)) return error;
  std::error_code error = CopyUpTo(from, to, maxBytes);
  if (auto closing = CloseCopy(to); closing && !error) error = closing;
  // A partial copy would be read as a shorter key: leave no copy rather than a wrong one.
  if (error) DeleteFile(name);
  return error;
}

}  // namespace zelk
