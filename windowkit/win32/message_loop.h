#pragma once

#include <windows.h>

namespace zelk::win32 {

// The program's top-level windows. The message loop ends when the last one is gone.
void WindowOpened(HWND window);
void WindowClosed(HWND window);
// Runs the messages until WM_QUIT, with dialog keyboard navigation (Tab, arrows, Space,
// Enter, Escape) in every window of the program. Returns WM_QUIT's exit code.
int RunMessageLoop();
// Handles one message as the loop does; for tests that run the loop themselves.
void DispatchWithNavigation(MSG& message);

}  // namespace zelk::win32
