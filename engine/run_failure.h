#pragma once

#include <system_error>

namespace zelk {

// Where a command failed and why. The user sees only the failure sentence; this is kept so
// that a test can tell a full disk from a refused key.
enum class FailedStep {
  None,
  Staging,     // the key copy made before the run
  Opening,     // the paths checked, the input, key and output opened or refused
  Reading,     // the input read, and found unchanged at its end
  Writing,     // the output written
  Committing,  // the output flushed and put in place, the files closed
};

struct RunFailure {
  FailedStep step = FailedStep::None;
  std::error_code error;
  explicit operator bool() const { return step != FailedStep::None; }
};

// The program's own refusals, each with a code of its own. Each also compares equal to the
// nearest portable condition (std::errc), as the system's own errors do.
enum class Refusal {
  NoPath = 1,          // no input or no key chosen: invalid_argument
  KeyChangesNothing,   // a key with no byte, or only zero bytes taking part: invalid_argument
  NotAFileName,        // an output path with no file name: invalid_argument
  OutputIsUsersFile,   // the output would replace the input or a key: operation_not_permitted
  InputChanged,        // another program cut, grew, rewrote or opened for writing the input during the run:
                       // resource_unavailable_try_again
  NoStagingFolder,     // no private folder to stage the key in: no_such_file_or_directory
  NoAlgorithm,         // no option selected, so no byte rule: invalid_argument
  InputInUse,          // another program holds the input open for writing: device_or_resource_busy
  KeyCopyReplaced,     // the staged copy's name leads to another file: no_such_file_or_directory
};

std::error_code make_error_code(Refusal refusal);

}  // namespace zelk

template <>
struct std::is_error_code_enum<zelk::Refusal> : std::true_type {};
