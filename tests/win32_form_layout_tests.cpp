// The windows as they are drawn: classes, styles, texts and places of both windows and
// their controls, the banner, and the manifest's common controls and density awareness.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "tests/expected_controls.h"
#include "tests/win32_window_probes.h"
#include "tests/win32_windows_fixture.h"
#include "windowkit/win32/dialog_font.h"
#include "resources/zelk_resource_ids.h"

namespace zelk::win32 {
namespace {

// What each control is on Windows beyond what both toolkits show (tests/expected_controls.h),
// by control name.
struct Win32Control {
  const char* name;
  const char* className;  // nullptr: the control has no window
  LONG type;              // the style's type bits (SS_TYPEMASK or BS_TYPEMASK); -1 for an edit
  // The WS_TABSTOP bit as it stands when the window has just opened. In a radio pair only the
  // selected button carries it, so this value depends on the starting selection.
  bool tabStop;
};

// Rows are found by name, so their order is free. Option1 has no tab stop and Option2 has one
// because Option2 is the option selected at start. Text4's null class makes ExpectControls require
// that Control("Text4") gives no window at all.
const Win32Control kForm1Win32Controls[] = {
    {"Command6", "Button", BS_PUSHBUTTON, true},      {"Frame1", "Button", BS_GROUPBOX, false},
    {"Label5", "Static", SS_OWNERDRAW, false},        {"Text4", nullptr, 0, false},
    {"Label1", "Static", SS_OWNERDRAW, false},        {"Command2", "Button", BS_PUSHBUTTON, true},
    {"Text1", "Edit", -1, false},                     {"Label2", "Static", SS_OWNERDRAW, false},
    {"Text2", "Edit", -1, false},                     {"Label3", "Static", SS_OWNERDRAW, false},
    {"Command3", "Button", BS_PUSHBUTTON, true},      {"Text3", "Edit", -1, false},
    {"Label4", "Static", SS_OWNERDRAW, false},        {"Option1", "Button", BS_AUTORADIOBUTTON, false},
    {"Option2", "Button", BS_AUTORADIOBUTTON, true},  {"Check1", "Button", BS_AUTOCHECKBOX, true},
    {"Command1", "Button", BS_PUSHBUTTON, true},      {"Command5", "Button", BS_PUSHBUTTON, true},
    {"Command4", "Button", BS_PUSHBUTTON, true},      {"Picture1", "Static", SS_OWNERDRAW, true},
};

const Win32Control kForm2Win32Controls[] = {
    {"Label2", "Static", SS_OWNERDRAW, false}, {"Label3", "Static", SS_OWNERDRAW, false},
    {"Label4", "Static", SS_OWNERDRAW, false}, {"Label5", "Static", SS_OWNERDRAW, false},
    {"Label6", "Static", SS_OWNERDRAW, false}, {"Label1", "Static", SS_OWNERDRAW, false},
    {"Label7", "Static", SS_OWNERDRAW, false}, {"Label8", "Static", SS_OWNERDRAW, false},
    {"Label9", "Static", SS_OWNERDRAW, false}, {"Command1", "Button", BS_PUSHBUTTON, true},
};

// Works on either table, since both row types have a name. The string_view makes this a comparison
// of characters, not of pointers. The result points into the caller's array, and is null when no
// row has that name.
template <typename Row>
const Row* Find(std::span<const Row> rows, std::string_view name) {
  for (const Row& row : rows)
    if (name == row.name) return &row;
  return nullptr;
}

// Joins the two tables by name and holds the live window to both. The first loop catches a Windows
// row without a shared one, the ASSERT on Find the reverse. An ASSERT leaves only this helper: the
// remaining controls go unchecked, but the calling test carries on.
template <typename Window>
void ExpectControls(const Window& window, std::span<const testing::ExpectedControl> shared,
                    std::span<const Win32Control> own) {
  // Every control of the shared table is checked here, and nothing the shared table lacks.
  for (const Win32Control& w : own) EXPECT_NE(Find(shared, w.name), nullptr) << w.name << ": in no shared row";
  for (const testing::ExpectedControl& e : shared) {
    SCOPED_TRACE(e.name);
    const Win32Control* w = Find(own, e.name);
    ASSERT_NE(w, nullptr) << "no Windows row";
    HWND control = window.Control(e.name);
    if (w->className == nullptr) {
      EXPECT_EQ(control, nullptr);
      continue;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetAncestor(control, GA_ROOT), window.Window());
    EXPECT_EQ(ClassName(control), w->className);
    EXPECT_EQ(Text(control), e.text);

    POINT origin{0, 0};
    // A contained control is placed from the outer corner of its container, borders included.
    // Container and offset are turned into pixels separately, each rounded down, and then added.
    if (e.container != nullptr) {
      RECT frame = RectIn(window.Control(e.container), window.Window());
      origin = {frame.left, frame.top};
    }
    const RECT rect = RectIn(control, window.Window());
    EXPECT_EQ(rect.left, origin.x + Px(e.left));
    EXPECT_EQ(rect.top, origin.y + Px(e.top));
    EXPECT_EQ(rect.right - rect.left, Px(e.width));
    EXPECT_EQ(rect.bottom - rect.top, Px(e.height));

    const LONG style = Style(control);
    EXPECT_EQ((style & WS_TABSTOP) != 0, w->tabStop);
    // This reads the control's own bit. IsWindowVisible would also depend on whether its parents
    // are shown.
    EXPECT_EQ((style & WS_VISIBLE) != 0, e.visible);
    EXPECT_EQ((style & WS_DISABLED) == 0, e.enabled);
    if (ClassName(control) == "Button") {
      EXPECT_EQ(style & BS_TYPEMASK, w->type);  // no BS_DEFPUSHBUTTON: no default button
    } else if (ClassName(control) == "Static") {
      EXPECT_EQ(style & SS_TYPEMASK, w->type);
      // The names in L are the labels. Picture1 is an owner-drawn Static too, but it has no text
      // in which an ampersand could be taken for a marker.
      if (*e.name == 'L') {
        EXPECT_TRUE(style & SS_NOPREFIX);  // no access-key markers
      }
    } else {
      EXPECT_TRUE(ExStyle(control) & WS_EX_CLIENTEDGE);
      EXPECT_TRUE(style & ES_AUTOHSCROLL);
    }
  }
}

TEST(Win32Program, ItsManifestGivesCommonControls6AndDpiAwareness) {
  // Only the buttons of common controls 6 answer BCM_GETIDEALSIZE; user32's own do not.
  HWND button = CreateWindowExW(0, L"Button", L"OK", WS_POPUP | BS_PUSHBUTTON, 0, 0, 80, 25, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  SIZE ideal{};
  EXPECT_TRUE(SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  DestroyWindow(button);

  // Windows tells a process that is not DPI aware that the screen has 96 dots per inch, whatever
  // it really has. On a 96 dpi screen the next check would therefore pass even without awareness.
  EXPECT_TRUE(IsProcessDPIAware());
  EXPECT_EQ(win32::ScreenDpi(), expectedDpi);
  // The default dialog font at that density: 8 points.
  HFONT font = win32::CreateDialogFont(expectedDpi);
  LOGFONTW logFont{};
  GetObjectW(font, sizeof logFont, &logFont);
  // A negative height asks for a character height without the internal leading. MulDiv rounds to
  // nearest: 8 * 96 / 72 is 10.67, so -11 at 96 dpi, and exactly -16 at 144.
  EXPECT_EQ(logFont.lfHeight, -MulDiv(8, expectedDpi, 72));
  DeleteObject(font);
}

TEST_F(Win32Windows, MainWindow) {
  HWND window = form1_->Window();
  EXPECT_EQ(ClassName(window), "ZelkForm1");
  EXPECT_EQ(Text(window), "Zelk - V 2.0 - Bridé 128 bits (voir à propos)");
  const SIZE client = ClientSize(window);
  // The sizes are written out, not computed, so that a wrong conversion shows. Fractions are cut:
  // 489 * 1.5 is 733.5, and 733 is expected.
  const SIZE expected = expectedDpi == 144 ? SIZE{733, 585} : SIZE{489, 390};
  EXPECT_EQ(client.cx, expected.cx);
  EXPECT_EQ(client.cy, expected.cy);
  const LONG style = Style(window);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);  // shown disabled
  EXPECT_FALSE(style & WS_THICKFRAME);   // not resizable
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  // The command goes straight to the window, so it must be refused there and not merely greyed in
  // the menu.
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Pump(50);
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_EQ(ClientSize(window).cx, expected.cx);
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // minimising is the desktop's
  Pump(50);
  EXPECT_TRUE(IsIconic(window));
  // The client size means nothing while the window is an icon, so it is restored before being
  // measured again.
  ShowWindow(window, SW_RESTORE);
  Pump(50);
  EXPECT_EQ(ClientSize(window).cy, expected.cy);
  // The 256-colour icon, not the program's own.
  const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  // LoadIconW hands out one shared handle for each resource of a module, which is why comparing
  // handles is enough and nothing is destroyed here.
  EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ZELK_ICON_MAIN)));
  EXPECT_NE(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ZELK_ICON_ABOUT)));
}

