/*
 * Subclasses a picture control so that focus changes invalidate it, and draws the focus rectangle
 * when the owner handles the resulting draw request.
 */
#include "windowkit/win32/picture_box.h"

#include <commctrl.h>

namespace zelk::win32 {
namespace {

constexpr UINT_PTR kSubclassId = 0x5A50;

LRESULT CALLBACK RedrawingProcedure(HWND picture, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
      // FALSE leaves the background unerased; the message still goes on to DefSubclassProc.
      InvalidateRect(picture, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      // The subclass has to come off before the window is gone.
      RemoveWindowSubclass(picture, &RedrawingProcedure, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(picture, message, wParam, lParam);
}

}  // namespace

void RedrawOnFocusChange(HWND picture) { SetWindowSubclass(picture, &RedrawingProcedure, kSubclassId, 0); }

void DrawFocusMark(const DRAWITEMSTRUCT& item) {
  if (GetFocus() != item.hwndItem) return;
  if (SendMessageW(item.hwndItem, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) return;
  DrawFocusRect(item.hDC, &item.rcItem);
}

}  // namespace zelk::win32
