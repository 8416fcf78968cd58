// What the buttons do through the window: the choosers, the runs with the pointer they
// show, the About window's lifetime, and the program's end, also when asked during a run.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/win32_window_probes.h"
#include "tests/win32_windows_fixture.h"

namespace zelk::win32 {
namespace {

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
class PointerSpy : public Form1View {
 public:
  explicit PointerSpy(Form1& form1) : form1_(form1) {}
  void FieldChanged(Field field) override {
    form1_.FieldChanged(field);
    if (field == Field::Pointer && form1_.Logic().State().pointer == PointerCode::Hourglass) busyCursor = GetCursor();
  }
  Form1& form1_;
  HCURSOR busyCursor = nullptr;
};

TEST_F(Win32Windows, CommandsThroughTheWindow) {
  const std::string plain = "Cher ami, voici la lettre.";
  const std::string input = folder_ + "\\lettre à Zoé.txt";
  const std::string key = folder_ + "\\clé.jpg";
  WriteFile(input, plain);
  WriteFile(key, "une phrase de passe");
  PointerSpy spy(*form1_);
  form1_->Logic().SetView(&spy);
  Choose("Command2", input);
  Choose("Command3", key);
  Click("Option1");
  Click("Check1");

  Click("Command1");
  EXPECT_EQ(Text(form1_->Control("Label5")), "Le fichier a été crypté ou décrypté avec succés.");
  EXPECT_EQ(spy.busyCursor, LoadCursorW(nullptr, IDC_WAIT));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  const std::string encrypted = ReadFile(input + ".zlk");
  ASSERT_EQ(encrypted.size(), plain.size());
  EXPECT_EQ(static_cast<unsigned char>(encrypted[0]), ('C' + 'u') % 256);
  // The hidden field: the key path the run read, a copy in the staging folder, not the key.
  const std::string text4 = form1_->Logic().State().Text4;
  EXPECT_EQ(text4.substr(0, folder_.size() + 10), folder_ + "\\TEMPZelk\\");
  EXPECT_NE(text4, folder_ + "\\TEMPZelk\\clé.jpg");

  const std::string copy = folder_ + "\\copie.zlk";
  WriteFile(copy, encrypted);
  Choose("Command2", copy);
  SetFocus(form1_->Control("Command5"));
  Key(VK_SPACE);  // "Décrypter"
  EXPECT_EQ(ReadFile(copy + ".zlk"), plain);

  DeleteFileW(Widen(key).c_str());
  Click("Command1");
  EXPECT_EQ(Text(form1_->Control("Label5")), "Une erreur s'est produite pendant l'opération.");
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  form1_->Logic().SetView(form1_.get());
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
  Click("Command6");
  EXPECT_EQ(Form2::Current()->Window(), first);
  EXPECT_EQ(CountWindowsOfClass(L"ZelkForm2"), 1);

  SendMessageW(about->Control("Command1"), BM_CLICK, 0, 0);  // "OK"
  EXPECT_FALSE(Pump(30));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(Form2::Current(), nullptr);
  Click("Command6");
  ASSERT_NE(Form2::Current(), nullptr);
  EXPECT_EQ(CountWindowsOfClass(L"ZelkForm2"), 1);
}

TEST_F(Win32Windows, QuitterEndsTheProgram) {
  Click("Command6");
  SendMessageW(form1_->Control("Command4"), BM_CLICK, 0, 0);
  EXPECT_TRUE(Pump(30));
}

TEST_F(Win32Windows, ProgramEndsWhenItsLastWindowCloses) {
  Click("Command6");
  HWND about = Form2::Current()->Window();
  SendMessageW(form1_->Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(Pump(50));
  EXPECT_EQ(form1_->Window(), nullptr);
  EXPECT_TRUE(IsWindowVisible(about));
  SendMessageW(about, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Pump(30));
}

TEST_F(Win32Windows, AboutClosingWays) {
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


// Alt+F4 pressed while a run holds the window, as the keyboard gives it (a real key, which
// the window reads only once the run is over): the window closes then, after the whole
// output. (Here the title bar and its close button are the window manager's; its request
// is sent in tests/win32_input_during_run.)
TEST_F(Win32Windows, CloseKeyPressedDuringARunClosesTheWindowAfterIt) {
  class PressesCloseKeyDuringTheRun : public Form1View {
   public:
    explicit PressesCloseKeyDuringTheRun(Form1& form1) : form1_(form1) {}
    void FieldChanged(Field field) override {
      form1_.FieldChanged(field);
      if (field != Field::Pointer || form1_.Logic().State().pointer != PointerCode::Hourglass || pressed) return;
      INPUT keys[4] = {};
      const WORD order[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
      for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = order[i];
        keys[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(order[i], MAPVK_VK_TO_VSC));
        keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
      }
      pressed = SendInput(4, keys, sizeof(INPUT)) == 4;
    }
    void CommandEnded() override { form1_.CommandEnded(); }
    Form1& form1_;
    bool pressed = false;
  };
  const std::string input = folder_ + "\\lettre.txt";
  const std::string plain(1 << 20, 'a');
  WriteFile(input, plain);
  WriteFile(folder_ + "\\clé.txt", "une phrase de passe");
  Choose("Command2", input);
  Choose("Command3", folder_ + "\\clé.txt");
  HWND window = form1_->Window();
  ASSERT_EQ(GetForegroundWindow(), window);  // where the keyboard's keys go
  PressesCloseKeyDuringTheRun spy(*form1_);
  form1_->Logic().SetView(&spy);
  SendMessageW(form1_->Control("Command1"), BM_CLICK, 0, 0);
  form1_->Logic().SetView(form1_.get());
  ASSERT_TRUE(spy.pressed);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(Text(form1_->Control("Label5")), "Le fichier a été crypté ou décrypté avec succés.");
  EXPECT_EQ(ReadFile(input + ".zlk").size(), plain.size());
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }, 5)) << "the close key pressed during the run was lost";
  Pump(20);  // the last window gone posts WM_QUIT; take it here
}

}  // namespace
}  // namespace zelk::win32
