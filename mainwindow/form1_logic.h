#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/cipher_mode.h"
#include "mainwindow/common_dialog.h"
#include "mainwindow/staging/file_system.h"
#include "mainwindow/main_window_state.h"
#include "mainwindow/staging/staging_location.h"

namespace zelk {

// Told of each field a procedure writes, at once, so that a window redraws just that
// control, also while a run holds the thread.
class Form1Observer {
 public:
  virtual ~Form1Observer() = default;
  virtual void FieldChanged(Field field) = 0;
  // Told when "Crypter" or "Décrypter" has ended. The command held the thread, so the window
  // took no input meanwhile: what the user did then is dropped here, and starts nothing.
  virtual void CommandEnded() {}
};

// The main window's procedures, acting on its state record. No windowing here:
// the Qt window holds one of these and binds its widgets to State().
class Form1Logic {
 public:
  // stagingFolder: where staged key copies go; none means staging cannot work.
  // fileSystem: the staging calls; the real one when null.
  explicit Form1Logic(std::optional<std::string> stagingFolder = DefaultStagingFolder(),
                      FileSystem* fileSystem = nullptr);

  MainWindowState& State() { return state_; }
  const MainWindowState& State() const { return state_; }
  const std::optional<std::string>& StagingFolder() const { return stagingFolder_; }
  void SetObserver(Form1Observer* observer) { observer_ = observer; }

  // "Crypter" and "Décrypter".
  void Command1_Click();
  void Command5_Click();
  // The two "Choisir" buttons: the input file, then the key file.
  void Command2_Click(CommonDialog& CommonDialog1);
  void Command3_Click(CommonDialog& CommonDialog1);

  void StageKeyFile();
  void ReleaseKeyFile();

  void SumEncrypt() { RunTransform(CipherMode::SumEncrypt); }
  void SumDecrypt() { RunTransform(CipherMode::SumDecrypt); }
  void XorCrypt() { RunTransform(CipherMode::Xor); }
  void RunTransform(CipherMode mode);

  void ShowBusyPointer() { SetPointer(PointerCode::Hourglass); }
  void ShowDefaultPointer() { SetPointer(PointerCode::Default); }
  void ShowSuccessStatus() { SetStatus(kSuccessStatus); }
  void ShowFailureStatus() { SetStatus(kFailureStatus); }

 private:
  void SetPointer(PointerCode pointer);
  void SetStatus(const char* status);
  void Set(Field field, std::string text);
  void Changed(Field field);
  // The input, output and key chosen, which clearing the staging folder must spare.
  std::vector<std::string> UsersFiles() const;
  void Ended();

  MainWindowState state_;
  std::optional<std::string> stagingFolder_;
  FileSystem defaultFileSystem_;
  FileSystem& fileSystem_;
  Form1Observer* observer_ = nullptr;
  // Whether the staged path holds a copy of ours, which release may delete.
  // It does not when the chosen key already lies in the staging folder.
  bool stagedCopyIsOurs_ = false;
  std::string stagedName_;
};

}  // namespace zelk
