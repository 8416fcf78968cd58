#pragma once

#include <QWidget>

#include "windowkit/window_layout.h"

namespace zelk::qt {

// A fixed-border window with the title-bar buttons the table offers.
Qt::WindowFlags FixedWindowFlags(const WindowSpec& window);
// Name, title and the fixed client size.
void ApplyWindowSpec(QWidget* window, const WindowSpec& table);

}  // namespace zelk::qt
