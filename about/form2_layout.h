#pragma once

#include "windowkit/window_layout.h"

namespace zelk {

// The About window: its title, size, fixed texts and its one button.
const WindowSpec& Form2Layout();

}  // namespace zelk
