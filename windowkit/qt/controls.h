#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

#include "windowkit/twips.h"
#include "windowkit/window_layout.h"

namespace zelk::qt {

// Qt's side of a window's table: each control takes its kind, name, box, text and state at
// start from its row, so a window adds only what is its own.

inline QString TextOf(const ControlSpec& control) { return QString::fromUtf8(control.text); }
inline QRect TwipsRect(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// Name, box and the enabled and visible states at start.
void PlaceControl(QWidget* widget, const ControlSpec& control);
template <typename Widget>
Widget* Placed(Widget* widget, const ControlSpec& control) {
  PlaceControl(widget, control);
  return widget;
}

// Builds every control of the table in window, inside its frame where it has one, then
// sets the order Tab walks them in and gives the focus to the first.
void BuildControls(QWidget* window, const WindowSpec& table);
// Tab reaches an option group on its selected button; BuildControls keeps it so as the
// selection changes.
void KeepTabOnSelectedOption(QWidget* window, const WindowSpec& table);
// Tells clicked of each push button's click, and toggled of each option button's and check
// box's change, by the control's name.
void ForwardButtons(QWidget* window, const WindowSpec& table, std::function<void(const char*)> clicked,
                    std::function<void(const char*, bool)> toggled);

// The built control of that name; the tables are fixed, so a missing one is a bug.
QWidget* BuiltControl(const QWidget* window, const char* name);
template <typename Widget>
Widget* Built(const QWidget* window, const char* name) {
  auto* widget = qobject_cast<Widget*>(BuiltControl(window, name));
  if (widget == nullptr) qFatal("control %s is not of the kind its window expects", name);
  return widget;
}

}  // namespace zelk::qt
