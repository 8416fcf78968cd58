// The Win32 windows read back while they run: classes, styles, texts, places, tab order,
// keyboard, the About window's lifetime, and every word of every text inside its box.
// Run under wine with a window manager (tests/win32_gui_session), at the density given
// by --dpi=N, which the screen must have.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fake_common_dialog.h"
#include "mainwindow/form1_layout.h"
#include "about/form2_layout.h"
#include "engine/win32/utf16.h"
#include "windowkit/win32/box_label.h"
#include "windowkit/win32/controls.h"
#include "windowkit/win32/dialog_font.h"
#include "windowkit/win32/fixed_window.h"
#include "windowkit/win32/message_loop.h"
#include "mainwindow/win32/form1.h"
#include "about/win32/form2.h"
#include "resources/zelk_resource_ids.h"

namespace zelk::win32 {
namespace {

using testing::FakeCommonDialog;

// Set once by main from --dpi, before the tests run. Px reads it at each call, so the tables can
// stay in twips and serve every density.
int expectedDpi = 96;

// There are 1440 twips to the inch, so a pixel is 15 twips at 96 dpi and 10 at 144. The product
// comes first and the division cuts the fraction: 615 twips give 41 pixels at 96 dpi, and 61 (from
// 61.5) at 144.
int Px(int twips) { return twips * expectedDpi / 1440; }

// Runs the program's message handling for a while; says whether WM_QUIT came.
bool Pump(DWORD milliseconds = 50) {
  bool quit = false;
  const ULONGLONG end = GetTickCount64() + milliseconds;
  // The body runs at least once, and it goes on to the end of the time even after WM_QUIT. The
  // window manager is another process, so its answers need this time to arrive.
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Taking WM_QUIT off the queue uses it up: a caller that ignores the result loses the news.
      // Every other message goes through the program's own dispatcher, so that Tab, arrows, Enter
      // and Escape act as they do in the program.
      if (message.message == WM_QUIT) quit = true; else win32::DispatchWithNavigation(message);
    }
    Sleep(5);
  } while (GetTickCount64() < end);
  return quit;
}

// A key pressed and released on the focused control, through the program's loop.
void Key(UINT key) {
  // The focus is read once, so that the release goes to the same window as the press even when the
  // press moves the focus, as Tab does.
  HWND focus = GetFocus();
  // Posted, not sent: a sent message would go straight to the control's window procedure and skip
  // the navigation in the message loop.
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  // The low word is the repeat count. Bits 30 and 31 say that the key was down before and is now
  // being released, as in a real WM_KEYUP.
  PostMessageW(focus, WM_KEYUP, key, (1u << 31) | (1u << 30) | 1);
  Pump(30);
}

std::string Text(HWND window) {
  // Text beyond 511 characters would be cut. The longest caption in the tables below is well under
  // that.
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return Narrow(buffer);
}

std::string ClassName(HWND window) {
  wchar_t buffer[64] = {};
  GetClassNameW(window, buffer, 64);
  return Narrow(buffer);
}

RECT RectIn(HWND control, HWND window) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // Mapping from a null window means from screen coordinates. Both corners are converted in one
  // call, and the result is the control's outer rectangle, borders included, in the window's
  // client coordinates.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0,0, so its right and bottom are the width and the height.
  return {client.right, client.bottom};
}

LONG Style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
LONG ExStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }
// Asks the button itself, not the form's record, so that the tests can check the two against each
// other.
bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

