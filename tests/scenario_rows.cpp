#include "tests/scenario_rows.h"

namespace zelk::testing {

// The one rule for the outcome: a run succeeds when it can write its output without
// touching the input, the chosen key or a file the user made read-only, with a key that
// changes the bytes, and when the disk takes the whole output. A failure fails where and
// as it should: a full disk as a full disk, not as a refused key.
RunFailure ExpectedFailure(const Scenario& s) {
  // A staging folder that takes no copy fails the command first, before any run.
  if (s.staging && s.inStaging == InStaging::ImmutableFolder)
    return {FailedStep::Staging, std::make_error_code(std::errc::operation_not_permitted)};
  // Known at the input's opening, before the output is looked at.
  if (s.inputHeldForWriting) return {FailedStep::Opening, Refusal::InputInUse};
  switch (s.atOutput) {
    case AtOutput::ReadOnlyOutput:
      return {FailedStep::Opening, std::make_error_code(std::errc::permission_denied)};
    case AtOutput::TheKey:
    case AtOutput::LinkToKey:
    case AtOutput::HardLinkToKey:
    case AtOutput::LinkToInput:
    case AtOutput::HardLinkToInput:
      return {FailedStep::Opening, Refusal::OutputIsUsersFile};
    case AtOutput::Nothing:
    case AtOutput::EarlierOutput:
    case AtOutput::LinkElsewhere:
      break;
  }
  if (s.key == Key::AllZero) return {FailedStep::Opening, Refusal::KeyChangesNothing};
  if (s.fault == InjectedFault::kFailingWrite) return {FailedStep::Writing, InjectedFault(s.fault).Error()};
  if (s.fault == InjectedFault::kFailingFlush) return {FailedStep::Committing, InjectedFault(s.fault).Error()};
  return {};
}

const char* StepName(FailedStep step) {
  static const char* const kNames[] = {"none", "staging", "opening", "reading", "writing", "committing"};
  return kNames[static_cast<int>(step)];
}

std::vector<Scenario> Scenarios() {
  using enum AtOutput;
  std::vector<Scenario> all;
  // The everyday runs: both commands, both algorithms, staged or not, over each usual
  // state of the output path.
  for (Command command : {Command::Crypter, Command::Decrypter})
    for (Algorithm algorithm : {Algorithm::Somme, Algorithm::Xor})
      for (bool staging : {false, true})
        for (AtOutput at : {Nothing, EarlierOutput, ReadOnlyOutput}) all.push_back({command, algorithm, staging, at});
  for (bool staging : {false, true}) {
    all.push_back({Command::Crypter, Algorithm::Xor, staging, LinkElsewhere});
    // The user's own files at the output path, as they stand or through links.
    for (AtOutput at : {TheKey, LinkToKey, HardLinkToKey})
      all.push_back({Command::Decrypter, Algorithm::Somme, staging, at});
    for (AtOutput at : {LinkToInput, HardLinkToInput}) all.push_back({Command::Crypter, Algorithm::Somme, staging, at});
    // A key that changes nothing (a disk image's first bytes) must not pass for encryption.
    all.push_back({staging ? Command::Decrypter : Command::Crypter, Algorithm::Xor, staging, EarlierOutput, Key::AllZero});
    // Disks that fail under the run.
    for (auto fault : {InjectedFault::kFailingWrite, InjectedFault::kFailingFlush})
      for (AtOutput at : {Nothing, EarlierOutput}) all.push_back({Command::Crypter, Algorithm::Somme, staging, at, Key::Beside, fault});
    // An input another program is writing (a database, a disk image) would come out half old,
    // half new.
    const InStaging empty = InStaging::Empty;
    all.push_back({Command::Crypter, Algorithm::Xor, staging, EarlierOutput, Key::Beside, InjectedFault::kNone, empty, true});
    all.push_back({Command::Decrypter, Algorithm::Somme, staging, Nothing, Key::Beside, InjectedFault::kNone, empty, true});
  }
  // A key chosen from inside the staging folder is the user's file, not a copy of ours.
  all.push_back({Command::Crypter, Algorithm::Somme, true, AtOutput::Nothing, Key::InsideStaging});
  all.push_back({Command::Decrypter, Algorithm::Xor, true, AtOutput::EarlierOutput, Key::InsideStaging});
  // The user's files in the staging folder, whatever their names: each run keeps them and
  // reads the copy it made itself.
  using enum InStaging;
  for (InStaging in : {InputNamedLikeKey, InputLinkNamedLikeKey, InputHardLinkNamedLikeKey, EarlierOutputNamedLikeKey,
                       EarlierStagedRun, UnrelatedFile, ReadOnlyNamedLikeKey, HeldOpenNamedLikeKey, ImmutableNamedLikeKey,
                       OtherCaseNamedLikeKey, FileNamedLikeCopy, LookalikeOfCopy, ImmutableFolder})
    all.push_back({Command::Crypter, Algorithm::Xor, true, Nothing, Key::Beside, InjectedFault::kNone, in});
  for (InStaging in : {InputNamedLikeKey, EarlierOutputNamedLikeKey, ReadOnlyNamedLikeKey})
    all.push_back({Command::Decrypter, Algorithm::Somme, true, EarlierOutput, Key::Beside, InjectedFault::kNone, in});
  // Unstaged, the staging folder is not even looked into.
  all.push_back({Command::Crypter, Algorithm::Somme, false, Nothing, Key::Beside, InjectedFault::kNone, FileNamedLikeCopy});
  return all;
}

std::string Name(const Scenario& s) {
  static const char* const kAtOutput[] = {"NoOutput",  "EarlierOutput", "ReadOnlyOutput", "OutputLinkElsewhere",
                                          "OutputIsTheKey", "OutputLinkToKey", "OutputHardLinkToKey",
                                          "OutputLinkToInput", "OutputHardLinkToInput"};
  std::string name = s.command == Command::Crypter ? "Crypter" : "Decrypter";
  name += s.algorithm == Algorithm::Somme ? "_Somme" : "_Xor";
  name += s.staging ? "_Staged_" : "_Unstaged_";
  name += kAtOutput[static_cast<int>(s.atOutput)];
  if (s.key == Key::InsideStaging) name += "_KeyInsideStaging";
  if (s.key == Key::AllZero) name += "_AllZeroKey";
  if (s.fault == InjectedFault::kFailingWrite) name += "_FailingWrite";
  if (s.fault == InjectedFault::kFailingFlush) name += "_FailingFlush";
  static const char* const kInStaging[] = {
      "",                            "_InputNamedLikeKeyInStaging", "_InputLinkNamedLikeKeyInStaging",
      "_InputHardLinkNamedLikeKeyInStaging", "_EarlierOutputNamedLikeKeyInStaging", "_EarlierStagedRunInStaging",
      "_UnrelatedFileInStaging",     "_ReadOnlyNamedLikeKeyInStaging", "_HeldOpenNamedLikeKeyInStaging",
      "_ImmutableNamedLikeKeyInStaging", "_OtherCaseNamedLikeKeyInStaging", "_FileNamedLikeCopyInStaging",
      "_LookalikeOfCopyInStaging", "_ImmutableFolderAsStaging"};
  name += kInStaging[static_cast<int>(s.inStaging)];
  if (s.inputHeldForWriting) name += "_InputHeldForWriting";
  return name;
}

void PrintTo(const Scenario& s, std::ostream* out) { *out << Name(s); }

CipherMode CipherModeOf(const Scenario& s) {
  if (s.algorithm == Algorithm::Xor) return CipherMode::Xor;
  return s.command == Command::Crypter ? CipherMode::SumEncrypt : CipherMode::SumDecrypt;
}

}  // namespace zelk::testing
