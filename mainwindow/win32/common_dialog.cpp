#include "mainwindow/win32/common_dialog.h"

#include <commdlg.h>

#include "engine/win32/utf16.h"
#include "windowkit/win32/accessibility.h"

namespace zelk::win32 {
namespace {

// The hook's own dialog is a child of the open dialog, made as it opens: the open dialog
// then gets the description of the file asked for.
UINT_PTR CALLBACK DescribingHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto& settings = *reinterpret_cast<const OPENFILENAMEW*>(lParam);
    win32::Describe(GetParent(hook), reinterpret_cast<const wchar_t*>(settings.lCustData));
  }
  return 0;  // the dialog's own handling for everything
}

}  // namespace

bool Win32CommonDialog::ShowOpen() {
  wchar_t buffer[kBufferSize] = {};
  fileName_.copy(buffer, kBufferSize - 1);
  OPENFILENAMEW settings{};
  settings.lStructSize = sizeof settings;
  settings.hwndOwner = owner_;
  settings.lpstrFile = buffer;
  settings.nMaxFile = kBufferSize;
  // The hook only describes the dialog; with it the dialog keeps its size grip, as without.
  settings.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   OFN_ENABLEHOOK | OFN_ENABLESIZING;
  settings.lpfnHook = &DescribingHook;
  settings.lCustData = reinterpret_cast<LPARAM>(description_.c_str());
  // Cancel and every failure (a name longer than the buffer among them) return 0.
  if (!GetOpenFileNameW(&settings)) return false;
  fileName_ = buffer;
  return true;
}

std::string Win32CommonDialog::FileName() const { return Narrow(fileName_); }

void Win32CommonDialog::Describe(std::string description) { description_ = Widen(description); }

}  // namespace zelk::win32
