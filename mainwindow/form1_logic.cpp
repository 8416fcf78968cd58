#include "mainwindow/form1_logic.h"

#include <exception>

#include "engine/key_stream.h"
#include "engine/transform.h"
#include "mainwindow/form1_layout.h"
#include "windowkit/accessibility.h"

namespace zelk {

namespace {

// The record as the window shows it at start: its fields, options, check box and status line.
MainWindowState StartState() {
  const WindowSpec& form1 = Form1Layout();
  MainWindowState state;
  state.Text1 = form1.Control("Text1").text;
  state.Text2 = form1.Control("Text2").text;
  state.Text3 = form1.Control("Text3").text;
  state.Text4 = form1.Control("Text4").text;
  for (const AlgorithmSpec& algorithm : Form1Algorithms())
    state.*algorithm.selected = form1.Control(algorithm.option).checked;
  for (const CheckBoxSpec& box : Form1CheckBoxes()) state.*box.state = form1.Control(box.control).checked ? 1 : 0;
  state.Label5 = form1.Control("Label5").text;
  return state;
}

}  // namespace

Form1Logic::Form1Logic(std::optional<std::string> stagingPath, StagingFolder* stagingFolder)
    : state_(StartState()),
      stagingPath_(std::move(stagingPath)),
      stagingFolder_(stagingFolder != nullptr ? *stagingFolder : defaultStagingFolder_) {}

void Form1Logic::Click(std::string_view control) {
  const Form1Command* command = CommandOf(control);
  if (command == nullptr) return;
  switch (*command) {
    case Form1Command::Crypter: return Command1_Click();
    case Form1Command::Decrypter: return Command5_Click();
    case Form1Command::ChooseInput: return Choose(control, &Form1Logic::Command2_Click);
    case Form1Command::ChooseKey: return Choose(control, &Form1Logic::Command3_Click);
    case Form1Command::Quitter:
      if (view_ != nullptr) view_->EndProgram();
      return;
    case Form1Command::APropos:
      if (view_ != nullptr) view_->ShowAboutWindow();
      return;
  }
}

void Form1Logic::Toggled(std::string_view control, bool checked) {
  if (const CheckBoxSpec* box = CheckBoxOf(control)) {
    state_.*box->state = checked ? 1 : 0;
  } else if (const AlgorithmSpec* option = AlgorithmOf(control)) {
    // One exclusive group: an option selected clears every other.
    if (!checked) state_.*option->selected = false;
    else for (const AlgorithmSpec& other : Form1Algorithms()) state_.*other.selected = &other == option;
  }
}

void Form1Logic::Command1_Click() { RunCommand(Form1Command::Crypter); }
void Form1Logic::Command5_Click() { RunCommand(Form1Command::Decrypter); }

void Form1Logic::RunCommand(Form1Command command) {
  failure_ = {};
  StageKeyFile();
  // The option is read once, after staging.
  if (const CipherMode* rule = SelectedRule(state_, command)) {
    Run(*rule);
  } else {
    ShowBusyPointer();
    Failed(FailedStep::Opening, Refusal::NoAlgorithm);
    ShowDefaultPointer();
    ShowFailureStatus();
  }
  ReleaseKeyFile();
  if (view_ != nullptr) view_->CommandEnded();
}

void Form1Logic::Run(CipherMode mode) {
  switch (mode) {
    case CipherMode::SumEncrypt: return SumEncrypt();
    case CipherMode::SumDecrypt: return SumDecrypt();
    case CipherMode::Xor: return XorCrypt();
  }
}

void Form1Logic::Choose(std::string_view opener, void (Form1Logic::*handler)()) {
  if (CommonDialog1_ != nullptr) CommonDialog1_->Describe(ChooserDescription(Form1Layout(), opener));
  (this->*handler)();
  if (view_ != nullptr) view_->Refocus(opener);
}

void Form1Logic::Command2_Click() {
  if (CommonDialog1_ == nullptr || !CommonDialog1_->ShowOpen()) return;
  Set(Field::Text1, CommonDialog1_->FileName());
  Set(Field::Text2, OutputPathFor(CommonDialog1_->FileName()));
}

void Form1Logic::Command3_Click() {
  if (CommonDialog1_ == nullptr || !CommonDialog1_->ShowOpen()) return;
  Set(Field::Text3, CommonDialog1_->FileName());
}

void Form1Logic::StageKeyFile() {
  if (state_.Check1 != 1) {
    Set(Field::Text4, state_.Text3);
    return;
  }
  // The key path names nothing until this command's own copy exists: after any failed step
  // the run reads no key at all, neither one chosen earlier nor a file named like this one.
  Set(Field::Text4, std::string());
  if (!stagingPath_) return Failed(FailedStep::Staging, Refusal::NoStagingFolder);
  // The folder is opened and checked first, so that every later step works inside it.
  if (auto error = stagingFolder_.CreateFolder(*stagingPath_)) return Failed(FailedStep::Staging, error);
  // A copy a killed command left is not read (this command makes its own): its removal may fail.
  stagingFolder_.DeleteLeftoverCopies(UsersFiles());
  // A run reads no more of the key than its cycle: a big or slow key costs no more staged.
  if (auto error = stagingFolder_.CopyKey(state_.Text3, KeyStream::kMaxCycle)) return Failed(FailedStep::Staging, error);
  Set(Field::Text4, stagingFolder_.CopyPath());
}

void Form1Logic::ReleaseKeyFile() {
  if (state_.Check1 != 1) return;
  // Each step may fail (no copy was made); the next one runs anyway.
  stagingFolder_.DeleteCopy();
  stagingFolder_.DeleteFolder();
}

std::vector<std::string> Form1Logic::UsersFiles() const { return {state_.Text1, state_.Text2, state_.Text3}; }

void Form1Logic::RunTransform(CipherMode mode) {
  ShowBusyPointer();
  bool succeeded = false;
  try {
    TransformPaths paths{state_.Text1, state_.Text2, state_.Text4};
    // With staging the run reads a copy, the one this command holds; the output must not
    // replace the key chosen.
    if (state_.Text4 != state_.Text3) paths.chosenKey = state_.Text3;
    std::error_code noCopy;
    if (state_.Check1 == 1 && !paths.key.empty()) {
      FileIdentity copy;
      if (!(noCopy = stagingFolder_.CopyIdentity(copy))) paths.keyCopy = copy;
    }
    if (paths.input.empty() || paths.key.empty()) {
      Failed(FailedStep::Opening, Refusal::NoPath);
    } else if (noCopy) {
      Failed(FailedStep::Staging, noCopy);
    } else if (RunFailure failure = Transform(paths, mode)) {
      Failed(failure.step, failure.error);
    } else {
      succeeded = true;
    }
  } catch (const std::exception&) {
    // Out of memory and the like end as any other failure of the run.
    Failed(FailedStep::Opening, std::make_error_code(std::errc::not_enough_memory));
  }
  ShowDefaultPointer();
  if (succeeded) ShowSuccessStatus(); else ShowFailureStatus();
}

void Form1Logic::Failed(FailedStep step, std::error_code error) {
  if (!failure_) failure_ = {step, error};
}

void Form1Logic::SetPointer(PointerCode pointer) {
  state_.pointer = pointer;
  Changed(Field::Pointer);
}

void Form1Logic::SetStatus(const char* status) { Set(Field::Label5, status); }

void Form1Logic::Set(Field field, std::string text) {
  const auto member = FieldMember(field);
  if (member == nullptr) return;
  state_.*member = std::move(text);
  Changed(field);
}

void Form1Logic::Changed(Field field) {
  if (view_ != nullptr) view_->FieldChanged(field);
}

}  // namespace zelk