int CountWindowsOfClass(const wchar_t* className) {
  struct Search {
    const wchar_t* name;
    int count;
  } search{className, 0};
  // EnumWindows takes a plain function, so the lambda captures nothing and reaches the search
  // through the LPARAM. It walks top-level windows only, and returning TRUE keeps it going to the
  // last one.
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t buffer[64] = {};
        GetClassNameW(window, buffer, 64);
        if (lstrcmpW(buffer, s->name) == 0 && IsWindowVisible(window)) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

std::string TempFolder() {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  // The process id keeps two test programs running at once apart. Within one process every test
  // gets the same folder, and creating it again does no harm.
  std::wstring folder = std::wstring(base) + L"zelk_win32_form_tests_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return Narrow(folder);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps line ends as given, and the widened path keeps accented names intact. The
  // stream is a temporary, so the file is closed and complete when this returns.
  std::ofstream(Widen(path).c_str(), std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a missing output shows up as a
  // failed comparison in the test.
  std::ifstream in(Widen(path).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What each control must be. The places are the layout's twips, written out here again
// so that a wrong table is caught.
struct Expected {
  const char* name;
  const char* className;
  const char* frame;  // placed from this control's corner; nullptr for the window's
  // In twips, from the corner of frame or of the window; Px turns them into pixels.
  int left, top, width, height;
  // With nullptr the control must have some text, but which text is not checked.
  const char* text;
  LONG type;       // the style's type bits (SS_TYPEMASK or BS_TYPEMASK); -1 for an edit
  bool tabStop;
  // These two defaults suit all the rows but those of the edit fields, which give both values.
  bool visible = true;
  bool enabled = true;
};

// Places and states are those of a window just opened. Command6, for instance, must be at 8,8 and
// measure 217 by 33 pixels at 96 dpi. Text4 is enabled but hidden, while Text1 to Text3 are shown
// but disabled, so the user cannot type a path. Option2 is the tab stop of its pair because it is
// selected at start.
const Expected kForm1Controls[] = {
    {"Command6", "Button", nullptr, 120, 120, 3255, 495, "A propos...", BS_PUSHBUTTON, true},
    {"Frame1", "Button", nullptr, 3480, 0, 3735, 615, "Statut", BS_GROUPBOX, false},
    {"Label5", "Static", "Frame1", 120, 240, 3495, 255, "En attente...", SS_OWNERDRAW, false},
    {"Text4", "Edit", nullptr, 3960, 240, 495, 285, "Text4", -1, false, false, true},
    {"Label1", "Static", nullptr, 120, 720, 3135, 255, "Fichier à crypter/décrypter :         .................",
     SS_OWNERDRAW, false},
    {"Command2", "Button", nullptr, 3720, 720, 1215, 255, "Choisir", BS_PUSHBUTTON, true},
    {"Text1", "Edit", nullptr, 120, 960, 7095, 285, "", -1, false, true, false},
    {"Label2", "Static", nullptr, 120, 1440, 3135, 255,
     "Fichier sortie :                               .................", SS_OWNERDRAW, false},
    {"Text2", "Edit", nullptr, 120, 1680, 7095, 285, "", -1, false, true, false},
    {"Label3", "Static", nullptr, 120, 2160, 3135, 255,
     "Fichier clé :                                  .................", SS_OWNERDRAW, false},
    {"Command3", "Button", nullptr, 3720, 2160, 1215, 255, "Choisir", BS_PUSHBUTTON, true},
    {"Text3", "Edit", nullptr, 120, 2400, 7095, 285, "", -1, false, true, false},
    {"Label4", "Static", nullptr, 120, 3000, 1935, 255, "Algorithme à utiliser :", SS_OWNERDRAW, false},
    {"Option1", "Button", nullptr, 120, 3240, 2055, 255, "Somme octet par octet", BS_AUTORADIOBUTTON, false},
    {"Option2", "Button", nullptr, 2400, 3240, 2655, 255, "Xor bit à bit (un peu plus rapide)", BS_AUTORADIOBUTTON,
     true},
    {"Check1", "Button", nullptr, 120, 3720, 7065, 495,
     "Copier le fichier clé sur le disque (cette option est utile si le fichier clé est sur un lecteur lent tel "
     "qu'un lecteur de disquette). La copie est supprimée en fin d'opération.",
     BS_AUTOCHECKBOX, true},
    {"Command1", "Button", nullptr, 120, 4320, 1455, 375, "Crypter", BS_PUSHBUTTON, true},
    {"Command5", "Button", nullptr, 1800, 4320, 1455, 375, "Décrypter", BS_PUSHBUTTON, true},
    {"Command4", "Button", nullptr, 5760, 4320, 1455, 375, "Quitter", BS_PUSHBUTTON, true},
    {"Picture1", "Static", nullptr, 120, 4800, 7095, 975, "", SS_OWNERDRAW, true},
};

// Command1 is the only tab stop here, which AboutOkHoldsTheFocus relies on. Label4 to Label6 are
// only required to have some text.
const Expected kForm2Controls[] = {
    {"Label2", "Static", nullptr, 240, 120, 3495, 255, "Zelk - Varn's Encryption Tool - Bridé 128 bits", SS_OWNERDRAW,
     false},
    {"Label3", "Static", nullptr, 240, 360, 4335, 255, "Version 2.0 - 31/05/2002", SS_OWNERDRAW, false},
    {"Label4", "Static", nullptr, 240, 720, 3255, 255, nullptr, SS_OWNERDRAW, false},
    {"Label5", "Static", nullptr, 240, 960, 3255, 255, nullptr, SS_OWNERDRAW, false},
    {"Label6", "Static", nullptr, 240, 1200, 3735, 255, nullptr, SS_OWNERDRAW, false},
    {"Label1", "Static", nullptr, 240, 1680, 5895, 615,
     "Les algorithmes utilisés sont relativement lents. Exemple : pour crypter un fichier de 3.3 MB sur un P4 à "
     "1.4 GHz, il a fallu 45 secondes avec l'algorithme le plus rapide... (ou le moins lent ?)",
     SS_OWNERDRAW, false},
    {"Label7", "Static", nullptr, 240, 2280, 5895, 495,
     "Par contre, ce programme présente l'avantage de pouvoir utiliser n'importe quelle clé : le fichier clé peut "
     "être une image, un fichier texte, etc.",
     SS_OWNERDRAW, false},
    {"Label8", "Static", nullptr, 240, 2760, 5895, 615,
     "Bien évidemment, je vous recommande de conserver précieusement votre fichier clé... Pour les adeptes des "
     "mots de passe (y en a-t-il ?) : vous pouvez utiliser un fichier texte avec votre mot de passe comme fichier "
     "clé.",
     SS_OWNERDRAW, false},
    {"Label9", "Static", nullptr, 240, 3600, 5895, 855,
     "Ceci est la version bridée 128 bits de Zelk, ce qui signifie que seuls les 16 premiers octets (les 128 "
     "premiers bits) du fichier clé sont pris en compte. En effet, en France, le cryptage est limité à 128 bits. "
     "Si vous habitez un pays où le cryptage n'est pas limité, vous trouverez sur Varn la version non bridée de "
     "Zelk.",
     SS_OWNERDRAW, false},
    {"Command1", "Button", nullptr, 2520, 4560, 1335, 375, "OK", BS_PUSHBUTTON, true},
};

// Takes either view, since both offer Window and Control. A control that is missing ends the check
// of the remaining rows, because ASSERT returns from this function, but it does not end the
// calling test.
template <typename Window>
void ExpectControls(const Window& window, const Expected* begin, const Expected* end) {
  for (const Expected* e = begin; e != end; ++e) {
    SCOPED_TRACE(e->name);
    HWND control = window.Control(e->name);
    ASSERT_NE(control, nullptr);
    // GA_ROOT climbs through all the parents, so this holds whether or not the control sits inside
    // another one.
    EXPECT_EQ(GetAncestor(control, GA_ROOT), window.Window());
    EXPECT_EQ(ClassName(control), e->className);
    if (e->text != nullptr) EXPECT_EQ(Text(control), e->text); else EXPECT_FALSE(Text(control).empty());

    POINT origin{0, 0};
    // Label5, for instance, is 120 twips from Frame1, itself at 3480: at 96 dpi its left edge must
    // be at 232 + 8 = 240 pixels.
    if (e->frame != nullptr) {
      RECT frame = RectIn(window.Control(e->frame), window.Window());
      origin = {frame.left, frame.top};
    }
    const RECT rect = RectIn(control, window.Window());
    EXPECT_EQ(rect.left, origin.x + Px(e->left));
    EXPECT_EQ(rect.top, origin.y + Px(e->top));
    EXPECT_EQ(rect.right - rect.left, Px(e->width));
    EXPECT_EQ(rect.bottom - rect.top, Px(e->height));

    const LONG style = Style(control);
    EXPECT_EQ((style & WS_TABSTOP) != 0, e->tabStop);
    EXPECT_EQ((style & WS_VISIBLE) != 0, e->visible);
    EXPECT_EQ((style & WS_DISABLED) == 0, e->enabled);
    if (ClassName(control) == "Button") {
      EXPECT_EQ(style & BS_TYPEMASK, e->type);  // no BS_DEFPUSHBUTTON: no default button
    } else if (ClassName(control) == "Static") {
      EXPECT_EQ(style & SS_TYPEMASK, e->type);
      // Among the Static controls this picks the labels and leaves out Picture1, which has no text
      // to protect.
      if (*e->name == 'L') {
        EXPECT_TRUE(style & SS_NOPREFIX);  // no access-key markers
      }
    } else {
      // What is neither Button nor Static is an edit field here, expected to have a sunken edge
      // and to scroll sideways for a long path.
      EXPECT_TRUE(ExStyle(control) & WS_EX_CLIENTEDGE);
      EXPECT_TRUE(style & ES_AUTOHSCROLL);
    }
  }
}

// Focus after each Tab from "Crypter", by control name.
template <typename Window>
std::vector<std::string> TabWalk(const Window& window, int presses) {
  std::vector<std::string> seen;
  for (int i = 0; i < presses; ++i) {
    Key(VK_TAB);
    // Stays "?" when the focus is on no control of the table, so that a stray stop can be seen in
    // the failure message instead of repeating the previous name.
    std::string name = "?";
    for (const ControlSpec& c : window.Table().controls)
      if (window.Control(c.name) == GetFocus()) name = c.name;
    seen.push_back(name);
  }
  return seen;
}

// Gives each test a fresh main window with a fake file chooser behind it. The window runs on the
// test's own thread, so nothing in it moves unless a test sends it a message or pumps.
class Win32Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto chooser = std::make_unique<FakeCommonDialog>();
    // The pointer is taken before the chooser is moved into the form. The form owns the chooser,
    // so dialog_ is good only as long as form1_ lives.
    dialog_ = chooser.get();
    folder_ = TempFolder();
    // The staging folder is put under the test folder, so that key copies made by a run stay
    // there.
    form1_ = std::make_unique<Form1>(std::move(chooser), folder_ + "\\TEMPZelk");
    form1_->Show();
    // Showing, activating and focusing the window depend on the window manager, and the tests
    // start from a window that already has the focus.
    Pump(150);
  }
  void TearDown() override {
    // The About window has no owner, so it would outlive the main window and still be there in the
    // next test.
    if (Form2* about = Form2::Current()) DestroyWindow(about->Window());
    form1_.reset();
    Pump(20);  // the last window gone posts WM_QUIT; take it here
  }
  void Click(const char* name) {
    // The message is sent, so the whole handler, even a complete encryption run, is over when it
    // returns. The result of the Pump that follows is dropped: a test that wants to see WM_QUIT
    // must send the click itself.
    SendMessageW(form1_->Control(name), BM_CLICK, 0, 0);
    Pump(20);
  }
  void Choose(const char* button, const std::string& path) {
    // The answer has to be in place before the click, because the chooser is asked while the click
    // is being handled.
    dialog_->next = path;
    Click(button);
  }

  FakeCommonDialog* dialog_ = nullptr;
  std::string folder_;
  std::unique_ptr<Form1> form1_;
};

// Form1 and Form2 as the tests see them: the window, its controls and its table.
struct Form1View {
  // Only borrowed: a view is made for one call and must not outlive its window.
  const Form1& form;
  HWND Window() const { return form.Window(); }
  HWND Control(const char* name) const { return form.Control(name); }
  // TabWalk uses this table only to put a name to the focused control; the expected places come
  // from the tables above.
  const WindowSpec& Table() const { return Form1Layout(); }
};
struct Form2View {
  const Form2& form;
  HWND Window() const { return form.Window(); }
  HWND Control(const char* name) const { return form.Control(name); }
  const WindowSpec& Table() const { return Form2Layout(); }
};

TEST(Win32Program, ItsManifestGivesCommonControls6AndDpiAwareness) {
  // Only the buttons of common controls 6 answer BCM_GETIDEALSIZE; user32's own do not.
  HWND button = CreateWindowExW(0, L"Button", L"OK", WS_POPUP | BS_PUSHBUTTON, 0, 0, 80, 25, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  SIZE ideal{};
  // Only the answer counts, not the size returned: it proves that the manifest brought in the
  // newer control library.
  EXPECT_TRUE(SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  DestroyWindow(button);

  EXPECT_TRUE(IsProcessDPIAware());
  // Without DPI awareness Windows would report 96 here on any screen. This also catches a --dpi
  // that does not agree with the screen.
  EXPECT_EQ(win32::ScreenDpi(), expectedDpi);
  // The default dialog font at that density: 8 points.
  HFONT font = win32::CreateDialogFont(expectedDpi);
  LOGFONTW logFont{};
  GetObjectW(font, sizeof logFont, &logFont);
  // Negative means character height without internal leading. At 96 dpi 8 * 96 / 72 = 10.67 is
  // rounded to 11, and at 144 dpi it is 16.
  EXPECT_EQ(logFont.lfHeight, -MulDiv(8, expectedDpi, 72));
  DeleteObject(font);
}

// The label layout on its own, at the dialog font.
class BoxTextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // A memory DC is enough to measure text, so these tests need no window.
    dc_ = CreateCompatibleDC(nullptr);
    font_ = win32::CreateDialogFont(expectedDpi);
    old_ = SelectObject(dc_, font_);
  }
  void TearDown() override {
    // The font must leave the DC before it is deleted.
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  // The width of the text on one line with nothing squeezed. The tests derive their box widths
  // from it, so they hold for whatever font the system provides.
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
  // The box is exactly as wide as the text, the limit case: it must still count as fitting, with
  // no letter moved.
  const win32::TextLayout layout = win32::LayoutBoxText(dc_, text, Natural(text), 20);
  EXPECT_TRUE(layout.fits);
  EXPECT_EQ(layout.tracking, 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].width, Natural(text));
}

TEST_F(BoxTextLayout, WrapsAtSpacesAndCutsAtTheHeight) {
  const std::wstring text = L"un deux trois quatre cinq six sept";
  // Exactly three words wide, so that the first break has to come after "trois".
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
  // Ten pixels short, which the long run of spaces can give up. A tracking of 0 then shows that no
  // letter was moved.
  const int width = Natural(text) - 10;
  const win32::TextLayout layout = win32::LayoutBoxText(dc_, text, width, 20);
  EXPECT_TRUE(layout.fits);
  EXPECT_EQ(layout.tracking, 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_LE(layout.lines[0].width, width);
  // The words and the dots keep their own widths; the spaces between them gave the room.
  const std::wstring words = L"Fichier sortie :";
  int drawn = 0;
  // There is one advance for each character, so the first 16 cover "Fichier sortie :" with its
  // single spaces, which must keep their width too.
  for (std::size_t i = 0; i < words.size(); ++i) drawn += layout.advances[i];
  EXPECT_EQ(drawn, Natural(words));
}

TEST_F(BoxTextLayout, AWordWiderThanItsBoxDoesNotFit) {
  const std::wstring text = L"anticonstitutionnellement";
  // The height is ample, so only the width can make this fail.
  const win32::TextLayout layout = win32::LayoutBoxText(dc_, text, Natural(text) / 2, 1000);
  EXPECT_FALSE(layout.fits);
  ASSERT_EQ(layout.lines.size(), 1u);  // never broken inside a word
  EXPECT_EQ(layout.lines[0].count, static_cast<int>(text.size()));
}

TEST_F(Win32Windows, MainWindow) {
  HWND window = form1_->Window();
  EXPECT_EQ(ClassName(window), "ZelkForm1");
  EXPECT_EQ(Text(window), "Zelk - V 2.0 - Bridé 128 bits (voir à propos)");
  const SIZE client = ClientSize(window);
  // Written out on purpose, not computed. Fractions are cut, as in Px: 489 * 1.5 is 733.5 and
  // gives 733.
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
  // Sent to the window itself, so the absence of a maximize box is not the only thing tested: the
  // command must have no effect and the size must stay.
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  Pump(50);
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_EQ(ClientSize(window).cx, expected.cx);
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // minimising is the desktop's
  Pump(50);
  EXPECT_TRUE(IsIconic(window));
  // An iconic window has no useful client size, so it is restored before the last measure.
  ShowWindow(window, SW_RESTORE);
  Pump(50);
  EXPECT_EQ(ClientSize(window).cy, expected.cy);
  // The 256-colour icon, not the program's own.
  const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  // LoadIconW returns the same shared handle each time for the same resource, so equal handles
  // mean the same icon.
  EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ZELK_ICON_MAIN)));
  EXPECT_NE(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ZELK_ICON_ABOUT)));
}

