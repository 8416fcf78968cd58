#pragma once

#include <windows.h>

#include <string_view>

#include "windowkit/label_layout.h"

namespace zelk::win32 {

using zelk::TextLayout;

// Labels are owner-drawn, laid out by the rule of windowkit/label_layout.h.
// Lays text out in a box of width x height with the font selected in dc.
TextLayout LayoutBoxText(HDC dc, std::wstring_view text, int width, int height);
// Paints a label (an owner-drawn static) from WM_DRAWITEM.
void DrawBoxLabel(const DRAWITEMSTRUCT& item);

}  // namespace zelk::win32
