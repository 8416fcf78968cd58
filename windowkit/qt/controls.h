#pragma once

#include <QString>
#include <QWidget>

#include "windowkit/window_layout.h"

class QLabel;

namespace zelk::qt {

// Qt's side of a window description: the window and each control take their name, box,
// text and state at start from it, so the Qt code adds only what the desktop needs.

// A fixed-border window with the title-bar buttons the description offers.
Qt::WindowFlags FixedWindowFlags(const WindowSpec& window);
// Name, title and the fixed client size.
void ApplyWindowSpec(QWidget* window, const WindowSpec& table);

inline QString TextOf(const ControlSpec& control) { return QString::fromUtf8(control.text); }

// Name, box and the enabled and visible states at start.
void PlaceControl(QWidget* widget, const ControlSpec& control);
template <typename Widget>
Widget* Placed(Widget* widget, const ControlSpec& control) {
  PlaceControl(widget, control);
  return widget;
}

// A label in its fixed box, wrapping its text there.
QLabel* BoxLabel(QWidget* parent, const ControlSpec& control);

// The built control of that name; the descriptions are fixed, so a missing one is a bug.
QWidget* BuiltControl(const QWidget* window, const char* name);
template <typename Widget>
Widget* Built(const QWidget* window, const char* name) {
  auto* widget = qobject_cast<Widget*>(BuiltControl(window, name));
  if (widget == nullptr) qFatal("control %s is not of the kind its window expects", name);
  return widget;
}

}  // namespace zelk::qt
