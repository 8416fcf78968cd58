#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "windowkit/win32/controls.h"

namespace zelk::win32 {

// Outer size of a top-level window whose client area is clientWidth x clientHeight.
SIZE WindowSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle);

// One of the program's fixed windows: its class, frame and title-bar icon.
struct FixedWindowKind {
  const wchar_t* className;
  WNDPROC procedure;  // WindowProcedure<the window's class>
  DWORD style;
  DWORD exStyle;
  int iconId;  // resource of the class's and the title bar's icon
};

// Registers the kind's class (once), creates its window at the table's client size for
// object, which learns its window at WM_NCCREATE (see WindowProcedure), sets its icon
// and builds its controls with font at dpi, which it returns.
std::vector<BuiltControl> CreateFixedWindow(const FixedWindowKind& kind, const WindowSpec& table, HFONT font,
                                            int dpi, void* object);

// The window procedure of a window created for an object of class Window: the object comes
// with WM_NCCREATE, is kept in GWLP_USERDATA and takes its window (window_); from then on
// its Handle gets every message, until it clears GWLP_USERDATA.
template <class Window>
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

// Keyboard focus of a window, kept while it is inactive and given back when it is
// activated again, as dialogs do. Call from WM_ACTIVATE.
void KeepFocusAcrossActivation(WPARAM activation, HWND window, HWND& focus);
// What every fixed window does alike: whatever the window manager offers, nothing maximises
// or resizes it, and it keeps its keyboard focus (focus) across activation. Returns the
// message's result when it handled the message.
std::optional<LRESULT> HandleFixedWindowMessage(HWND window, UINT message, WPARAM wParam, HWND& focus);
// Enter, which IsDialogMessage turns into IDOK: clicks the focused push button, if any.
// No button is a default button, so Enter does nothing anywhere else.
void ClickFocusedButton(HWND window);

}  // namespace zelk::win32
