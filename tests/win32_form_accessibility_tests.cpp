// What a screen reader is told of the Win32 windows, read back through MSAA as wine's proxies
// give it: the names the captions do not give, the About window as a dialog, the status bar,
// no trace of the hidden field, and a live-region event for every sentence a run writes.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32_window_probes.h"
#include "tests/win32_windows_fixture.h"

namespace zelk::win32 {
namespace {

// Spelled out: mingw-w64's static uuid library gives IID_IAccessible wrong.
constexpr GUID kIID_IAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The name and role a screen reader reads for the window or control.
struct Said {
  std::string name;
  LONG role = 0;
};

Said SaidOf(HWND window) {
  Said said;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, kIID_IAccessible, reinterpret_cast<void**>(&object))))
    return said;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  if (object->get_accName(self, &name) == S_OK && name != nullptr) said.name = Narrow(name);
  SysFreeString(name);
  VARIANT role;
  VariantInit(&role);
  if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) said.role = role.lVal;
  object->Release();
  return said;
}

TEST_F(Win32Windows, ScreenReaderNames) {
  const struct {
    const char* control;
    const char* name;
  } kNames[] = {
      {"Command2", "Choisir le fichier à crypter ou décrypter"},
      {"Command3", "Choisir le fichier clé"},
      {"Label1", "Fichier à crypter/décrypter"},
      {"Text1", "Fichier à crypter/décrypter"},
      {"Label2", "Fichier sortie"},
      {"Text2", "Fichier sortie"},
      {"Label3", "Fichier clé"},
      {"Text3", "Fichier clé"},
      {"Picture1", "Zelk - Varn's Encryption Tool - Bridé 128 bits"},
      {"Frame1", "Statut"},
      {"Label5", "En attente..."},
      {"Label4", "Algorithme à utiliser :"},  // the captions that serve as they stand
      {"Command1", "Crypter"},
      {"Option2", "Xor bit à bit (un peu plus rapide)"},
  };
  for (const auto& expected : kNames) EXPECT_EQ(SaidOf(form1_->Control(expected.control)).name, expected.name);
  // Wine's proxies say "client" for every standard control, so only the roles set here can
  // be read under it.
  EXPECT_EQ(SaidOf(form1_->Control("Frame1")).role, ROLE_SYSTEM_STATUSBAR);
}

TEST_F(Win32Windows, HiddenFieldIsNotThere) {
  Choose("Command3", folder_ + "\\clé.bin");
  Click("Command1");  // Text4 now names the key; the window shows it nowhere
  std::vector<HWND> children;
  EnumChildWindows(
      form1_->Window(),
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(children.size(), Form1Layout().controls.size() - 1);
  for (HWND child : children) {
    EXPECT_TRUE(IsWindowVisible(child)) << Text(child);
    EXPECT_NE(Text(child), "Text4");
    // It was named by its neighbour's caption; nothing else is.
    if (child != form1_->Control("Label4")) {
      EXPECT_NE(SaidOf(child).name, "Algorithme à utiliser :") << Text(child);
    }
  }
}

TEST_F(Win32Windows, AboutWindowIsADialog) {
  Click("Command6");
  ASSERT_NE(Form2::Current(), nullptr);
  const Said about = SaidOf(Form2::Current()->Window());
  EXPECT_EQ(about.name, "A propos de Zelk");
  EXPECT_EQ(about.role, ROLE_SYSTEM_DIALOG);
  EXPECT_EQ(SaidOf(Form2::Current()->Control("Command1")).name, "OK");
}

// What the live-region events said, each read from its control as the event came.
std::vector<std::pair<HWND, std::string>> announced;

void CALLBACK OnLiveRegion(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT && child == CHILDID_SELF) announced.emplace_back(window, Text(window));
}

TEST_F(Win32Windows, EachSentenceARunWritesIsAnnounced) {
  constexpr DWORD kLiveRegionChanged = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
  announced.clear();
  HWINEVENTHOOK hook = SetWinEventHook(kLiveRegionChanged, kLiveRegionChanged, nullptr, &OnLiveRegion,
                                       GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  const std::string key = folder_ + "\\clé.txt";
  WriteFile(folder_ + "\\lettre.txt", "Cher ami");
  WriteFile(key, "une phrase de passe");
  Choose("Command2", folder_ + "\\lettre.txt");
  Choose("Command3", key);
  Click("Command1");
  Click("Command5");  // the same sentence again
  DeleteFileW(Widen(key).c_str());
  Click("Command1");
  Pump(100);
  UnhookWinEvent(hook);
  const std::string success = "Le fichier a été crypté ou décrypté avec succés.";
  const std::vector<std::pair<HWND, std::string>> expected{{form1_->Control("Label5"), success},
                                                           {form1_->Control("Label5"), success},
                                                           {form1_->Control("Label5"),
                                                            "Une erreur s'est produite pendant l'opération."}};
  EXPECT_EQ(announced, expected);
}

}  // namespace
}  // namespace zelk::win32
