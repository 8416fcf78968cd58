#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "windowkit/win32/controls.h"

namespace zelk::win32 {

// Tells assistive technology what the window's table says (windowkit/accessibility.h): the
// names that the captions do not give, the About window as a dialog, each option group as
// the grouping its buttons belong to (each button's place in its description), and the
// status line as a polite live region inside a status bar. (A control hidden for good has
// no window at all, see BuildControls.) Call once the controls are built.
void ExposeToAssistiveTechnology(HWND window, const std::vector<BuiltControl>& controls, const WindowSpec& table);

// Tells a screen reader what the field of that name now shows (UTF-8), through the controls
// it describes (windowkit/accessibility.h, AccessibleDescription).
void DescribeByField(const std::vector<BuiltControl>& controls, const WindowSpec& table, std::string_view field,
                     const std::string& text);
// Gives a window, ours or the system's (the open dialog), that accessible description.
void Describe(HWND window, std::wstring description);

// Has a screen reader announce the text just written to the status line, even when it is
// the same sentence as before.
void AnnounceStatus(HWND statusLine);

}  // namespace zelk::win32
