#pragma once

#include <windows.h>

#include <functional>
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
// A click the window was told of (BN_CLICKED) on the control of that command id, as Qt's
// kit forwards its buttons: a two-state control's new state to toggled, the Tab stop
// following an option's selection; any other control's click to clicked. None for an id of
// no control.
void ForwardClick(const std::vector<BuiltControl>& controls, int id, const std::function<void(const char*)>& clicked,
                  const std::function<void(const char*, bool)>& toggled);

}  // namespace zelk::win32
