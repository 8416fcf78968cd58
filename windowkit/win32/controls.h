#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windowkit/window_layout.h"

namespace zelk::win32 {

// Text fields and paths are UTF-8 inside the program and UTF-16 at the system calls.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// Dots per inch of the screen. The program is DPI-aware (its manifest says so), so this
// is the real density, not 96 put on by the system.
int ScreenDpi();
// Twips to pixels, 15 twips a pixel at 96 dots per inch, rounded down.
int TwipsToPixels(int twips, int dpi);

// The desktop's default dialog font (the face of DEFAULT_GUI_FONT, 8 points) at dpi.
HFONT CreateDialogFont(int dpi);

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
// child of the window, as Win32 group boxes hold nothing. The result keeps the table's
// order.
std::vector<BuiltControl> BuildControls(HWND window, const WindowSpec& table, HFONT font, int dpi);
HWND ControlNamed(const std::vector<BuiltControl>& controls, std::string_view name);
const BuiltControl* ControlWithId(const std::vector<BuiltControl>& controls, int id);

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

// Labels keep their boxes whatever their texts: the text wraps at word boundaries within
// the width, and lines past the height are cut off. Boxes drawn for a narrower dialog font
// than the desktop's would lose words, so a label is drawn by the program: when its words
// do not all fit, the padding (a run of spaces before a row of dots, in the path
// captions) is narrowed first, then the letters are set a little closer, within a limit.
struct TextLayout {
  struct Line {
    int first = 0;  // index of its first character in the text
    int count = 0;  // characters drawn, trailing spaces left out
    int width = 0;  // pixels
  };
  std::vector<Line> lines;
  std::vector<int> advances;  // pixels from each character to the next, as drawn
  int lineHeight = 0;
  bool fits = false;          // every word inside the box
  double tracking = 0;        // pixels taken off each letter's advance (0 or negative)
};
// Lays text out in a box of width x height with the font selected in dc.
TextLayout LayoutBoxText(HDC dc, std::wstring_view text, int width, int height);
// Paints a label (an owner-drawn static) from WM_DRAWITEM.
void DrawBoxLabel(const DRAWITEMSTRUCT& item);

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

// The program's top-level windows. The message loop ends when the last one is gone.
void WindowOpened(HWND window);
void WindowClosed(HWND window);
// Runs the messages until WM_QUIT, with dialog keyboard navigation (Tab, arrows, Space,
// Enter, Escape) in every window of the program. Returns WM_QUIT's exit code.
int RunMessageLoop();
// Handles one message as the loop does; for tests that run the loop themselves.
void DispatchWithNavigation(MSG& message);

}  // namespace zelk::win32