TEST_F(Win32Windows, MainWindowControls) {
  ExpectControls(Form1View{*form1_}, std::begin(kForm1Controls), std::end(kForm1Controls));
  // WS_GROUP opens a group that lasts until the next control with the bit. Option2 must be without
  // it for the arrows to link the two.
  EXPECT_TRUE(Style(form1_->Control("Option1")) & WS_GROUP);
  EXPECT_FALSE(Style(form1_->Control("Option2")) & WS_GROUP);  // one group of two
  EXPECT_TRUE(Style(form1_->Control("Check1")) & BS_MULTILINE);
  EXPECT_TRUE(ExStyle(form1_->Control("Picture1")) & WS_EX_CLIENTEDGE);  // sunken border
}

TEST_F(Win32Windows, MainWindowAtStart) {
  for (const char* name : {"Text1", "Text2", "Text3"}) EXPECT_EQ(Text(form1_->Control(name)), "") << name;
  EXPECT_EQ(Text(form1_->Control("Text4")), "Text4");
  // Text4 has a real window in this table, never shown at start but holding its text.
  EXPECT_FALSE(IsWindowVisible(form1_->Control("Text4")));
  EXPECT_FALSE(Checked(form1_->Control("Option1")));
  EXPECT_TRUE(Checked(form1_->Control("Option2")));
  EXPECT_FALSE(Checked(form1_->Control("Check1")));
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
  EXPECT_EQ(GetFocus(), form1_->Control("Command1"));
  EXPECT_EQ(Form2::Current(), nullptr);
  BITMAP banner{};
  ASSERT_NE(form1_->Banner(), nullptr);
  GetObjectW(form1_->Banner(), sizeof banner, &banner);
  EXPECT_EQ(banner.bmWidth, 468);
  EXPECT_EQ(banner.bmHeight, 60);
}

