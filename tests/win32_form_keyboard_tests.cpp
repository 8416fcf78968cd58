// The keyboard in both windows: the tab order and the focus mark of each stop, arrows
// within the option pair, Space on the check box, Enter on the focused button, Escape doing
// nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/win32_window_probes.h"
#include "tests/win32_windows_fixture.h"

namespace zelk::win32 {
namespace {

// Focus after each Tab from "Crypter", by control name.
template <typename Window>
std::vector<std::string> TabWalk(const Window& window, int presses) {
  std::vector<std::string> seen;
  for (int i = 0; i < presses; ++i) {
    Key(VK_TAB);
    std::string name = "?";
    for (const ControlSpec& c : window.Table().controls)
      if (window.Control(c.name) == GetFocus()) name = c.name;
    seen.push_back(name);
  }
  return seen;
}

TEST_F(Win32Windows, TabWalksTheControlsInTabIndexOrder) {
  EXPECT_EQ(TabWalk(Form1Probe{*form1_}, 9),
            (std::vector<std::string>{"Command2", "Command3", "Command4", "Option2", "Command5", "Command6", "Check1",
                                      "Picture1", "Command1"}));
  Click("Option1");
  SetFocus(form1_->Control("Command1"));
  EXPECT_EQ(TabWalk(Form1Probe{*form1_}, 9),
            (std::vector<std::string>{"Command2", "Command3", "Command4", "Option1", "Command5", "Command6", "Check1",
                                      "Picture1", "Command1"}));
}

// The window's client area as it is on the screen, a 32-bit pixel a value.
std::vector<DWORD> Capture(HWND window, SIZE size) {
  std::vector<DWORD> pixels(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy));
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, size.cx, size.cy, screen, 0, 0, SRCCOPY);
  GdiFlush();
  std::memcpy(pixels.data(), bits, pixels.size() * sizeof(DWORD));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return pixels;
}

// Each control Tab stops on shows that it has the focus, the banner included: in a capture
// of the window, the pixels change inside its box, and nowhere else, as the focus comes to
// it; the banner's mark is a frame on its picture's edge, the picture left as it was within.
TEST_F(Win32Windows, EveryFocusStopShowsAMark) {
  const HWND window = form1_->Window();
  const SIZE size = ClientSize(window);
  Key(VK_TAB);  // the marks show once the keyboard is used
  Pump(50);
  std::vector<DWORD> before = Capture(window, size);
  for (int stop = 0; stop < 9; ++stop) {
    HWND left = GetFocus();
    Key(VK_TAB);
    Pump(50);
    HWND focused = GetFocus();
    const std::vector<DWORD> after = Capture(window, size);
    RECT changed{};
    for (LONG y = 0; y < size.cy; ++y)
      for (LONG x = 0; x < size.cx; ++x)
        if (after[static_cast<std::size_t>(y * size.cx + x)] != before[static_cast<std::size_t>(y * size.cx + x)]) {
          const RECT pixel{x, y, x + 1, y + 1};
          UnionRect(&changed, &changed, &pixel);
        }
    RECT boxes{};
    const RECT into = RectIn(focused, window), from = RectIn(left, window);
    UnionRect(&boxes, &into, &from);
    RECT shared{};
    EXPECT_TRUE(IntersectRect(&shared, &changed, &into)) << Text(focused) << " shows no focus mark";
    RECT all{};
    UnionRect(&all, &boxes, &changed);
    EXPECT_TRUE(EqualRect(&all, &boxes)) << Text(focused);
    before = after;
  }
  // The banner: marked, then not (the focus then on "Crypter", whose own mark is left aside).
  const HWND picture = form1_->Control("Picture1");
  SetFocus(picture);
  Pump(50);
  const std::vector<DWORD> marked = Capture(window, size);
  SetFocus(form1_->Control("Command1"));
  Pump(50);
  const std::vector<DWORD> plain = Capture(window, size);
  RECT inside{};
  GetClientRect(picture, &inside);
  MapWindowPoints(picture, window, reinterpret_cast<POINT*>(&inside), 2);
  const RECT box = RectIn(picture, window);
  int edge = 0;
  std::string elsewhere;
  for (LONG y = 0; y < size.cy; ++y)
    for (LONG x = 0; x < size.cx; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * size.cx + x);
      if (marked[at] == plain[at] || x < box.left || x >= box.right || y < box.top || y >= box.bottom) continue;
      const bool onEdge = (x == inside.left || x == inside.right - 1 || y == inside.top || y == inside.bottom - 1) &&
                          x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
      if (onEdge) ++edge;
      else if (elsewhere.size() < 200) elsewhere += " " + std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(elsewhere, "") << "inside " << inside.left << "," << inside.top << " to " << inside.right << ","
                           << inside.bottom;
  EXPECT_GE(edge, (inside.right - inside.left) + (inside.bottom - inside.top) - 2);
}

