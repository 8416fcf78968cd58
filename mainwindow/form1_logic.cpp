#include "mainwindow/form1_logic.h"

#include <exception>

#include "mainwindow/form1_layout.h"
#include "engine/key_stream.h"
#include "engine/transform.h"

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
  state.Option1 = form1.Control("Option1").checked;
  state.Option2 = form1.Control("Option2").checked;
  state.Check1 = form1.Control("Check1").checked ? 1 : 0;
  state.Label5 = form1.Control("Label5").text;
  return state;
}

}  // namespace

Form1Logic::Form1Logic(std::optional<std::string> stagingFolder, FileSystem* fileSystem)
    : state_(StartState()),
      stagingFolder_(std::move(stagingFolder)),
      fileSystem_(fileSystem != nullptr ? *fileSystem : defaultFileSystem_) {}

void Form1Logic::Command1_Click() {
  StageKeyFile();
  if (state_.Option1) SumEncrypt(); else XorCrypt();
  ReleaseKeyFile();
  Ended();
}

void Form1Logic::Command5_Click() {
  StageKeyFile();
  if (state_.Option1) SumDecrypt(); else XorCrypt();
  ReleaseKeyFile();
  Ended();
}

void Form1Logic::Command2_Click(CommonDialog& CommonDialog1) {
  if (!CommonDialog1.ShowOpen()) return;
  Set(Field::Text1, CommonDialog1.FileName());
  Set(Field::Text2, CommonDialog1.FileName() + kOutputSuffix);
}

void Form1Logic::Command3_Click(CommonDialog& CommonDialog1) {
  if (!CommonDialog1.ShowOpen()) return;
  Set(Field::Text3, CommonDialog1.FileName());
}

void Form1Logic::StageKeyFile() {
  stagedCopyIsOurs_ = false;
  if (state_.Check1 != 1) {
    Set(Field::Text4, state_.Text3);
    return;
  }
  // Without a private folder there is no safe place for the copy; an empty key path
  // makes the run fail instead of reading a key chosen earlier.
  Set(Field::Text4, std::string());
  if (!stagingFolder_) return;
  stagedName_ = fileSystem_.GetFileName(state_.Text3);
  // The folder is opened and checked first, so that every later step works inside it.
  if (fileSystem_.CreateFolder(*stagingFolder_)) return;
  fileSystem_.RemoveLeftovers(UsersFiles());
  Set(Field::Text4, fileSystem_.FolderPath() + "/" + stagedName_);
  // A key chosen from inside the staging folder is the user's own file: read it in place.
  if (fileSystem_.SameFile(stagedName_, state_.Text3)) return;
  stagedCopyIsOurs_ = true;
  // Each step may fail (no leftover copy); the next one runs anyway.
  fileSystem_.DeleteFile(stagedName_);
  // A run reads no more of the key than its cycle: a big or slow key costs no more staged.
  fileSystem_.CopyFile(state_.Text3, KeyStream::kMaxCycle);
}

void Form1Logic::ReleaseKeyFile() {
  if (state_.Check1 != 1) return;
  if (stagedCopyIsOurs_) fileSystem_.DeleteFile(stagedName_);
  stagedCopyIsOurs_ = false;
  fileSystem_.RemoveLeftovers(UsersFiles());
  fileSystem_.DeleteFolder();
}

std::vector<std::string> Form1Logic::UsersFiles() const { return {state_.Text1, state_.Text2, state_.Text3}; }

void Form1Logic::RunTransform(CipherMode mode) {
  ShowBusyPointer();
  bool succeeded = false;
  try {
    TransformPaths paths{state_.Text1, state_.Text2, state_.Text4};
    // With staging the run reads a copy; the output must not replace the key chosen.
    if (state_.Text4 != state_.Text3) paths.chosenKey = state_.Text3;
    if (!paths.input.empty() && !paths.key.empty()) succeeded = !Transform(paths, mode);
  } catch (const std::exception&) {
    // Out of memory and the like end as any other failure of the run.
    succeeded = false;
  }
  ShowDefaultPointer();
  if (succeeded) ShowSuccessStatus(); else ShowFailureStatus();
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
  if (observer_ != nullptr) observer_->FieldChanged(field);
}

void Form1Logic::Ended() {
  if (observer_ != nullptr) observer_->CommandEnded();
}

}  // namespace zelk
