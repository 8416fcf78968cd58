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
// Drops the mouse and keyboard input queued for the program up to now: call when a command
// that held the thread ends, so that clicks and keys made meanwhile start nothing. A close
// request among them (the close button of a title bar, Alt+F4) still closes its window.
void DiscardQueuedInput();

}  // namespace zelk::win32