TEST_F(Win32Windows, OptionsAreOneExclusivePair) {
  Click("Option1");
  EXPECT_TRUE(Checked(form1_->Control("Option1")));
  EXPECT_FALSE(Checked(form1_->Control("Option2")));
  EXPECT_TRUE(form1_->Logic().State().Option1);
  Click("Option1");  // the selected one clicked again changes nothing
  EXPECT_TRUE(Checked(form1_->Control("Option1")));
  // Arrows move within the pair and select as they go.
  SetFocus(form1_->Control("Option1"));
  Key(VK_RIGHT);
  EXPECT_EQ(GetFocus(), form1_->Control("Option2"));
  EXPECT_TRUE(Checked(form1_->Control("Option2")));
  EXPECT_FALSE(Checked(form1_->Control("Option1")));
  EXPECT_FALSE(form1_->Logic().State().Option1);
  EXPECT_TRUE(form1_->Logic().State().Option2);
}

// However the selection changes, only the selected option is a tab stop: the one Tab and
// Shift+Tab reach, and the one a screen reader is told takes the focus.
TEST_F(Win32Windows, OnlyTheSelectedOptionIsATabStop) {
  auto stops = [&] {
    return std::vector<bool>{(Style(form1_->Control("Option1")) & WS_TABSTOP) != 0,
                             (Style(form1_->Control("Option2")) & WS_TABSTOP) != 0};
  };
  EXPECT_EQ(stops(), (std::vector<bool>{false, true}));
  Click("Option1");
  EXPECT_EQ(stops(), (std::vector<bool>{true, false}));
  SetFocus(form1_->Control("Option1"));
  Key(VK_RIGHT);  // the arrow selects as it moves
  ASSERT_TRUE(Checked(form1_->Control("Option2")));
  EXPECT_EQ(stops(), (std::vector<bool>{false, true}));
  Key(VK_LEFT);
  ASSERT_TRUE(Checked(form1_->Control("Option1")));
  EXPECT_EQ(stops(), (std::vector<bool>{true, false}));
}

// The focus a window had is where it comes back when the window is active again, after
// another window had it: here the About window, opened and closed.
TEST_F(Win32Windows, FocusComesBackAfterAnotherWindowWasActive) {
  for (const char* name : {"Command3", "Check1", "Option2"}) {
    SCOPED_TRACE(name);
    HWND control = form1_->Control(name);
    SetFocus(control);
    Form2::Show();  // as "A propos..." does, without clicking away the focus
    ASSERT_NE(Form2::Current(), nullptr);
    ASSERT_TRUE(PumpUntil([] { return GetActiveWindow() == Form2::Current()->Window(); }));
    DestroyWindow(Form2::Current()->Window());
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == form1_->Window() && GetFocus() == control; }))
        << "active " << GetActiveWindow() << ", focus on " << GetFocus();
  }
}

TEST_F(Win32Windows, CheckBoxTogglesTheStagingOption) {
  Click("Check1");
  EXPECT_EQ(form1_->Logic().State().Check1, 1);
  SetFocus(form1_->Control("Check1"));
  Key(VK_SPACE);
  EXPECT_EQ(form1_->Logic().State().Check1, 0);
  EXPECT_FALSE(Checked(form1_->Control("Check1")));
}

// No button is the window's default: Enter clicks the focused one, Escape does nothing.
TEST_F(Win32Windows, EnterClicksTheFocusedButtonAndEscapeNothing) {
  dialog_->next = "C:\\cles\\photo.jpg";
  SetFocus(form1_->Control("Command3"));
  Key(VK_RETURN);
  EXPECT_EQ(Text(form1_->Control("Text3")), "C:\\cles\\photo.jpg");
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
  Key(VK_ESCAPE);
  EXPECT_FALSE(Pump(50));
  EXPECT_TRUE(IsWindowVisible(form1_->Window()));
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
  SetFocus(form1_->Control("Check1"));
  Key(VK_RETURN);  // not a push button: nothing
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
}

TEST_F(Win32Windows, AboutOkHoldsTheFocus) {
  Click("Command6");
  Pump(100);
  const Form2& about = *Form2::Current();
  EXPECT_EQ(GetFocus(), about.Control("Command1"));
  EXPECT_EQ(TabWalk(Form2Probe{about}, 2), (std::vector<std::string>{"Command1", "Command1"}));
}

}  // namespace
}  // namespace zelk::win32
