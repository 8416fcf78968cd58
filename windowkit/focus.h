#pragma once

#include <vector>

#include "windowkit/window_layout.h"

namespace zelk {

// Which controls the keyboard reaches, and in what order: one rule for every toolkit.

// Whether Tab can bring the focus to the control at all: push buttons, option buttons, check
// boxes and picture boxes with a tab index, and text fields the user can type in. Labels,
// frames, disabled and hidden fields never take it.
bool TakesFocus(const ControlSpec& control);
// Whether Tab stops on the control now. Tab reaches an option group on its selected button
// only, so an option button is a stop while it is selected.
bool IsTabStop(const ControlSpec& control, bool selected);
// Whether the kit draws the control's focus mark itself, where the toolkit's own control
// would show none: a picture box takes the focus but shows only its picture, so while it
// has the focus a dotted frame that inverts the pixels beneath is drawn over the
// picture's edge, just inside the box's border.
bool DrawsOwnFocusMark(const ControlSpec& control);
// The window's controls in ascending tab index, the order Tab walks them in; controls
// with the same index keep the table's order.
std::vector<const ControlSpec*> InTabOrder(const WindowSpec& window);
// The control that has the focus when the window opens: the first one Tab reaches.
const ControlSpec& FirstFocus(const WindowSpec& window);

}  // namespace zelk
