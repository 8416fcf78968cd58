/*
 * Runs the About window as one heap object tied to one native window. Show creates the object or
 * reuses the existing one, then raises its window, whose messages Handle answers. Clicking the
 * button destroys the window, and the WM_NCDESTROY that follows clears the shared pointer and
 * deletes the object.
 */
#include "about/win32/form2.h"

#include "about/form2_layout.h"
#include "resources/zelk_resource_ids.h"
#include "windowkit/focus.h"
#include "windowkit/win32/accessibility.h"
#include "windowkit/win32/box_label.h"
#include "windowkit/win32/dialog_font.h"
#include "windowkit/win32/message_loop.h"

namespace zelk::win32 {
namespace {

constexpr wchar_t kClassName[] = L"ZelkForm2";
// A thin fixed frame with the close button and the window menu, nothing to resize or
// minimise; listed in the task bar although it has no owner.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

// Set by Show and cleared on WM_NCDESTROY, so it is non-null just while a window is open.
Form2* current = nullptr;

}  // namespace

void Form2::Show() {
  if (current == nullptr) current = new Form2;
  HWND window = current->window_;
  // SW_SHOW would leave a minimised window minimised, hence the restore.
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  BringWindowToTop(window);
  SetForegroundWindow(window);
}

Form2* Form2::Current() { return current; }

Form2::Form2() {
  const int dpi = win32::ScreenDpi();
  font_ = win32::CreateDialogFont(dpi);
  const win32::FixedWindowKind kind{kClassName, &win32::WindowProcedure<Form2>, kStyle, kExStyle, ZELK_ICON_ABOUT};
  // window_ has to be set by the time this call returns, because the lines below already use it.
  controls_ = win32::CreateFixedWindow(kind, Form2Layout(), font_, dpi, this);
  win32::ExposeToAssistiveTechnology(window_, controls_, Form2Layout());
  focus_ = Control(FirstFocus(Form2Layout()).name);
  win32::WindowOpened(window_);
}

// Runs from WM_NCDESTROY, when the child controls are already gone and no longer use the font.
Form2::~Form2() { DeleteObject(font_); }

LRESULT Form2::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto result = win32::HandleFixedWindowMessage(window_, message, wParam, focus_)) return *result;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDOK) {  // Enter
        win32::ClickFocusedButton(window_);
      } else if (HIWORD(wParam) == BN_CLICKED && reinterpret_cast<HWND>(lParam) == Control("Command1")) {
        DestroyWindow(window_);
      }
      return 0;  // IDCANCEL, Escape, does nothing
    }
    case WM_DRAWITEM:
      win32::DrawBoxLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_NCDESTROY: {
      // The handle is copied because window_ dies with the object while WindowClosed still needs
      // it; nothing after the delete may touch a member.
      HWND window = window_;
      DefWindowProcW(window, message, wParam, lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      current = nullptr;
      delete this;
      win32::WindowClosed(window);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace zelk::win32