// The banner on the screen: read back from Picture1 and compared with the decoded GIF.
TEST_F(Win32Windows, BannerIsDrawnInItsBox) {
  HWND picture = form1_->Control("Picture1");
  // RDW_UPDATENOW paints before the call returns, children included, so the pixels read below are
  // not those of an old or covered window.
  RedrawWindow(form1_->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(100);
  HDC screen = GetDC(picture);
  HDC image = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(image, form1_->Banner());
  const double scale = expectedDpi / 96.0;
  int same = 0, compared = 0;
  // Samples 5 rows of 21 points, 105 in all, in the picture's own pixels.
  for (int y = 5; y < 60; y += 11)
    for (int x = 5; x < 468; x += 23) {
      const COLORREF want = GetPixel(image, x, y);
      const COLORREF got = GetPixel(screen, static_cast<int>(x * scale), static_cast<int>(y * scale));
      ++compared;
      // Each colour channel may differ by up to 23, which leaves room for the colour depth of the
      // screen.
      const auto close = [](int a, int b) { return a - b < 24 && b - a < 24; };
      if (close(GetRValue(want), GetRValue(got)) && close(GetGValue(want), GetGValue(got)) &&
          close(GetBValue(want), GetBValue(got)))
        ++same;
    }
  SelectObject(image, old);
  DeleteDC(image);
  ReleaseDC(picture, screen);
  // All points must agree at 96 dpi. Elsewhere the banner is stretched and its edges may blend, so
  // 80% will do, or 84 of the 105.
  EXPECT_GE(same * 10, compared * (expectedDpi == 96 ? 10 : 8)) << same << " of " << compared;
}

TEST_F(Win32Windows, TabWalksTheControlsInTabIndexOrder) {
  // Nine presses visit the nine tab stops and come back to "Crypter". Labels, the frame, the
  // disabled path fields and the hidden Text4 are passed over, and the option pair counts as one
  // stop, the selected button.
  EXPECT_EQ(TabWalk(Form1View{*form1_}, 9),
            (std::vector<std::string>{"Command2", "Command3", "Command4", "Option2", "Command5", "Command6", "Check1",
                                      "Picture1", "Command1"}));
  Click("Option1");
  // The walk is defined from "Crypter", so the focus is put back there whatever the click did to
  // it.
  SetFocus(form1_->Control("Command1"));
  EXPECT_EQ(TabWalk(Form1View{*form1_}, 9),
            (std::vector<std::string>{"Command2", "Command3", "Command4", "Option1", "Command5", "Command6", "Check1",
                                      "Picture1", "Command1"}));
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
  // The record must follow the buttons when the keyboard changes them, not only after a click.
  EXPECT_FALSE(form1_->Logic().State().Option1);
  EXPECT_TRUE(form1_->Logic().State().Option2);
}

// Toggles once by click and once by Space, so both ways must reach the record as well as the
// button.
TEST_F(Win32Windows, CheckBoxTogglesTheStagingOption) {
  Click("Check1");
  EXPECT_EQ(form1_->Logic().State().Check1, 1);
  SetFocus(form1_->Control("Check1"));
  Key(VK_SPACE);
  EXPECT_EQ(form1_->Logic().State().Check1, 0);
  EXPECT_FALSE(Checked(form1_->Control("Check1")));
}

TEST_F(Win32Windows, ChoosersFillThePathFields) {
  Choose("Command2", "C:\\docs\\lettre.txt");
  EXPECT_EQ(Text(form1_->Control("Text1")), "C:\\docs\\lettre.txt");
  EXPECT_EQ(Text(form1_->Control("Text2")), "C:\\docs\\lettre.txt.zlk");
  EXPECT_EQ(Text(form1_->Control("Text3")), "");
  Choose("Command3", "D:\\clés\\photo.jpg");
  EXPECT_EQ(Text(form1_->Control("Text3")), "D:\\clés\\photo.jpg");
  EXPECT_EQ(Text(form1_->Control("Text1")), "C:\\docs\\lettre.txt");
  dialog_->next.reset();  // cancelled in both roles: nothing changes
  Click("Command2");
  Click("Command3");
  EXPECT_EQ(Text(form1_->Control("Text2")), "C:\\docs\\lettre.txt.zlk");
  EXPECT_EQ(Text(form1_->Control("Text3")), "D:\\clés\\photo.jpg");
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
}

// Watches the pointer the window shows while a run holds the thread.
class PointerSpy : public Form1Observer {
 public:
  // Stands between the logic and the window. A run holds the thread until it ends, so the test
  // cannot look at the pointer meanwhile; the spy does it from inside a notification.
  explicit PointerSpy(Form1& form1) : form1_(form1) {}
  void FieldChanged(Field field) override {
    // The form is told first, since it is the form that sets the pointer read on the next line.
    form1_.FieldChanged(field);
    if (field == Field::Pointer && form1_.Logic().State().pointer == PointerCode::Hourglass) busyCursor = GetCursor();
  }
  Form1& form1_;
  // Stays null if no hourglass was ever announced, and the comparison in the test then fails.
  HCURSOR busyCursor = nullptr;
};

TEST_F(Win32Windows, CommandsThroughTheWindow) {
  const std::string plain = "Cher ami, voici la lettre.";
  const std::string input = folder_ + "\\lettre à Zoé.txt";
  const std::string key = folder_ + "\\clé.jpg";
  WriteFile(input, plain);
  WriteFile(key, "une phrase de passe");
  PointerSpy spy(*form1_);
  // The spy replaces the form as observer, and passes field changes on so that the window keeps
  // up.
  form1_->Logic().SetObserver(&spy);
  Choose("Command2", input);
  Choose("Command3", key);
  Click("Option1");
  Click("Check1");

  Click("Command1");
  EXPECT_EQ(Text(form1_->Control("Label5")), "Le fichier a été crypté ou décrypté avec succés.");
  // System cursors are shared, so loading one again gives the same handle and the two can be
  // compared.
  EXPECT_EQ(spy.busyCursor, LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  const std::string encrypted = ReadFile(input + ".zlk");
  ASSERT_EQ(encrypted.size(), plain.size());
  // With Option1 the output byte is the sum of the input and key bytes: 'C' is 67 and 'u' is 117,
  // which gives 184. The equal sizes above show that nothing is added to the file.
  EXPECT_EQ(static_cast<unsigned char>(encrypted[0]), ('C' + 'u') % 256);
  EXPECT_EQ(Text(form1_->Control("Text4")), form1_->Logic().State().Text4);
  EXPECT_NE(Text(form1_->Control("Text4")), "Text4");

  // The encrypted bytes go into a file of another name, so that the decrypted result,
  // copie.zlk.zlk, cannot be confused with an earlier output.
  const std::string copy = folder_ + "\\copie.zlk";
  WriteFile(copy, encrypted);
  Choose("Command2", copy);
  SetFocus(form1_->Control("Command5"));
  Key(VK_SPACE);  // "Décrypter"
  EXPECT_EQ(ReadFile(copy + ".zlk"), plain);

  // With the key gone the run has to fail, and the pointer must still return to the arrow.
  DeleteFileW(Widen(key).c_str());
  Click("Command1");
  EXPECT_EQ(Text(form1_->Control("Label5")), "Une erreur s'est produite pendant l'opération.");
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  // The spy is a local object: the form takes its place back before the spy is destroyed, or the
  // logic would keep a dangling pointer.
  form1_->Logic().SetObserver(form1_.get());
}

// No button is the window's default: Enter clicks the focused one, Escape does nothing.
TEST_F(Win32Windows, EnterClicksTheFocusedButtonAndEscapeNothing) {
  dialog_->next = "C:\\cles\\photo.jpg";
  SetFocus(form1_->Control("Command3"));
  Key(VK_RETURN);
  EXPECT_EQ(Text(form1_->Control("Text3")), "C:\\cles\\photo.jpg");
  // The status still waiting shows that Enter did not start "Crypter" as a default button would.
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
  Key(VK_ESCAPE);
  EXPECT_FALSE(Pump(50));
  EXPECT_TRUE(IsWindowVisible(form1_->Window()));
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
  SetFocus(form1_->Control("Check1"));
  Key(VK_RETURN);  // not a push button: nothing
  EXPECT_EQ(Text(form1_->Control("Label5")), "En attente...");
}

TEST_F(Win32Windows, AboutWindowIsSingleModelessAndOwnerless) {
  Click("Command6");
  Form2* about = Form2::Current();
  ASSERT_NE(about, nullptr);
  HWND first = about->Window();
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
  EXPECT_TRUE(ExStyle(first) & WS_EX_APPWINDOW);  // in the task bar
  EXPECT_TRUE(IsWindowEnabled(form1_->Window()));  // not modal
  // A second click must bring back the same window, not make another, hence the same handle and a
  // count of one.
  Click("Command6");
  EXPECT_EQ(Form2::Current()->Window(), first);
  EXPECT_EQ(CountWindowsOfClass(L"ZelkForm2"), 1);

  SendMessageW(about->Control("Command1"), BM_CLICK, 0, 0);  // "OK"
  // Closing the About window must not end the program while the main window is open. The click is
  // sent directly above because Click would discard this result.
  EXPECT_FALSE(Pump(30));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(Form2::Current(), nullptr);
  Click("Command6");
  ASSERT_NE(Form2::Current(), nullptr);
  EXPECT_EQ(CountWindowsOfClass(L"ZelkForm2"), 1);
}

TEST_F(Win32Windows, QuitterEndsTheProgram) {
  // The About window is open on purpose: "Quitter" must end the program even with a second window
  // left.
  Click("Command6");
  SendMessageW(form1_->Control("Command4"), BM_CLICK, 0, 0);
  EXPECT_TRUE(Pump(30));
}

TEST_F(Win32Windows, ProgramEndsWhenItsLastWindowCloses) {
  Click("Command6");
  HWND about = Form2::Current()->Window();
  SendMessageW(form1_->Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(Pump(50));
  // The form object outlives its window, and Window() gives null once that window is destroyed.
  EXPECT_EQ(form1_->Window(), nullptr);
  EXPECT_TRUE(IsWindowVisible(about));
  SendMessageW(about, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Pump(30));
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
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(ZELK_ICON_ABOUT)));
  ExpectControls(Form2View{about}, std::begin(kForm2Controls), std::end(kForm2Controls));
}

TEST_F(Win32Windows, AboutOkHoldsTheFocus) {
  Click("Command6");
  Pump(100);
  const Form2& about = *Form2::Current();
  EXPECT_EQ(GetFocus(), about.Control("Command1"));
  EXPECT_EQ(TabWalk(Form2View{about}, 2), (std::vector<std::string>{"Command1", "Command1"}));
}

TEST_F(Win32Windows, AboutClosingWays) {
  // Each round opens a new About window, checks first that Escape leaves it alone, then closes it
  // in one of four ways: a click, Enter, Space, or the system menu's close command.
  for (int way = 0; way < 4; ++way) {
    SCOPED_TRACE(way);
    Click("Command6");
    Pump(50);
    Form2* about = Form2::Current();
    ASSERT_NE(about, nullptr);
    HWND window = about->Window();
    SetFocus(about->Control("Command1"));
    Key(VK_ESCAPE);
    EXPECT_TRUE(IsWindow(window)) << "Escape closed it";
    switch (way) {
      case 0: SendMessageW(about->Control("Command1"), BM_CLICK, 0, 0); break;
      case 1: Key(VK_RETURN); break;
      case 2: Key(VK_SPACE); break;
      case 3: SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
    Pump(30);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Form2::Current(), nullptr);
  }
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
  // A single line may be taller than its box, and so the limit is never less than one line height.
  EXPECT_LE(static_cast<int>(layout.lines.size()) * layout.lineHeight, std::max<int>(box.bottom, layout.lineHeight));
  std::wstring shown;
  for (const win32::TextLayout::Line& line : layout.lines) {
    EXPECT_LE(line.width, box.right);
    if (!shown.empty()) shown += L' ';
    shown += text.substr(line.first, line.count);
  }
  // What is drawn is the text itself, broken only at spaces.
  auto words = [](const std::wstring& s) {
    // Splitting on white space ignores how many spaces the padding has, so only a lost, cut or
    // reordered word makes the lists differ.
    std::wistringstream in(s);
    std::vector<std::wstring> list;
    for (std::wstring word; in >> word;) list.push_back(word);
    return list;
  };
  EXPECT_EQ(words(shown), words(text));
  // Letters may be drawn closer to make the text fit, but by no more than half a pixel each.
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
  // Strictly less, so that at least one pixel of the width is left over.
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
  // Goes column by column and leaves a column at its first pixel in the exact text colour.
  // Starting past the mark keeps the mark out of the result; both values stay -1 if no such pixel
  // is found.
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
  // The mark is taken as 12 pixels at 96 dpi and 18 at 144, plus one to spare.
  const auto [first, last] = CaptionColumns(control, MulDiv(12, expectedDpi, 96) + 1);
  ASSERT_GT(first, 0) << "no caption on the screen";
  if (!(GetWindowLongW(control, GWL_STYLE) & BS_MULTILINE)) {
    EXPECT_LT(last, box.right - 1) << Text(control);
    return;
  }
  const std::wstring text = Widen(Text(control));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  // The caption gets the width from its first visible column to the right edge. DT_CALCRECT then
  // draws nothing and only sets the height needed for the wrapped text.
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
      // The window is chosen by comparing the table's address, which works as long as Form1Layout
      // returns the same object at each call.
      HWND control = table == &Form1Layout() ? form1_->Control(c.name) : about.Control(c.name);
      switch (c.kind) {
        case ControlKind::Label: ExpectEveryWordInside(control, Widen(c.text)); break;
        case ControlKind::PushButton:
        case ControlKind::Frame: ExpectCaptionInside(control); break;
        case ControlKind::OptionButton:
        case ControlKind::CheckBox: ExpectMarkAndCaptionInside(control); break;
        // Edit fields and the picture have no fixed caption to check.
        default: break;
      }
    }
  }
  // These two sentences replace "En attente..." in Label5 after a run, so they must fit the same
  // box although no table row holds them.
  for (const char* sentence : {kSuccessStatus, kFailureStatus})
    ExpectEveryWordInside(form1_->Control("Label5"), Widen(sentence));
}

}  // namespace
}  // namespace zelk::win32

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // GoogleTest has already removed its own flags from argv, and the number starts after the six
  // characters of "--dpi=".
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--dpi=", 6) == 0) zelk::win32::expectedDpi = std::atoi(argv[i] + 6);
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  return RUN_ALL_TESTS();
}
