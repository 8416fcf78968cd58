// Every scene a user can set for a run, run through the window's procedures as the buttons
// run them, and after each run every promise that applies to it: the input and the chosen
// key byte for byte as before; on success the output exactly right, with the permissions
// it must have; on failure whatever was at the output path as it was; nothing else in the
// folders changed (the staging folder with the user's files in it too), so no temporary and
// no staged copy left; the status sentence and the pointer as the outcome says, and the step
// and error a failure had. The same table runs on Linux and on Windows; what differs (links,
// read-only, immutable and held files, failing writes) is in scenario_means.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/fake_common_dialog.h"
#include "tests/reference_rule.h"
#include "tests/scenario_means.h"
#include "tests/scenario_rows.h"
#include "tests/scenario_snapshot.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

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

// Puts the user's files into the staging folder, which is there: may
// move the input into it or make the input a link into it, and choose another key. Says what
// the platform cannot do, if anything.
std::string SetStagingScene(const Scenario& s, const TempDir& dir, const Bytes& inputBytes, std::string& input,
                            std::string& key, std::unique_ptr<HeldOpen>& holder) {
  const std::string inside = "privé/TEMPZelk/", namedLikeKey = inside + "clé.bin";
  const Bytes other = RandomBytes(15, 31);
  switch (s.inStaging) {
    case InStaging::Empty: break;
    case InStaging::InputNamedLikeKey: input = dir.Write(namedLikeKey, inputBytes); break;
    case InStaging::InputLinkNamedLikeKey:
      if (!MakeSymbolicLink(dir.Write(namedLikeKey, inputBytes), input)) return "no symbolic links here";
      break;
    case InStaging::InputHardLinkNamedLikeKey:
      if (!MakeHardLink(dir.Write(namedLikeKey, inputBytes), input)) return "no hard links here";
      break;
    case InStaging::EarlierOutputNamedLikeKey:
    case InStaging::EarlierStagedRun: {
      const std::string earlierInput = inside + (s.inStaging == InStaging::EarlierStagedRun ? "avant.txt" : "doc");
      dir.Write(earlierInput, other);
      dir.Write(earlierInput + ".zlk", RandomBytes(15, 32));
      if (s.inStaging == InStaging::EarlierOutputNamedLikeKey) {
        std::filesystem::create_directory(FsPath(dir / "clés"));
        key = dir / "clés/doc.zlk";
      }
      break;
    }
    case InStaging::UnrelatedFile: dir.Write(inside + "notes.txt", "à faire"); break;
    case InStaging::ReadOnlyNamedLikeKey: MakeReadOnly(dir.Write(namedLikeKey, other)); break;
    case InStaging::HeldOpenNamedLikeKey:
      holder = std::make_unique<HeldOpen>(dir.Write(namedLikeKey, other));
      if (!holder->Held()) return "the file cannot be held open";
      break;
    case InStaging::ImmutableNamedLikeKey:
      if (!MakeImmutable(dir.Write(namedLikeKey, other))) return "no immutable files here (Linux, as root)";
      break;
    case InStaging::OtherCaseNamedLikeKey: dir.Write(inside + "CLÉ.BIN", other); break;
    case InStaging::FileNamedLikeCopy: dir.Write(inside + ".zelk-copie-0123456789abcdef", Bytes{}); break;
    case InStaging::LookalikeOfCopy: dir.Write(inside + ".zelk-copie-fedcba9876543210", RandomBytes(16, 33)); break;
    case InStaging::ImmutableFolder:
      dir.Write(inside + "notes.txt", "à faire");
      if (!MakeImmutable(dir / "privé/TEMPZelk")) return "no immutable folders here (Linux, as root)";
      break;
  }
  return {};
}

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
  std::string input = dir / "lettre.txt";
  std::string key = dir / "clé.bin";
  if (s.key == Key::InsideStaging || s.inStaging != InStaging::Empty) {
    MakePrivateFolder(staging);  // as staging leaves it
  }
  if (s.key == Key::InsideStaging) key = staging + "/clé.bin";
  std::unique_ptr<HeldOpen> holder;
  const std::string cannot = SetStagingScene(s, dir, inputBytes, input, key, holder);
  if (!cannot.empty()) GTEST_SKIP() << "NOT CHECKED: " << cannot;
  if (!Exists(input)) dir.Write("lettre.txt", inputBytes);
  const std::string output = input + ".zlk";
  const auto relative = [&](const std::string& path) { return path.substr(dir.Path().size() + 1); };
  const std::string outputName = relative(output);
  SetInputPermissions(input);
  if (s.atOutput == AtOutput::TheKey) key = output;
  dir.Write(relative(key), keyBytes);

  switch (s.atOutput) {
    case AtOutput::EarlierOutput:
    case AtOutput::ReadOnlyOutput:
      dir.Write(outputName, Bytes{9, 8, 7, 6, 5});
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
  ASSERT_TRUE(Exists(input)) << "the input is gone";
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
    // Of the input itself, not of a link to it.
    const std::uint32_t inputPermissions = PermissionsOf(Utf8(std::filesystem::canonical(FsPath(input))));
    const std::uint32_t* earlierPermissions =
        earlier != nullptr && s.atOutput == AtOutput::EarlierOutput ? &earlier->permissions : nullptr;
    EXPECT_EQ(written.permissions, OutputPermissions(inputPermissions, earlierPermissions)) << std::oct
        << "output permissions " << written.permissions;
    expected[outputName] = written;
  }
  // An empty staging folder goes after a staged run.
  if (s.staging) {
    const std::string folder = "privé/TEMPZelk";
    const auto next = expected.upper_bound(folder);
    if (expected.contains(folder) && (next == expected.end() || !next->first.starts_with(folder + "/")))
      expected.erase(folder);
  }
  EXPECT_TRUE(after == expected) << "the folders held before the run:" << Describe(before) << "\nand after it:"
                                 << Describe(after);
}

INSTANTIATE_TEST_SUITE_P(Runs, ScenarioTest, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return Name(info.param); });

}  // namespace
}  // namespace zelk::testing
