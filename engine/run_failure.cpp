/*
 * Turns a Refusal into a std::error_code with a category of its own, so that refusals travel
 * through the same return values as system errors. One table gives each refusal its message and
 * its nearest std::errc, and the category looks both up by the number stored in the code.
 */
#include "engine/run_failure.h"

#include <string>

namespace zelk {
namespace {

struct RefusalMeaning {
  Refusal refusal;
  std::errc nearest;
  const char* message;  // for test reports only: the user sees the failure sentence
};

// A Refusal without a row here would still make a code, but one that reads "unknown refusal" and
// equals no std::errc.
constexpr RefusalMeaning kRefusals[] = {
    {Refusal::NoPath, std::errc::invalid_argument, "no input or no key chosen"},
    {Refusal::KeyChangesNothing, std::errc::invalid_argument, "the key would change no byte"},
    {Refusal::NotAFileName, std::errc::invalid_argument, "the output path names no file"},
    {Refusal::OutputIsUsersFile, std::errc::operation_not_permitted, "the output would replace the input or the key"},
    {Refusal::InputChanged, std::errc::resource_unavailable_try_again, "the input changed during the run"},
    {Refusal::NoStagingFolder, std::errc::no_such_file_or_directory, "no private folder for the key copy"},
    {Refusal::NoAlgorithm, std::errc::invalid_argument, "no algorithm selected"},
    {Refusal::InputInUse, std::errc::device_or_resource_busy, "another program holds the input open for writing"},
    {Refusal::KeyCopyReplaced, std::errc::no_such_file_or_directory, "another file stands under the key copy's name"},
};

const RefusalMeaning* MeaningOf(int value) {
  for (const RefusalMeaning& meaning : kRefusals)
    if (static_cast<int>(meaning.refusal) == value) return &meaning;
  return nullptr;
}

class RefusalCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "zelk"; }
  std::string message(int value) const override {
    const RefusalMeaning* meaning = MeaningOf(value);
    return meaning != nullptr ? meaning->message : "unknown refusal";
  }
  // Comparisons with std::errc go through here: a code made from InputInUse finds
  // device_or_resource_busy in its row and so compares equal to it.
  std::error_condition default_error_condition(int value) const noexcept override {
    const RefusalMeaning* meaning = MeaningOf(value);
    return meaning != nullptr ? std::make_error_condition(meaning->nearest) : std::error_condition(value, *this);
  }
};

}  // namespace

std::error_code make_error_code(Refusal refusal) {
  // Categories are compared by address, so all refusal codes must share this one object.
  static const RefusalCategory category;
  return {static_cast<int>(refusal), category};
}

}  // namespace zelk
