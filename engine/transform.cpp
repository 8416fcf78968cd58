#include "engine/transform.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <span>

#include "engine/key_stream.h"
#include "engine/file_access.h"

namespace zelk {
namespace {

// The page of x86-64 and of most systems; where pages are larger the alignment helps less,
// and is never wrong.
constexpr std::size_t kPageSize = 4096;
// The key cycle laid out over this many bytes (see Transform). A stretch of no whole cycle
// would be empty, and the loop over a block would never end.
constexpr std::size_t kKeyStretch = 4096;
static_assert(kKeyStretch >= KeyStream::kMaxCycle);

// The output must not be the input or a key: replacing it would destroy the user's file.
// Only an output that does not exist yet is surely none of them.
bool OutputMayBeOneOf(const std::string& outputPath, std::span<const FileIdentity> kept) {
  FileIdentity output;
  if (auto error = IdentityOf(outputPath, output)) return error != std::errc::no_such_file_or_directory;
  return std::find(kept.begin(), kept.end(), output) != kept.end();
}

struct PageAlignedDelete {
  void operator()(std::uint8_t* block) const { ::operator delete[](block, std::align_val_t{kPageSize}); }
};

}  // namespace

RunFailure Transform(const TransformPaths& paths, CipherMode mode) {
  auto failed = [](FailedStep step, std::error_code error) { return RunFailure{step, error}; };
  constexpr FailedStep kOpening = FailedStep::Opening;
  if (std::filesystem::path(paths.output).filename().empty()) return failed(kOpening, Refusal::NotAFileName);
  InputFile input;
  if (auto error = input.OpenGuarded(paths.input)) return failed(kOpening, error);
  KeyStream keyStream;
  if (auto error = keyStream.Open(paths.key, paths.keyCopy ? &*paths.keyCopy : nullptr)) return failed(kOpening, error);

  // The staged copy is not the key the user chose: the chosen one is kept as well. A chosen
  // key that is gone cannot be the output; one that cannot be asked might be.
  std::array<FileIdentity, 3> kept;
  std::size_t keptCount = 2;
  if (auto error = input.Identity(kept[0])) return failed(kOpening, error);
  if (paths.keyCopy) kept[1] = *paths.keyCopy;
  else if (auto error = IdentityOf(paths.key, kept[1])) return failed(kOpening, error);
  if (!paths.chosenKey.empty()) {
    std::error_code error = IdentityOf(paths.chosenKey, kept[2]);
    if (!error) ++keptCount;
    else if (error != std::errc::no_such_file_or_directory) return failed(kOpening, error);
  }
  if (OutputMayBeOneOf(paths.output, {kept.data(), keptCount})) return failed(kOpening, Refusal::OutputIsUsersFile);

  FileVersion before;
  if (auto error = input.Version(before)) return failed(kOpening, error);
  OutputFile output;
  if (auto error = output.Create(paths.output, input)) return failed(kOpening, error);

  // The key cycle repeated over a few KiB, plus one more cycle so that a stretch
  // starting at any position is one contiguous run. Small enough to stay in L1.
  std::span<const std::uint8_t> cycle = keyStream.Cycle();
  const std::size_t stretch = (kKeyStretch / cycle.size()) * cycle.size();
  std::array<std::uint8_t, kKeyStretch + KeyStream::kMaxCycle> keyRun;
  for (std::size_t i = 0; i < stretch + cycle.size(); ++i) keyRun[i] = cycle[i % cycle.size()];

  // Page-aligned, as the kernel copies to and from whole pages much faster.
  // Aligned operator new rather than std::aligned_alloc, which mingw's C library lacks.
  std::unique_ptr<std::uint8_t[], PageAlignedDelete> block(static_cast<std::uint8_t*>(
      ::operator new[](kTransformBlockSize, std::align_val_t{kPageSize}, std::nothrow)));
  if (!block) return failed(kOpening, std::make_error_code(std::errc::not_enough_memory));

  std::uint64_t read = 0;
  for (;;) {
    std::size_t count = 0;
    if (auto error = input.ReadUpTo(block.get(), kTransformBlockSize, count)) return failed(FailedStep::Reading, error);
    // A writer let in (Linux gives up its lease at once) ends the run here, not at the end.
    if (input.WriterCame()) return failed(FailedStep::Reading, Refusal::InputChanged);
    if (count == 0) break;
    read += count;
    // Every stretch is whole cycles long, so all of them start at the same key position.
    const std::uint8_t* key = keyRun.data() + (keyStream.Position() - 1);
    for (std::size_t done = 0; done < count; done += stretch)
      ApplyRule(mode, block.get() + done, key, std::min(stretch, count - done));
    if (auto error = output.WriteAll(block.get(), count)) return failed(FailedStep::Writing, error);
    keyStream.Advance(count);
  }

  // Another program that cut, grew or rewrote the input meanwhile leaves an output that is
  // neither the old input nor the new one transformed: no success, the earlier output stays.
  // So does a file whose bytes are not what its size said (a file under /proc says 0).
  FileVersion after;
  if (auto error = input.Version(after)) return failed(FailedStep::Reading, error);
  if (after != before || read != before.size || input.WriterCame())
    return failed(FailedStep::Reading, Refusal::InputChanged);
  keyStream.Close();
  if (auto error = input.Close()) return failed(FailedStep::Committing, error);
  if (auto error = output.Commit()) return failed(FailedStep::Committing, error);
  return {};
}

}  // namespace zelk
