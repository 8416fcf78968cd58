#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cipher_mode.h"
#include "engine/run_failure.h"
#include "mainwindow/common_dialog.h"
#include "mainwindow/form1_events.h"
#include "mainwindow/main_window_state.h"
#include "mainwindow/staging/staging_folder.h"
#include "mainwindow/staging/staging_location.h"

namespace zelk {

// What the procedures ask of the window that shows them. Each field a procedure writes is
// told at once, so that the window redraws just that control, also while a run holds the
// thread.
class Form1View {
 public:
  virtual ~Form1View() = default;
  virtual void FieldChanged(Field field) = 0;
  // Told when "Crypter" or "Décrypter" has ended. The command held the thread, so the window
  // took no input meanwhile: what the user did then is dropped here, and starts nothing.
  virtual void CommandEnded() {}
  // "Quitter": the program ends at once, with all its windows.
  virtual void EndProgram() {}
  // "A propos...": the About window is shown, or brought to the front when open.
  virtual void ShowAboutWindow() {}
  // The window is made the active one again, with the focus on the control of that name.
  virtual void Refocus(std::string_view control) { (void)control; }
};

// The main window's state record and procedures, for every toolkit: each window (Qt, Win32)
// holds one, binds its controls to State() and forwards its clicks and option changes here.
class Form1Logic {
 public:
  // stagingPath: where staged key copies go; none means staging cannot work.
  // stagingFolder: the staging calls; the real ones when null.
  explicit Form1Logic(std::optional<std::string> stagingPath = DefaultStagingFolder(),
                      StagingFolder* stagingFolder = nullptr);

  MainWindowState& State() { return state_; }
  const MainWindowState& State() const { return state_; }
  const std::optional<std::string>& StagingPath() const { return stagingPath_; }
  void SetView(Form1View* view) { view_ = view; }
  // The open-file chooser both "Choisir" buttons show; without one they do nothing.
  void SetCommonDialog(CommonDialog* chooser) { CommonDialog1_ = chooser; }

  // A click on the control of that name: what it does is in the window's event tables.
  void Click(std::string_view control);
  // An option button or check box that became checked or not.
  void Toggled(std::string_view control, bool checked);

  // Why the last command failed, or nothing when it succeeded. Never shown: the user
  // sees the failure sentence alone.
  const RunFailure& LastFailure() const { return failure_; }

 private:
  // "Crypter", "Décrypter", and the two "Choisir" buttons: the input file, then the key file.
  void Command1_Click();
  void Command5_Click();
  void Command2_Click();
  void Command3_Click();
  // A chooser's handler, the chooser told which file it asks for; once it has closed, by
  // whatever way, the focus is back on the button that opened it.
  void Choose(std::string_view opener, void (Form1Logic::*handler)());
  // Both commands: stage, run the rule the selected option gives, release.
  void RunCommand(Form1Command command);

  void StageKeyFile();
  void ReleaseKeyFile();

  void SumEncrypt() { RunTransform(CipherMode::SumEncrypt); }
  void SumDecrypt() { RunTransform(CipherMode::SumDecrypt); }
  void XorCrypt() { RunTransform(CipherMode::Xor); }
  // The procedure of a byte rule.
  void Run(CipherMode mode);
  void RunTransform(CipherMode mode);

  void ShowBusyPointer() { SetPointer(PointerCode::Hourglass); }
  void ShowDefaultPointer() { SetPointer(PointerCode::Default); }
  void ShowSuccessStatus() { SetStatus(kSuccessStatus); }
  void ShowFailureStatus() { SetStatus(kFailureStatus); }

  void SetPointer(PointerCode pointer);
  void SetStatus(const char* status);
  void Set(Field field, std::string text);
  void Changed(Field field);
  // The first failure of a command is the one kept: a key that could not be staged, not
  // the empty key path the run then refuses.
  void Failed(FailedStep step, std::error_code error);
  // The input, output and key chosen, which no removal in the staging folder may take.
  std::vector<std::string> UsersFiles() const;

  MainWindowState state_;
  std::optional<std::string> stagingPath_;
  StagingFolder defaultStagingFolder_;
  StagingFolder& stagingFolder_;
  Form1View* view_ = nullptr;
  CommonDialog* CommonDialog1_ = nullptr;
  RunFailure failure_;
};

}  // namespace zelk
