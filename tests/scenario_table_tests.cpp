// Every scene a user can set for a run, run through the window's procedures as the buttons
// run them, and after each run every promise that applies to it: the input and the chosen
// key byte for byte as before; on success the output exactly right, with the permissions
// it must have; on failure whatever was at the output path as it was; nothing else in the
// folders changed, so no temporary and no staged copy left; the status sentence and the
// pointer as the outcome says. The same table runs on Linux and on Windows; what differs
// (links, read-only files, failing writes) is in scenario_means.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/cipher_mode.h"
#include "mainwindow/form1_logic.h"
#include "tests/fake_common_dialog.h"
#include "tests/reference_rule.h"
#include "tests/scenario_means.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

enum class Command { Crypter, Decrypter };
enum class Algorithm { Somme, Xor };
// What stands at the output path (the input's path followed by ".zlk") before the run.
enum class AtOutput {
  Nothing,
  EarlierOutput,
  ReadOnlyOutput,
  LinkElsewhere,    // a link to a file of the user's that is no part of the run
  TheKey,           // the user chose that very file as key
  LinkToKey,
  HardLinkToKey,
  LinkToInput,
  HardLinkToInput,
};
enum class Key { Beside, InsideStaging, AllZero };

struct Scenario {
  Command command;
  Algorithm algorithm;
  bool staging;
  AtOutput atOutput;
  Key key = Key::Beside;
  InjectedFault::Kind fault = InjectedFault::kNone;
  bool inputHeldForWriting = false;  // by another program, from before the run
};

// The one rule for the outcome: a run succeeds when it can write its output without
// touching the input, the chosen key or a file the user made read-only, with a key that
// changes the bytes, and when the disk takes the whole output. A failure fails where and
// as it should: a full disk as a full disk, not as a refused key.
RunFailure ExpectedFailure(const Scenario& s) {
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
    all.push_back({Command::Crypter, Algorithm::Xor, staging, EarlierOutput, Key::Beside, InjectedFault::kNone, true});
    all.push_back({Command::Decrypter, Algorithm::Somme, staging, Nothing, Key::Beside, InjectedFault::kNone, true});
  }
  // A key chosen from inside the staging folder is the user's file, not a copy of ours.
  all.push_back({Command::Crypter, Algorithm::Somme, true, AtOutput::Nothing, Key::InsideStaging});
  all.push_back({Command::Decrypter, Algorithm::Xor, true, AtOutput::EarlierOutput, Key::InsideStaging});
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
  if (s.inputHeldForWriting) name += "_InputHeldForWriting";
  return name;
}

void PrintTo(const Scenario& s, std::ostream* out) { *out << Name(s); }

// The rule the run applies.
CipherMode CipherModeOf(const Scenario& s) {
  if (s.algorithm == Algorithm::Xor) return CipherMode::Xor;
  return s.command == Command::Crypter ? CipherMode::SumEncrypt : CipherMode::SumDecrypt;
}

// Everything under a folder, links not followed: what each entry is, holds and shows.
struct Entry {
  std::filesystem::file_type type;
  Bytes bytes;
  std::uint32_t permissions;
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const TempDir& dir) {
  Snapshot snapshot;
  for (const auto& item : std::filesystem::recursive_directory_iterator(FsPath(dir.Path()))) {
    const std::string path = Utf8(item.path());
    const auto type = item.symlink_status().type();
    snapshot[Utf8(item.path().lexically_relative(FsPath(dir.Path())).generic_u8string())] = {
        type, type == std::filesystem::file_type::regular ? ReadBytes(path) : Bytes{}, PermissionsOf(path)};
  }
  return snapshot;
}

std::string Describe(const Snapshot& snapshot) {
  std::string text;
  for (const auto& [name, entry] : snapshot) {
    char permissions[16];
    std::snprintf(permissions, sizeof permissions, "%04o", static_cast<unsigned>(entry.permissions));
    text += "\n  " + name + ": " + std::to_string(entry.bytes.size()) + " bytes, permissions " + permissions;
  }
  return text;
}

// Remembers the pointer the window would show, and arms the fault once staging is done.
class RunWatcher : public Form1View {
 public:
  RunWatcher(const MainWindowState& state, InjectedFault& fault) : state_(state), fault_(fault) {}
  void FieldChanged(Field field) override {
    if (field != Field::Pointer) return;
    pointers.push_back(state_.pointer);
    if (state_.pointer == PointerCode::Hourglass) fault_.Arm();
  }
  std::vector<PointerCode> pointers;

 private:
  const MainWindowState& state_;
  InjectedFault& fault_;
};

class ScenarioTest : public ::testing::TestWithParam<Scenario> {
 protected:
  ~ScenarioTest() override { AllowRemoval(dir.Path()); }
  TempDir dir;
};

