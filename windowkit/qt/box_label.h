#pragma once

#include "windowkit/window_layout.h"

class QLabel;
class QWidget;

namespace zelk::qt {

// A label that keeps its box whatever its text: it wraps at word boundaries from the
// top-left corner, and lines past the box's height are cut off.
QLabel* BoxLabel(QWidget* parent, const ControlSpec& control);

}  // namespace zelk::qt
