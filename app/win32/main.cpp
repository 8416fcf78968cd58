// The Windows program: shows the main window and runs until "Quitter" or until its
// last window has closed.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include "mainwindow/win32/form1.h"
#include "windowkit/win32/message_loop.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  // The open-file dialog and the picture decoder are COM; the controls are common
  // controls 6, which the manifest selects.
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  zelk::win32::Form1 form1;
  form1.Show(showCommand);
  const int exitCode = zelk::win32::RunMessageLoop();
  // "Quitter" ends the program at once, with whatever window is still open.
  ExitProcess(static_cast<UINT>(exitCode));
}