TEST_P(ScenarioTest, KeepsEveryPromise) {
  const Scenario& s = GetParam();
  const std::string staging = dir / "privé/TEMPZelk";
  std::filesystem::create_directory(FsPath(dir / "privé"));

  const Bytes inputBytes = RandomBytes(70000, 17);
  Bytes keyBytes = RandomBytes(11, 23);
  if (s.key == Key::AllZero) keyBytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6};
  const std::string input = dir.Write("lettre.txt", inputBytes);
  const std::string output = input + ".zlk";
  SetInputPermissions(input);
  std::string key = dir / "clé.bin";
  if (s.key == Key::InsideStaging) {
    std::filesystem::create_directory(FsPath(staging));
    std::filesystem::permissions(FsPath(staging), std::filesystem::perms::owner_all);  // as staging leaves it
    key = staging + "/clé.bin";
  }
  if (s.atOutput == AtOutput::TheKey) key = output;
  dir.Write(key.substr(dir.Path().size() + 1), keyBytes);

  switch (s.atOutput) {
    case AtOutput::EarlierOutput:
    case AtOutput::ReadOnlyOutput:
      dir.Write("lettre.txt.zlk", Bytes{9, 8, 7, 6, 5});
      SetEarlierOutputPermissions(output);
      if (s.atOutput == AtOutput::ReadOnlyOutput) MakeReadOnly(output);
      break;
    case AtOutput::LinkElsewhere:
      if (!MakeSymbolicLink(dir.Write("ailleurs.txt", "autre"), output)) GTEST_SKIP() << "NOT CHECKED: no symbolic links here";
      break;
    case AtOutput::LinkToKey:
    case AtOutput::LinkToInput:
      if (!MakeSymbolicLink(s.atOutput == AtOutput::LinkToKey ? key : input, output))
        GTEST_SKIP() << "NOT CHECKED: no symbolic links here";
      break;
    case AtOutput::HardLinkToKey:
    case AtOutput::HardLinkToInput:
      ASSERT_TRUE(MakeHardLink(s.atOutput == AtOutput::HardLinkToKey ? key : input, output));
      break;
    case AtOutput::Nothing:
    case AtOutput::TheKey:
      break;
  }

  Form1Logic form1(staging);
  MainWindowState& state = form1.State();
  ChooseFiles(form1, input, key);
  ASSERT_EQ(state.Text2, output);
  state.Check1 = s.staging ? 1 : 0;
  state.Option1 = s.algorithm == Algorithm::Somme;
  state.Option2 = !state.Option1;
  InjectedFault fault(s.fault);
  RunWatcher watcher(state, fault);
  form1.SetView(&watcher);

  const Snapshot before = Take(dir);
  const std::string outputName = "lettre.txt.zlk";
  const Entry* earlier = before.contains(outputName) ? &before.at(outputName) : nullptr;
  {
    std::optional<HeldForWriting> held;
    if (s.inputHeldForWriting) {
      ASSERT_TRUE(held.emplace(input).Holds());
    }
    form1.Click(s.command == Command::Crypter ? "Command1" : "Command5");
  }
  form1.SetView(nullptr);
  const Snapshot after = Take(dir);

  const RunFailure expectedFailure = ExpectedFailure(s);
  const bool succeeds = !expectedFailure;
  EXPECT_EQ(state.Label5, succeeds ? kSuccessStatus : kFailureStatus);
  const RunFailure& failure = form1.LastFailure();
  EXPECT_TRUE(failure.step == expectedFailure.step && failure.error == expectedFailure.error)
      << "failed at " << StepName(failure.step) << " (" << failure.error.message() << "), expected "
      << StepName(expectedFailure.step) << " (" << expectedFailure.error.message() << ")";
  EXPECT_EQ(watcher.pointers, (std::vector<PointerCode>{PointerCode::Hourglass, PointerCode::Default}));
  EXPECT_EQ(state.pointer, PointerCode::Default);
  EXPECT_EQ(ReadBytes(input), inputBytes) << "the input was changed";
  ASSERT_TRUE(Exists(key)) << "the chosen key is gone";
  EXPECT_EQ(ReadBytes(key), keyBytes) << "the chosen key was changed";

  Snapshot expected = before;
  if (succeeds) {
    ASSERT_TRUE(after.contains(outputName));
    const Entry& written = after.at(outputName);
    EXPECT_EQ(written.type, std::filesystem::file_type::regular);
    EXPECT_TRUE(written.bytes == ReferenceOutput(inputBytes, keyBytes, CipherModeOf(s)))
        << "the output is not the transformed input";
    const std::uint32_t inputPermissions = before.at("lettre.txt").permissions;
    const std::uint32_t* earlierPermissions =
        earlier != nullptr && s.atOutput == AtOutput::EarlierOutput ? &earlier->permissions : nullptr;
    EXPECT_EQ(written.permissions, OutputPermissions(inputPermissions, earlierPermissions)) << std::oct
        << "output permissions " << written.permissions;
    expected[outputName] = written;
  }
  EXPECT_TRUE(after == expected) << "the folders held before the run:" << Describe(before) << "\nand after it:"
                                 << Describe(after);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScenarioTest, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return Name(info.param); });

}  // namespace
}  // namespace zelk::testing
