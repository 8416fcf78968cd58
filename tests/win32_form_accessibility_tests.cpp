// What a screen reader is told of the Win32 windows, read back through MSAA as wine's proxies
// give it: the names the captions do not give, the About window as a dialog, the status bar,
// the option group, what each "Choisir" button and each chooser says of its file, no trace
// of the hidden field, and a live-region event for every sentence a run writes.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32_window_probes.h"
#include "tests/win32_windows_fixture.h"
#include "windowkit/win32/accessible_object.h"

namespace zelk::win32 {
namespace {

// The name, role and description a screen reader reads for an object, and how many
// children it has.
struct Said {
  std::string name;
  LONG role = 0;
  std::string description;
  long children = 0;
};

Said SaidOf(IAccessible* object) {
  Said said;
  if (object == nullptr) return said;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR text = nullptr;
  if (object->get_accName(self, &text) == S_OK && text != nullptr) said.name = Narrow(text);
  SysFreeString(text);
  text = nullptr;
  if (object->get_accDescription(self, &text) == S_OK && text != nullptr) said.description = Narrow(text);
  SysFreeString(text);
  VARIANT role;
  VariantInit(&role);
  if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) said.role = role.lVal;
  object->get_accChildCount(&said.children);
  return said;
}

// The window's or control's own object, with a reference for the caller.
IAccessible* ObjectOf(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, kIID_IAccessible, reinterpret_cast<void**>(&object))))
    return nullptr;
  return object;
}

Said SaidOf(HWND window) {
  IAccessible* object = ObjectOf(window);
  const Said said = SaidOf(object);
  if (object != nullptr) object->Release();
  return said;
}

// The object a screen reader takes for the parent, with a reference for the caller.
IAccessible* ParentOf(IAccessible* object) {
  IDispatch* parent = nullptr;
  IAccessible* accessible = nullptr;
  if (object != nullptr && object->get_accParent(&parent) == S_OK && parent != nullptr) {
    parent->QueryInterface(kIID_IAccessible, reinterpret_cast<void**>(&accessible));
    parent->Release();
  }
  return accessible;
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

// The two options are one grouping, named by the question above them, holding them
// alone; each says its place in it, which MSAA has no property for.
TEST_F(Win32Windows, OptionsAreOneGroup) {
  const struct {
    const char* option;
    const char* place;
  } kOptions[] = {{"Option1", "1 sur 2"}, {"Option2", "2 sur 2"}};
  for (const auto& expected : kOptions) {
    SCOPED_TRACE(expected.option);
    IAccessible* option = ObjectOf(form1_->Control(expected.option));
    EXPECT_EQ(SaidOf(option).description, expected.place);
    IAccessible* group = ParentOf(option);
    const Said said = SaidOf(group);
    EXPECT_EQ(said.name, "Algorithme à utiliser");
    EXPECT_EQ(said.role, ROLE_SYSTEM_GROUPING);
    EXPECT_EQ(said.children, 2);
    std::vector<std::string> members;
    for (long child = 1; group != nullptr && child <= said.children; ++child) {
      VARIANT id;
      VariantInit(&id);
      id.vt = VT_I4;
      id.lVal = child;
      IDispatch* member = nullptr;
      IAccessible* accessible = nullptr;
      if (group->get_accChild(id, &member) == S_OK && member != nullptr) {
        member->QueryInterface(kIID_IAccessible, reinterpret_cast<void**>(&accessible));
        member->Release();
      }
      members.push_back(SaidOf(accessible).name);
      if (accessible != nullptr) accessible->Release();
    }
    EXPECT_EQ(members, (std::vector<std::string>{"Somme octet par octet", "Xor bit à bit (un peu plus rapide)"}));
    IAccessible* window = ParentOf(group);
    EXPECT_EQ(SaidOf(window).name, "Zelk - V 2.0 - Bridé 128 bits (voir à propos)");
    for (IAccessible* object : {option, group, window})
      if (object != nullptr) object->Release();
  }
}

// Each "Choisir" button tells the file now chosen, after its name; nothing shown changes.
TEST_F(Win32Windows, ChoisirButtonsDescribeTheChosenFile) {
  EXPECT_EQ(SaidOf(form1_->Control("Command3")).description, "");
  const std::string key = folder_ + "\\clé secrète.txt";
  Choose("Command3", key);
  EXPECT_EQ(SaidOf(form1_->Control("Command3")).description, "Fichier clé : " + key);
  EXPECT_EQ(SaidOf(form1_->Control("Command2")).description, "");
  const std::string input = folder_ + "\\lettre.txt";
  Choose("Command2", input);
  EXPECT_EQ(SaidOf(form1_->Control("Command2")).description, "Fichier à crypter/décrypter : " + input);
  EXPECT_EQ(SaidOf(form1_->Control("Command3")).description, "Fichier clé : " + key);
  for (const char* button : {"Command2", "Command3"}) EXPECT_EQ(Text(form1_->Control(button)), "Choisir");
}

// The system's open dialog, as the program shows it: a screen reader is told which file it
// asks for, and once it is closed the window is active with the focus on the button.
std::vector<std::string> chooserDescriptions;

void CALLBACK CancelTheChooser(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND chooser = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        if (ClassName(window) != "#32770" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&chooser));
  if (chooser == nullptr) return;  // not open yet
  KillTimer(nullptr, timer);
  chooserDescriptions.push_back(SaidOf(chooser).description);
  PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(Win32Windows, DesktopChooserSaysWhichFileItAsksForAndGivesTheFocusBack) {
  UseDesktopChooser();
  chooserDescriptions.clear();
  for (const char* button : {"Command3", "Command2"}) {
    SCOPED_TRACE(button);
    SetFocus(form1_->Control("Command1"));
    SetTimer(nullptr, 0, 100, &CancelTheChooser);
    Click(button);
    EXPECT_TRUE(PumpUntil([&] {
      return GetActiveWindow() == form1_->Window() && GetFocus() == form1_->Control(button);
    })) << "active " << GetActiveWindow() << ", focus on " << GetFocus();
  }
  EXPECT_EQ(chooserDescriptions,
            (std::vector<std::string>{"Choisir le fichier clé", "Choisir le fichier à crypter ou décrypter"}));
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
