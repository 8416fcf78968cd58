#include "mainwindow/win32/common_dialog.h"

#include <commdlg.h>

#include "engine/win32/utf16.h"

namespace zelk::win32 {

bool Win32CommonDialog::ShowOpen() {
  wchar_t buffer[kBufferSize] = {};
  fileName_.copy(buffer, kBufferSize - 1);
  OPENFILENAMEW settings{};
  settings.lStructSize = sizeof settings;
  settings.hwndOwner = owner_;
  settings.lpstrFile = buffer;
  settings.nMaxFile = kBufferSize;
  settings.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Cancel and every failure (a name longer than the buffer among them) return 0.
  if (!GetOpenFileNameW(&settings)) return false;
  fileName_ = buffer;
  return true;
}

std::string Win32CommonDialog::FileName() const { return Narrow(fileName_); }

}  // namespace zelk::win32
