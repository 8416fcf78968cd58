#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "windowkit/window_layout.h"

namespace zelk::win32 {

// One control of a window, built from its line of the window's table.
struct BuiltControl {
  const ControlSpec* row;
  HWND window;
  int id;  // command identifier, never IDOK or IDCANCEL
};

// The class, style and extended style a control of that kind is made with.
struct ControlClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};
ControlClass ClassOf(const ControlSpec& table);

// Creates every control of the table in window, placed from twips at dpi, with font.
// They are made in ascending tab index, which is the order Tab walks them in; a control
// that takes the focus gets WS_TABSTOP, and an option button that follows another one
// shares its group. A control inside a frame is placed from the frame's corner but is a
// child of the window, as Win32 group boxes hold nothing. A control hidden for good gets no
// window (its window is null). The result keeps the table's order.
std::vector<BuiltControl> BuildControls(HWND window, const WindowSpec& table, HFONT font, int dpi);
HWND ControlNamed(const std::vector<BuiltControl>& controls, std::string_view name);
const BuiltControl* ControlWithId(const std::vector<BuiltControl>& controls, int id);
// Whether an option button or check box is checked.
bool IsChecked(HWND button);
// Tab reaches the option group on its selected button: call when the selection changes.
void KeepTabOnSelectedOption(const std::vector<BuiltControl>& controls);

}  // namespace zelk::win32
