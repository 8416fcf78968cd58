/*
 * Measures and paints label text by one shared rule: GDI supplies the character extents,
 * zelk::LayoutBoxText breaks the lines, and DrawBoxLabel draws them with the advances that the
 * layout returns.
 */
#include "windowkit/win32/box_label.h"

#include <string>
#include <vector>

namespace zelk::win32 {

TextLayout LayoutBoxText(HDC dc, std::wstring_view text, int width, int height) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // Running totals, not single widths: characters 5, 7 and 6 wide give 5, 12, 18. With a null fit
  // count GDI ignores the limit of 0 and fills every entry.
  std::vector<int> extents(text.size());
  SIZE whole{};
  if (!text.empty())
    GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, extents.data(), &whole);
  return zelk::LayoutBoxText(text, extents, static_cast<int>(metrics.tmHeight), width, height);
}

void DrawBoxLabel(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  const int length = GetWindowTextLengthW(item.hwndItem);
  // Room for the terminator, which the resize to the copied length drops again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(item.hwndItem, text.data(), length + 1)));

  // The window's own colours for statics, as an ordinary label gets them.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(item.hwndItem), WM_CTLCOLORSTATIC,
                                                     reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(item.hwndItem)));
  FillRect(dc, &item.rcItem, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
  auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // The font must already be selected, as the layout measures with it.
  const TextLayout layout =
      LayoutBoxText(dc, text, item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top);
  int top = item.rcItem.top;
  for (const TextLayout::Line& line : layout.lines) {
    // Text and advances share one index, so a line starting at character 6 takes its advances from
    // 6 on.
    ExtTextOutW(dc, item.rcItem.left, top, ETO_CLIPPED, &item.rcItem, text.c_str() + line.first,
                static_cast<UINT>(line.count), layout.advances.data() + line.first);
    top += layout.lineHeight;
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

}  // namespace zelk::win32
