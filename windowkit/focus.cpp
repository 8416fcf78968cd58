/*
 * Decides keyboard reach from each control's kind, tab index and state. TakesFocus is the base
 * test, IsTabStop narrows it for option buttons, and FirstFocus applies that to the sorted list.
 */
#include "windowkit/focus.h"

#include <algorithm>
#include <cstdlib>

namespace zelk {

bool TakesFocus(const ControlSpec& control) {
  // A negative index takes any kind of control out of the keyboard's reach.
  if (control.tabIndex < 0) return false;
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
    case ControlKind::PictureBox:
      return true;
    case ControlKind::TextField:
      return control.enabled && control.visible;
    case ControlKind::Label:
    case ControlKind::Frame:
      return false;
  }
  return false;
}

bool IsTabStop(const ControlSpec& control, bool selected) {
  if (!TakesFocus(control)) return false;
  return control.kind != ControlKind::OptionButton || selected;
}

bool DrawsOwnFocusMark(const ControlSpec& control) {
  return control.kind == ControlKind::PictureBox && TakesFocus(control);
}

std::vector<const ControlSpec*> InTabOrder(const WindowSpec& window) {
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& control : window.controls) order.push_back(&control);
  std::ranges::stable_sort(order, {}, &ControlSpec::tabIndex);
  return order;
}

const ControlSpec& FirstFocus(const WindowSpec& window) {
  // Negative indexes sort first but are no stops: with -1, 0 and 1, the search starts in effect at
  // 0. The table's checked flag stands for the selection at opening.
  for (const ControlSpec* control : InTabOrder(window))
    if (IsTabStop(*control, control->checked)) return *control;
  // The tables are fixed: a window with nothing to focus is a bug.
  std::abort();
}

}  // namespace zelk
