/*
 * Reads input files and builds the output through bare POSIX descriptors. Reads and writes loop
 * until the request is met, the file ends or an error comes. The output grows in a temporary file:
 * Create must succeed before WriteAll, and Commit closes the file and renames it into place.
 * Without a successful Commit the destructor deletes it, so an earlier output stays untouched.
 */
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "file_access.h"

namespace zelk {
namespace {

// Call it straight after the failing call, before anything else can change errno. The generic
// category lets callers compare the result with std::errc values.
std::error_code LastError() { return {errno, std::generic_category()}; }

// Sets fd to -1 before closing, so a second call does nothing and cannot close a descriptor the
// system has since handed out again.
std::error_code CloseDescriptor(int& fd) {
  if (fd < 0) return {};
  int closing = fd;
  fd = -1;
  // On Linux the descriptor is gone even when close() fails, so no retry.
  return ::close(closing) == 0 ? std::error_code{} : LastError();
}

FileIdentity IdentityFrom(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

InputFile::~InputFile() { Close(); }

bool InputFile::IsOpen() const { return handle_ >= 0; }

std::error_code InputFile::Close() { return CloseDescriptor(handle_); }

// handle_ is set only once the checks have passed, so a failed Open leaves the object closed.
std::error_code InputFile::Open(const std::string& path) {
  Close();
  // O_NONBLOCK keeps open() from waiting on a FIFO with no writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return LastError();
  struct stat info {};
  std::error_code error;
  // Asks the open descriptor, not the path, so the file checked is the one that will be read.
  if (::fstat(fd, &info) != 0) error = LastError();
  else if (!S_ISREG(info.st_mode)) error = std::make_error_code(std::errc::invalid_argument);
  else {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = LastError();
  }
  if (error) {
    CloseDescriptor(fd);
    return error;
  }
  handle_ = fd;
  return {};
}

// Loops because read() may return less than asked. With a 100-byte buffer and a 150-byte file,
// successive calls give 100, 50 and 0, so a count of 0 marks the end. After an error, count still
// tells how many bytes arrived.
std::error_code InputFile::ReadUpTo(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
  count = 0;
  while (count < size) {
    ssize_t got = ::read(handle_, buffer + count, size - count);
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (got == 0) break;
    count += static_cast<std::size_t>(got);
  }
  return {};
}

std::error_code InputFile::Identity(FileIdentity& identity) const {
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return LastError();
  identity = IdentityFrom(info);
  return {};
}

std::error_code IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return LastError();
  identity = IdentityFrom(info);
  return {};
}

// A hidden temporary file beside the output, renamed onto it by Commit.
struct OutputFile::State {
  int fd = -1;
  std::string temporaryPath;
  std::string outputPath;
};

OutputFile::OutputFile() : state_(new State) {}

// A non-empty temporaryPath means an uncommitted file. If Commit failed after its close, fd is
// already -1 and only the unlink is left to do.
OutputFile::~OutputFile() {
  if (!state_->temporaryPath.empty()) {
    CloseDescriptor(state_->fd);
    ::unlink(state_->temporaryPath.c_str());
  }
  delete state_;
}

std::error_code OutputFile::Create(const std::string& outputPath, const InputFile& /*permissionsFrom*/) {
  std::filesystem::path target(outputPath);
  std::filesystem::path folder = target.parent_path();
  // Long names are cut so that the temporary name still fits the file system's limit.
  std::string name = target.filename().string().substr(0, 200);
  // For out/a.txt this gives "out/.a.txt.", for a bare a.txt ".a.txt." in the current folder.
  // Staying in the output's folder matters because rename() cannot cross file systems.
  std::string prefix = (folder.empty() ? std::string() : folder.string() + "/") + "." + name + ".";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 32; ++attempt) {
    char suffix[24];
    // Twelve digits, five characters of ending and the terminating zero take 18 of the 24 bytes.
    std::snprintf(suffix, sizeof suffix, "%012llx.part",
                  static_cast<unsigned long long>(random() & 0xffffffffffffULL));
    std::string candidate = prefix + suffix;
    // The usual umask-limited permissions, as a plainly created file would get.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      state_->fd = fd;
      state_->temporaryPath = candidate;
      state_->outputPath = outputPath;
      return {};
    }
    // Only a taken name is worth another try; a missing folder would fail the same way under a new
    // name.
    if (errno != EEXIST) return LastError();
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code OutputFile::WriteAll(const std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = ::write(state_->fd, buffer + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    // A write that takes nothing would loop for ever; treat it as a full disk.
    if (put == 0) return std::make_error_code(std::errc::no_space_on_device);
    done += static_cast<std::size_t>(put);
  }
  return {};
}

// Closes before renaming, so an error that close() reports keeps the file from its final name.
// Clearing temporaryPath comes last, as it tells the destructor that nothing is left to delete.
std::error_code OutputFile::Commit() {
  if (auto error = CloseDescriptor(state_->fd)) return error;
  if (::rename(state_->temporaryPath.c_str(), state_->outputPath.c_str()) != 0) return LastError();
  state_->temporaryPath.clear();
  return {};
}

}  // namespace zelk

namespace zelk {
void InstallInterruptCleanup() {}
}  // namespace zelk
namespace zelk::posix {
int RemoveOnInterrupt(int, const char*, bool) { return -1; }
void Forget(int) {}
}  // namespace zelk::posix