TEST_F(Win32Windows, MainWindowControls) {
  ExpectControls(Form1Probe{*form1_}, testing::kForm1ExpectedControls, kForm1Win32Controls);
  // A group runs from a control with WS_GROUP to the next one that has it. Were Option2 to have
  // the bit, the arrows could no longer move between the two.
  EXPECT_TRUE(Style(form1_->Control("Option1")) & WS_GROUP);
  EXPECT_FALSE(Style(form1_->Control("Option2")) & WS_GROUP);  // one group of two
  EXPECT_TRUE(Style(form1_->Control("Check1")) & BS_MULTILINE);
  EXPECT_TRUE(ExStyle(form1_->Control("Picture1")) & WS_EX_CLIENTEDGE);  // sunken border
}

TEST_F(Win32Windows, MainWindowAtStart) {
  for (const char* name : {"Text1", "Text2", "Text3"}) EXPECT_EQ(Text(form1_->Control(name)), "") << name;
  // Text4, hidden for good, has no window: the record alone holds its value.
  EXPECT_EQ(form1_->Control("Text4"), nullptr);
  EXPECT_EQ(form1_->Logic().State().Text4, "Text4");
  EXPECT_FALSE(Checked(form1_->Control("Option1")));
  EXPECT_TRUE(Checked(form1_->Control("Option2")));
  EXPECT_FALSE(Checked(form1_->Control("Check1")));
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
  EXPECT_EQ(GetFocus(), form1_->Control("Command1"));
  EXPECT_EQ(Form2::Current(), nullptr);
  BITMAP banner{};
  ASSERT_NE(form1_->Banner(), nullptr);
  // The bitmap keeps the picture's own size at every density; scaling is left to the drawing.
  GetObjectW(form1_->Banner(), sizeof banner, &banner);
  EXPECT_EQ(banner.bmWidth, 468);
  EXPECT_EQ(banner.bmHeight, 60);
}

