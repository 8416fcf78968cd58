#pragma once

#include <windows.h>

namespace zelk::win32 {

// A picture box is an owner-drawn static, whose window draws nothing of the focus itself.
// With DrawsOwnFocusMark (windowkit/focus.h) it is redrawn as it takes and loses the
// focus, and its WM_DRAWITEM ends with DrawFocusMark.
void RedrawOnFocusChange(HWND picture);
// The focus mark over the picture just drawn: a dotted frame that inverts the pixels
// beneath, on the client area's edge, while the box has the focus and the window shows
// focus marks (they are hidden until the keyboard is used, as for every control).
void DrawFocusMark(const DRAWITEMSTRUCT& item);

}  // namespace zelk::win32
