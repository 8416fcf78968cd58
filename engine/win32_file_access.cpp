// Placeholder until the Win32 file layer lands: every operation fails.
#include "file_access.h"

namespace zelk {
namespace {
// Not a file's own error: callers can tell an operation that does not exist here from a missing or
// locked file.
std::error_code NotYet() { return std::make_error_code(std::errc::function_not_supported); }
}  // namespace

// The source gives up its handle, so that two objects never hold the same one.
InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
InputFile& InputFile::operator=(InputFile&& other) noexcept {
  handle_ = other.handle_;
  other.handle_ = nullptr;
  return *this;
}
InputFile::~InputFile() = default;
// Open never succeeds here, so no object is open and Close has nothing to report.
bool InputFile::IsOpen() const { return false; }
std::error_code InputFile::Close() { return {}; }
std::error_code InputFile::Open(const std::string&) { return NotYet(); }
// count is set even on failure, so a caller never reads a stale length.
std::error_code InputFile::ReadUpTo(std::uint8_t*, std::size_t, std::size_t& count) { count = 0; return NotYet(); }
std::error_code InputFile::Identity(FileIdentity&) const { return NotYet(); }
std::error_code IdentityOf(const std::string&, FileIdentity&) { return NotYet(); }
// Empty, but it must be complete for new and delete below.
struct OutputFile::State {};
OutputFile::OutputFile() : state_(new State) {}
OutputFile::~OutputFile() { delete state_; }
std::error_code OutputFile::Create(const std::string&, const InputFile&) { return NotYet(); }
std::error_code OutputFile::WriteAll(const std::uint8_t*, std::size_t) { return NotYet(); }
std::error_code OutputFile::Commit() { return NotYet(); }

}  // namespace zelk
