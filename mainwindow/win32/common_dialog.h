#pragma once

#include <windows.h>

#include <string>

#include "mainwindow/common_dialog.h"

namespace zelk::win32 {

// CommonDialog1: the desktop's open-file dialog (GetOpenFileNameW). One instance serves
// both "Choisir" buttons, so it opens with the path chosen last, in either role, as its
// file name. No filter, no title, no starting folder; the name takes 260 characters,
// and a longer one fails the call. A screen reader is told which file it asks for.
class Win32CommonDialog : public CommonDialog {
 public:
  static constexpr int kBufferSize = 260;

  // owner: the window the dialog is modal to.
  explicit Win32CommonDialog(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }

  bool ShowOpen() override;
  std::string FileName() const override;
  void Describe(std::string description) override;

 private:
  HWND owner_;
  std::wstring fileName_;
  std::wstring description_;
};

}  // namespace zelk::win32
