/*
 * Creates a window from a table and carries the behaviour such windows share. CreateFixedWindow
 * turns the table's twips into a client size in pixels, WindowSizeFor adds the frame, and the
 * controls are built last, inside the created window. Afterwards the caller's focus variable
 * carries the state: deactivation stores the focused child there, and activation or WM_SETFOCUS
 * hands the focus back to it.
 */
#include "windowkit/win32/fixed_window.h"

#include "engine/win32/utf16.h"
#include "windowkit/twips.h"

namespace zelk::win32 {

SIZE WindowSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

std::vector<BuiltControl> CreateFixedWindow(const FixedWindowKind& kind, const WindowSpec& table, HFONT font,
                                            int dpi, void* object) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kind.iconId));
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // A class stays registered for the process, so a second window of the kind finds it here. A
  // failed lookup leads to filling the structure again from zero.
  if (!GetClassInfoExW(instance, kind.className, &windowClass)) {
    windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = kind.procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kind.className;
    RegisterClassExW(&windowClass);
  }
  const SIZE size = WindowSizeFor(TwipsToPixels(table.clientWidth, dpi), TwipsToPixels(table.clientHeight, dpi),
                                  kind.style, kind.exStyle);
  HWND window = CreateWindowExW(kind.exStyle, kind.className, Widen(table.title).c_str(), kind.style, CW_USEDEFAULT,
                                CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, object);
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  return BuildControls(window, table, font, dpi);
}

void KeepFocusAcrossActivation(WPARAM activation, HWND window, HWND& focus) {
  if (LOWORD(activation) == WA_INACTIVE) {
    HWND current = GetFocus();
    // Focus outside this window's children leaves the earlier choice in place.
    if (current != nullptr && IsChild(window, current)) focus = current;
  } else if (focus != nullptr && IsWindow(focus) && IsWindowVisible(focus) && IsWindowEnabled(focus)) {
    SetFocus(focus);
  }
}

std::optional<LRESULT> HandleFixedWindowMessage(HWND window, UINT message, WPARAM wParam, HWND& focus) {
  switch (message) {
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself: sizing by the left edge arrives as 0xF001, which
      // masks to SC_SIZE, 0xF000.
      if ((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_SIZE) return 0;
      return std::nullopt;
    case WM_ACTIVATE:
      KeepFocusAcrossActivation(wParam, window, focus);
      return 0;
    case WM_SETFOCUS:
      if (focus != nullptr) SetFocus(focus);
      return 0;
    default:
      return std::nullopt;
  }
}

void ClickFocusedButton(HWND window) {
  HWND focus = GetFocus();
  if (focus == nullptr || !IsChild(window, focus)) return;
  wchar_t className[16] = {};
  GetClassNameW(focus, className, 16);
  const LONG type = GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK;
  // Check boxes and option buttons share the Button class, so the style type is needed to leave
  // them out.
  if (lstrcmpiW(className, L"Button") != 0 || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)) return;
  // The direct parent gets the command, as with a real click; it can be a frame inside the window.
  SendMessageW(GetParent(focus), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
               reinterpret_cast<LPARAM>(focus));
}

}  // namespace zelk::win32
