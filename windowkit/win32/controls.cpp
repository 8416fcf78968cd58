/*
 * Turns a window's table into Win32 controls and serves them afterwards: lookup by name or command
 * id, clicks passed to callbacks, and the Tab stop moved among option buttons. BuildControls
 * returns the controls in table order but creates their windows in tab order. Each result points
 * at its row, so the table must outlive it and stay in place.
 */
#include "windowkit/win32/controls.h"

#include "engine/win32/utf16.h"
#include "windowkit/accessibility.h"
#include "windowkit/focus.h"
#include "windowkit/twips.h"
#include "windowkit/win32/picture_box.h"

namespace zelk::win32 {
namespace {

// Command identifiers start past IDOK and IDCANCEL, which IsDialogMessage sends for
// Enter and Escape.
constexpr int kFirstControlId = 100;

}  // namespace

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Gives only what depends on the kind; BuildControls adds the visible, disabled, Tab stop and
// group bits.
ControlClass ClassOf(const ControlSpec& table) {
  constexpr DWORD child = WS_CHILD;
  switch (table.kind) {
    case ControlKind::Label:
      return {L"Static", child | SS_OWNERDRAW | SS_NOPREFIX, 0};  // drawn by DrawBoxLabel
    case ControlKind::Frame:
      return {L"Button", child | BS_GROUPBOX, 0};
    case ControlKind::TextField:
      return {L"Edit", child | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::PushButton:
      return {L"Button", child | BS_PUSHBUTTON, 0};
    case ControlKind::OptionButton:
      return {L"Button", child | BS_AUTORADIOBUTTON, 0};
    case ControlKind::CheckBox:
      return {L"Button", child | BS_AUTOCHECKBOX | BS_MULTILINE, 0};
    case ControlKind::PictureBox:
      return {L"Static", child | SS_OWNERDRAW, WS_EX_CLIENTEDGE};
  }
  return {L"Static", child, 0};
}

std::vector<BuiltControl> BuildControls(HWND window, const WindowSpec& table, HFONT font, int dpi) {
  std::vector<BuiltControl> built;
  // All entries are made before any address is taken below, as growing the vector would move them.
  // Ids follow the table: the first row gets 100, the third 102.
  for (std::size_t i = 0; i < table.controls.size(); ++i)
    built.push_back({&table.controls[i], nullptr, kFirstControlId + static_cast<int>(i)});

  // Creation order is the order IsDialogMessage walks with Tab, and groups run in it.
  std::vector<BuiltControl*> order;
  for (const ControlSpec* row : InTabOrder(table))
    order.push_back(&built[static_cast<std::size_t>(row - table.controls.data())]);

  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  const ControlSpec* previous = nullptr;
  for (BuiltControl* control : order) {
    const ControlSpec& c = *control->row;
    // A control hidden for good only carries a value, which the window's record holds: as
    // no window at all, nothing of it reaches assistive technology, its events included.
    if (!IsExposed(c)) continue;
    ControlClass cls = ClassOf(c);
    DWORD style = cls.style;
    if (c.visible) style |= WS_VISIBLE;
    if (!c.enabled) style |= WS_DISABLED;
    if (IsTabStop(c, c.checked)) style |= WS_TABSTOP;
    // In Win32 a group runs from one WS_GROUP control to the next. For label, option, option,
    // button, the bit goes to all but the second option. Skipped controls never become previous,
    // so they do not split a group.
    const bool continuesGroup = c.kind == ControlKind::OptionButton && previous != nullptr &&
                                previous->kind == ControlKind::OptionButton;
    if (!continuesGroup) style |= WS_GROUP;
    // 1500 twips become 100 pixels at 96 dpi and 150 at 144.
    POINT origin{TwipsToPixels(c.left, dpi), TwipsToPixels(c.top, dpi)};
    if (c.container != nullptr) {
      RECT frame{};
      HWND container = ControlNamed(built, c.container);
      // The frame's window is needed here, so a frame must come before its contents in tab order.
      // Its screen corner is mapped to the window's client area: a frame at 20,30 puts a control
      // with offset 10,15 at 30,45.
      GetWindowRect(container, &frame);
      MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&frame), 2);
      origin.x += frame.left;
      origin.y += frame.top;
    }
    control->window = CreateWindowExW(
        cls.exStyle, cls.className, Widen(c.text).c_str(), style, origin.x, origin.y,
        TwipsToPixels(c.width, dpi), TwipsToPixels(c.height, dpi), window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control->id)), instance, nullptr);
    SendMessageW(control->window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (c.checked) SendMessageW(control->window, BM_SETCHECK, BST_CHECKED, 0);
    if (DrawsOwnFocusMark(c)) RedrawOnFocusChange(control->window);
    previous = &c;
  }
  return built;
}

// Null means either that no row has the name or that its control has no window.
HWND ControlNamed(const std::vector<BuiltControl>& controls, std::string_view name) {
  for (const BuiltControl& control : controls)
    if (name == control.row->name) return control.window;
  return nullptr;
}

// The pointer leads into the caller's vector and is good only while that stays unchanged.
const BuiltControl* ControlWithId(const std::vector<BuiltControl>& controls, int id) {
  for (const BuiltControl& control : controls)
    if (control.id == id) return &control;
  return nullptr;
}

void KeepTabOnSelectedOption(const std::vector<BuiltControl>& controls) {
  for (const BuiltControl& control : controls) {
    if (control.row->kind != ControlKind::OptionButton) continue;
    const LONG style = GetWindowLongW(control.window, GWL_STYLE);
    // Goes by the button's present state, not the table's initial one; the other style bits are
    // kept.
    const bool stop = IsTabStop(*control.row, IsChecked(control.window));
    SetWindowLongW(control.window, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

void ForwardClick(const std::vector<BuiltControl>& controls, int id, const std::function<void(const char*)>& clicked,
                  const std::function<void(const char*, bool)>& toggled) {
  const BuiltControl* control = ControlWithId(controls, id);
  if (control == nullptr) return;
  if (!IsTwoState(control->row->kind)) return clicked(control->row->name);
  // The automatic button styles switch state before BN_CLICKED is sent, so this already reads the
  // new state.
  toggled(control->row->name, IsChecked(control->window));
  // Runs after the callback, so the Tab stop follows whatever selection the callback leaves.
  if (control->row->kind == ControlKind::OptionButton) KeepTabOnSelectedOption(controls);
}

}  // namespace zelk::win32
