#pragma once

#include "windowkit/window_layout.h"

namespace zelk {

// The main window: its title, size and every control, in the order they are built.
const WindowSpec& Form1Layout();

}  // namespace zelk