// The banner on the screen: read back from Picture1 and compared with the decoded GIF.
TEST_F(Win32Windows, BannerIsDrawnInItsBox) {
  HWND picture = form1_->Control("Picture1");
  RedrawWindow(form1_->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(100);
  HDC screen = GetDC(picture);
  HDC image = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(image, form1_->Banner());
  const double scale = expectedDpi / 96.0;
  int same = 0, compared = 0;
  // A grid of 5 rows by 21 columns, 105 points in all, given in the picture's own pixels and
  // multiplied by scale for the screen.
  for (int y = 5; y < 60; y += 11)
    for (int x = 5; x < 468; x += 23) {
      const COLORREF want = GetPixel(image, x, y);
      const COLORREF got = GetPixel(screen, static_cast<int>(x * scale), static_cast<int>(y * scale));
      ++compared;
      const auto close = [](int a, int b) { return a - b < 24 && b - a < 24; };
      if (close(GetRValue(want), GetRValue(got)) && close(GetGValue(want), GetGValue(got)) &&
          close(GetBValue(want), GetBValue(got)))
        ++same;
    }
  // The banner belongs to the form: it is taken out of the memory DC and not deleted.
  SelectObject(image, old);
  DeleteDC(image);
  ReleaseDC(picture, screen);
  // At 96 dpi all 105 points must match. At other densities the picture is stretched and pixels
  // near an edge may blend, so 84 of them are enough.
  EXPECT_GE(same * 10, compared * (expectedDpi == 96 ? 10 : 8)) << same << " of " << compared;
}

TEST_F(Win32Windows, AboutWindow) {
  Click("Command6");
  const Form2& about = *Form2::Current();
  HWND window = about.Window();
  EXPECT_EQ(ClassName(window), "ZelkForm2");
  EXPECT_EQ(Text(window), "A propos de Zelk");
  const SIZE client = ClientSize(window);
  const SIZE expected = expectedDpi == 144 ? SIZE{633, 504} : SIZE{422, 336};
  EXPECT_EQ(client.cx, expected.cx);
  EXPECT_EQ(client.cy, expected.cy);
  const LONG style = Style(window);
  EXPECT_TRUE(style & WS_SYSMENU);
  // Fails if even one of the three bits is set.
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ZELK_ICON_ABOUT)));
  ExpectControls(Form2Probe{about}, testing::kForm2ExpectedControls, kForm2Win32Controls);
}

}  // namespace
}  // namespace zelk::win32
