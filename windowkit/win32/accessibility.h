#pragma once

#include <windows.h>

#include <vector>

#include "windowkit/win32/controls.h"

namespace zelk::win32 {

// Tells assistive technology what the window's table says (windowkit/accessibility.h): the
// names that the captions do not give, the About window as a dialog, and the status line
// as a polite live region inside a status bar. (A control hidden for good has no window at
// all, see BuildControls.) Call once the controls are built.
void ExposeToAssistiveTechnology(HWND window, const std::vector<BuiltControl>& controls, const WindowSpec& table);

// Has a screen reader announce the text just written to the status line, even when it is
// the same sentence as before.
void AnnounceStatus(HWND statusLine);

}  // namespace zelk::win32
