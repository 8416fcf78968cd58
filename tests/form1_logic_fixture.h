#pragma once

// A main window's commands without the window: the test's own folder, a key and an input
// chosen, and what the window and the staging steps would have seen.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/fake_common_dialog.h"
#include "tests/temp_dir.h"

namespace zelk::testing {

// A command refused at staging, for why: the failure sentence, no key read at all (Text4
// empty), and no output made.
inline ::testing::AssertionResult RefusedAtStaging(const Form1Logic& form1, std::errc why) {
  const MainWindowState& state = form1.State();
  const RunFailure& failure = form1.LastFailure();
  if (state.Label5 != kFailureStatus) return ::testing::AssertionFailure() << "the status reads " << state.Label5;
  if (!state.Text4.empty()) return ::testing::AssertionFailure() << "a key was read: " << state.Text4;
  if (failure.step != FailedStep::Staging || failure.error != why)
    return ::testing::AssertionFailure() << "failed at step " << static_cast<int>(failure.step) << " ("
                                         << failure.error.message() << "), not at staging for "
                                         << std::make_error_code(why).message();
  if (Exists(state.Text2)) return ::testing::AssertionFailure() << "an output was made: " << state.Text2;
  return ::testing::AssertionSuccess();
}

// Remembers what the window would have been told, and lets a test look around mid-run.
class RecordingObserver : public Form1View {
 public:
  void FieldChanged(Field field) override {
    if (field == Field::Label5) statuses.push_back(state->Label5);
    if (field != Field::Pointer) return;
    pointers.push_back(state->pointer);
    if (state->pointer == PointerCode::Hourglass && duringRun) duringRun();
  }

  const MainWindowState* state = nullptr;
  std::vector<PointerCode> pointers;
  std::vector<std::string> statuses;
  std::function<void()> duringRun;
};

// The real staging calls, noting the pointer at every one.
class PointerWatchingStagingFolder : public StagingFolder {
 public:
  const MainWindowState* state = nullptr;
  std::vector<PointerCode> pointers;
  std::error_code CreateFolder(const std::string& p) override { Note(); return StagingFolder::CreateFolder(p); }
  std::error_code DeleteLeftoverCopies(const std::vector<std::string>& k) override {
    Note();
    return StagingFolder::DeleteLeftoverCopies(k);
  }
  std::error_code CopyKey(const std::string& s, std::size_t m) override { Note(); return StagingFolder::CopyKey(s, m); }
  std::error_code DeleteCopy() override { Note(); return StagingFolder::DeleteCopy(); }
  std::error_code DeleteFolder() override { Note(); return StagingFolder::DeleteFolder(); }

 private:
  void Note() { pointers.push_back(state->pointer); }
};

class Form1LogicTest : public ::testing::Test {
 protected:
  Form1LogicTest() : staging(dir / "private/TEMPZelk"), form1(staging, &stagingFolder) {
    stagingFolder.state = &form1.State();
    observer.state = &form1.State();
    form1.SetView(&observer);
    // Data 5 with key 3 tells the modes apart: sum 8, difference 2, xor 6.
    Choose(dir.Write("lettre.txt", Bytes{5, 5}), dir.Write("photo.jpg", Bytes{3}));
  }
  void Choose(const std::string& input, const std::string& key) { ChooseFiles(form1, input, key); }
  MainWindowState& state() { return form1.State(); }
  Bytes Output() { return ReadBytes(state().Text2); }

  TempDir dir;
  std::string staging;
  PointerWatchingStagingFolder stagingFolder;
  RecordingObserver observer;
  Form1Logic form1;
};

}  // namespace zelk::testing
