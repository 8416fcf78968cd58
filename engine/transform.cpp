#include "transform.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <stdio.h>
#include <unistd.h>

#include "key_stream.h"
#include "posix_file.h"

namespace zelk {
namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kKeyStretch = 4096;

// A new file beside the output; removed again unless committed.
class TemporaryOutput {
 public:
  TemporaryOutput() = default;
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;
  ~TemporaryOutput() {
    if (!path_.empty()) {
      file_.Close();
      ::unlink(path_.c_str());
    }
  }

  std::error_code Create(const std::string& outputPath) {
    std::filesystem::path target(outputPath);
    std::filesystem::path folder = target.parent_path();
    // Long names are cut so that the temporary name still fits the file system's limit.
    std::string name = target.filename().string().substr(0, 200);
    std::string prefix = (folder.empty() ? std::string() : folder.string() + "/") + "." + name + ".";
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 32; ++attempt) {
      char suffix[24];
      std::snprintf(suffix, sizeof suffix, "%012llx.part",
                    static_cast<unsigned long long>(random() & 0xffffffffffffULL));
      std::string candidate = prefix + suffix;
      // The usual umask-limited permissions, as a plainly created file would get.
      int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (fd >= 0) {
        file_ = PosixFile(fd);
        path_ = candidate;
        return {};
      }
      if (errno != EEXIST) return LastError();
    }
    return std::make_error_code(std::errc::file_exists);
  }

  PosixFile& File() { return file_; }

  std::error_code CommitTo(const std::string& outputPath) {
    if (auto error = file_.Close()) return error;
    if (::rename(path_.c_str(), outputPath.c_str()) != 0) return LastError();
    path_.clear();
    return {};
  }

 private:
  PosixFile file_;
  std::string path_;
};

// The output must not be the input or the key: replacing it would destroy the user's file.
bool OutputIsInputOrKey(const std::string& outputPath, const FileIdentity& input, const FileIdentity& key) {
  FileIdentity output;
  if (IdentityOf(outputPath, output)) return false;
  return output == input || output == key;
}

}  // namespace

std::error_code Transform(const TransformPaths& paths, CipherMode mode) {
  if (std::filesystem::path(paths.output).filename().empty()) return std::make_error_code(std::errc::invalid_argument);
  PosixFile input;
  if (auto error = PosixFile::OpenRegularForReading(paths.input, input)) return error;
  KeyStream keyStream;
  if (auto error = keyStream.Open(paths.key)) return error;

  FileIdentity inputIdentity, keyIdentity;
  if (auto error = IdentityOf(input, inputIdentity)) return error;
  if (auto error = IdentityOf(paths.key, keyIdentity)) return error;
  if (OutputIsInputOrKey(paths.output, inputIdentity, keyIdentity))
    return std::make_error_code(std::errc::operation_not_permitted);

  TemporaryOutput output;
  if (auto error = output.Create(paths.output)) return error;

  // The key cycle repeated over a few KiB, plus one more cycle so that a stretch
  // starting at any position is one contiguous run. Small enough to stay in L1.
  std::span<const std::uint8_t> cycle = keyStream.Cycle();
  const std::size_t stretch = (kKeyStretch / cycle.size()) * cycle.size();
  std::array<std::uint8_t, kKeyStretch + KeyStream::kMaxCycle> keyRun;
  for (std::size_t i = 0; i < stretch + cycle.size(); ++i) keyRun[i] = cycle[i % cycle.size()];

  // Page-aligned, as the kernel copies to and from whole pages much faster.
  auto block = std::unique_ptr<std::uint8_t[], decltype(&std::free)>(
      static_cast<std::uint8_t*>(std::aligned_alloc(kPageSize, kTransformBlockSize)), &std::free);
  if (!block) return std::make_error_code(std::errc::not_enough_memory);

  for (;;) {
    std::size_t count = 0;
    if (auto error = input.ReadUpTo(block.get(), kTransformBlockSize, count)) return error;
    if (count == 0) break;
    // Every stretch is whole cycles long, so all of them start at the same key position.
    const std::uint8_t* key = keyRun.data() + (keyStream.Position() - 1);
    for (std::size_t done = 0; done < count; done += stretch)
      ApplyRule(mode, block.get() + done, key, std::min(stretch, count - done));
    if (auto error = output.File().WriteAll(block.get(), count)) return error;
    keyStream.Advance(count);
  }

  keyStream.Close();
  if (auto error = input.Close()) return error;
  return output.CommitTo(paths.output);
}

}  // namespace zelk
