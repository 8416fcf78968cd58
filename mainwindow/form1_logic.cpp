#include "form1_logic.h"

#include <exception>

#include "transform.h"

namespace zelk {

Form1Logic::Form1Logic(std::optional<std::string> stagingFolder, FileSystem* fileSystem)
    : stagingFolder_(std::move(stagingFolder)),
      fileSystem_(fileSystem != nullptr ? *fileSystem : defaultFileSystem_) {}

void Form1Logic::Command1_Click() {
  StageKeyFile();
  if (state_.Option1) SumEncrypt(); else XorCrypt();
  ReleaseKeyFile();
}

void Form1Logic::Command5_Click() {
  StageKeyFile();
  if (state_.Option1) SumDecrypt(); else XorCrypt();
  ReleaseKeyFile();
}

void Form1Logic::Command2_Click(CommonDialog& CommonDialog1) {
  if (!CommonDialog1.ShowOpen()) return;
  state_.Text1 = CommonDialog1.FileName();
  state_.Text2 = CommonDialog1.FileName() + kOutputSuffix;
}

void Form1Logic::Command3_Click(CommonDialog& CommonDialog1) {
  if (!CommonDialog1.ShowOpen()) return;
  state_.Text3 = CommonDialog1.FileName();
}

void Form1Logic::StageKeyFile() {
  stagedCopyIsOurs_ = false;
  if (state_.Check1 != 1) {
    state_.Text4 = state_.Text3;
    return;
  }
  // Without a private folder there is no safe place for the copy; an empty key path
  // makes the run fail instead of reading a key chosen earlier.
  if (!stagingFolder_ || !fileSystem_.IsOwnFolderOrAbsent(*stagingFolder_)) {
    state_.Text4.clear();
    return;
  }
  const std::string& folder = *stagingFolder_;
  state_.Text4 = folder + "/" + fileSystem_.GetFileName(state_.Text3);
  // A key chosen from inside the staging folder is the user's own file: read it in place.
  if (fileSystem_.SameFile(state_.Text3, state_.Text4)) return;
  stagedCopyIsOurs_ = true;
  // Each step may fail (no leftover copy, folder already there); the next one runs anyway.
  fileSystem_.DeleteFile(state_.Text4);
  fileSystem_.CreateFolder(folder);
  fileSystem_.CopyFile(state_.Text3, folder);
}

void Form1Logic::ReleaseKeyFile() {
  if (state_.Check1 != 1) return;
  if (stagedCopyIsOurs_) fileSystem_.DeleteFile(state_.Text4);
  stagedCopyIsOurs_ = false;
  if (stagingFolder_ && fileSystem_.IsOwnFolderOrAbsent(*stagingFolder_))
    fileSystem_.DeleteFolder(*stagingFolder_);
}

void Form1Logic::RunTransform(CipherMode mode) {
  ShowBusyPointer();
  bool succeeded = false;
  try {
    TransformPaths paths{state_.Text1, state_.Text2, state_.Text4};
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
  if (observer_ != nullptr) observer_->PointerChanged(pointer);
}

void Form1Logic::SetStatus(const char* status) {
  state_.Label5 = status;
  if (observer_ != nullptr) observer_->StatusChanged(state_.Label5);
}

}  // namespace zelk
