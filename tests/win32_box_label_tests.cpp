// Labels laid out in their boxes, on their own and in the windows: every word of every
// text, and every caption, inside its control at the screen's density.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/win32_window_probes.h"
#include "tests/win32_windows_fixture.h"
#include "windowkit/win32/box_label.h"
#include "windowkit/win32/dialog_font.h"

namespace zelk::win32 {
namespace {

// The label layout on its own, at the dialog font.
class BoxTextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    font_ = win32::CreateDialogFont(expectedDpi);
    old_ = SelectObject(dc_, font_);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  int Natural(std::wstring_view text) {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  std::wstring Line(std::wstring_view text, const win32::TextLayout::Line& line) {
    return std::wstring(text.substr(line.first, line.count));
  }
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(BoxTextLayout, TextThatFitsIsDrawnAsItIs) {
  const std::wstring text = L"Algorithme à utiliser :";
  const win32::TextLayout layout = win32::LayoutBoxText(dc_, text, Natural(text), 20);
  EXPECT_TRUE(layout.fits);
  EXPECT_EQ(layout.tracking, 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].width, Natural(text));
}

TEST_F(BoxTextLayout, WrapsAtSpacesAndCutsAtTheHeight) {
  const std::wstring text = L"un deux trois quatre cinq six sept";
  const int width = Natural(L"un deux trois");
  win32::TextLayout layout = win32::LayoutBoxText(dc_, text, width, 1000);
  EXPECT_TRUE(layout.fits);
  ASSERT_GE(layout.lines.size(), 3u);
  EXPECT_EQ(Line(text, layout.lines[0]), L"un deux trois");
  for (const auto& line : layout.lines) EXPECT_LE(line.width, width);
  // Only one line high, even set closer: the words past it are lost, and it says so.
  layout = win32::LayoutBoxText(dc_, text, width, layout.lineHeight);
  EXPECT_FALSE(layout.fits);
}

TEST_F(BoxTextLayout, NarrowsThePaddingBeforeTheLetters) {
  const std::wstring text = L"Fichier sortie :                               .................";
  const int width = Natural(text) - 10;
  const win32::TextLayout layout = win32::LayoutBoxText(dc_, text, width, 20);
  EXPECT_TRUE(layout.fits);
  EXPECT_EQ(layout.tracking, 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_LE(layout.lines[0].width, width);
  // The words and the dots keep their own widths; the spaces between them gave the room.
  const std::wstring words = L"Fichier sortie :";
  int drawn = 0;
  for (std::size_t i = 0; i < words.size(); ++i) drawn += layout.advances[i];
  EXPECT_EQ(drawn, Natural(words));
}

TEST_F(BoxTextLayout, AWordWiderThanItsBoxDoesNotFit) {
  const std::wstring text = L"anticonstitutionnellement";
  const win32::TextLayout layout = win32::LayoutBoxText(dc_, text, Natural(text) / 2, 1000);
  EXPECT_FALSE(layout.fits);
  ASSERT_EQ(layout.lines.size(), 1u);  // never broken inside a word
  EXPECT_EQ(layout.lines[0].count, static_cast<int>(text.size()));
}

// A label of that text in a box of that size, drawn as the windows draw it into a bitmap:
// which of its rows and columns have ink.
struct Ink {
  std::vector<bool> rows, columns;
  // Groups of inked columns side by side: the letters, words and dots that show.
  int Groups() const {
    int groups = 0;
    for (std::size_t x = 0; x < columns.size(); ++x) groups += columns[x] && (x == 0 || !columns[x - 1]);
    return groups;
  }
};

Ink DrawLabel(HFONT font, const std::wstring& text, int width, int height) {
  HWND label = CreateWindowExW(0, L"Static", text.c_str(), WS_POPUP | SS_OWNERDRAW, 0, 0, width, height, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = label;
  item.hDC = dc;
  item.rcItem = {0, 0, width, height};
  win32::DrawBoxLabel(item);
  Ink ink{std::vector<bool>(static_cast<std::size_t>(height)), std::vector<bool>(static_cast<std::size_t>(width))};
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (GetPixel(dc, x, y) != background) ink.rows[y] = ink.columns[x] = true;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DestroyWindow(label);
  return ink;
}

TEST_F(BoxTextLayout, EveryLineIsDrawnAtItsOwnHeight) {
  const std::wstring text = L"un deux trois quatre cinq six sept huit";
  const int width = Natural(L"un deux trois") + 2;
  const win32::TextLayout layout = win32::LayoutBoxText(dc_, text, width, 1000);
  ASSERT_GE(layout.lines.size(), 3u);
  const int height = static_cast<int>(layout.lines.size()) * layout.lineHeight;
  const Ink ink = DrawLabel(font_, text, width, height);
  for (std::size_t line = 0; line < layout.lines.size(); ++line) {
    const auto top = ink.rows.begin() + static_cast<long>(line) * layout.lineHeight;
    EXPECT_TRUE(std::find(top, top + layout.lineHeight, true) != top + layout.lineHeight) << "line " << line << " is not drawn";
  }
}

// A caption that fits only with its padding narrowed is drawn so: every word and dot shows,
// as many as in a box wide enough for it as it is.
TEST_F(BoxTextLayout, ANarrowedCaptionIsDrawnAsItWasMeasured) {
  const std::wstring text = L"Fichier sortie :                               .................";
  const int height = win32::LayoutBoxText(dc_, text, 1000, 1000).lineHeight + 2;
  const int wide = DrawLabel(font_, text, Natural(text) + 20, height).Groups();
  const Ink narrow = DrawLabel(font_, text, Natural(text) - 10, height);
  EXPECT_EQ(narrow.Groups(), wide);
  EXPECT_FALSE(narrow.columns.back()) << "the caption runs into the box's edge";
}

// Every word of a label inside its box, as the label draws it.
void ExpectEveryWordInside(HWND control, const std::wstring& text) {
  RECT box{};
  GetClientRect(control, &box);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  const win32::TextLayout layout = win32::LayoutBoxText(dc, text, box.right, box.bottom);
  SelectObject(dc, old);
  ReleaseDC(control, dc);

  EXPECT_TRUE(layout.fits);
  EXPECT_LE(static_cast<int>(layout.lines.size()) * layout.lineHeight, std::max<int>(box.bottom, layout.lineHeight));
  std::wstring shown;
  for (const win32::TextLayout::Line& line : layout.lines) {
    EXPECT_LE(line.width, box.right);
    if (!shown.empty()) shown += L' ';
    shown += text.substr(line.first, line.count);
  }
  // What is drawn is the text itself, broken only at spaces.
  auto words = [](const std::wstring& s) {
    std::wistringstream in(s);
    std::vector<std::wstring> list;
    for (std::wstring word; in >> word;) list.push_back(word);
    return list;
  };
  EXPECT_EQ(words(shown), words(text));
  EXPECT_GE(layout.tracking, -0.5);
  if (layout.tracking != 0) std::printf("  %s: letters %.2f px closer\n", Narrow(text.substr(0, 20)).c_str(), -layout.tracking);
}

// A push button's or a frame's caption on one line inside the control.
void ExpectCaptionInside(HWND control) {
  RECT box{};
  GetClientRect(control, &box);
  const std::wstring text = Widen(Text(control));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE need{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &need);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  EXPECT_LT(need.cx, box.right) << Text(control);
  EXPECT_LE(need.cy, box.bottom) << Text(control);
}

// The first and last columns of caption pixels past an option button's or check box's
// mark, read off the screen.
std::pair<int, int> CaptionColumns(HWND control, int markWidth) {
  RECT box{};
  GetClientRect(control, &box);
  HDC dc = GetDC(control);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  int first = -1, last = -1;
  for (int x = markWidth + 1; x < box.right; ++x)
    for (int y = 0; y < box.bottom; ++y)
      if (GetPixel(dc, x, y) == text) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  ReleaseDC(control, dc);
  return {first, last};
}

// An option button or check box. A one-line caption must end short of the right edge
// on the screen (a cut one runs into it); one that wraps must need no more lines than
// the box holds, wrapped as the control wraps it, within the width right of its mark.
void ExpectMarkAndCaptionInside(HWND control) {
  RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT box{};
  GetClientRect(control, &box);
  const auto [first, last] = CaptionColumns(control, MulDiv(12, expectedDpi, 96) + 1);
  ASSERT_GT(first, 0) << "no caption on the screen";
  if (!(GetWindowLongW(control, GWL_STYLE) & BS_MULTILINE)) {
    EXPECT_LT(last, box.right - 1) << Text(control);
    return;
  }
  const std::wstring text = Widen(Text(control));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT need{0, 0, box.right - first + 1, 0};
  DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  EXPECT_LE(need.bottom, box.bottom) << Text(control);
}

TEST_F(Win32Windows, EveryWordOfEveryTextIsVisible) {
  Click("Command6");
  const Form2& about = *Form2::Current();
  for (const WindowSpec* table : {&Form1Layout(), &Form2Layout()}) {
    for (const ControlSpec& c : table->controls) {
      SCOPED_TRACE(c.name);
      HWND control = table == &Form1Layout() ? form1_->Control(c.name) : about.Control(c.name);
      switch (c.kind) {
        case ControlKind::Label: ExpectEveryWordInside(control, Widen(c.text)); break;
        case ControlKind::PushButton:
        case ControlKind::Frame: ExpectCaptionInside(control); break;
        case ControlKind::OptionButton:
        case ControlKind::CheckBox: ExpectMarkAndCaptionInside(control); break;
        default: break;
      }
    }
  }
  for (const char* sentence : {kSuccessStatus, kFailureStatus})
    ExpectEveryWordInside(form1_->Control("Label5"), Widen(sentence));
}

}  // namespace
}  // namespace zelk::win32
