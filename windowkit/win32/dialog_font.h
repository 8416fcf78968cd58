#pragma once

#include <windows.h>

namespace zelk::win32 {

// Dots per inch of the screen. The program is DPI-aware (its manifest says so), so this
// is the real density, not 96 put on by the system.
int ScreenDpi();
// The desktop's default dialog font (the face of DEFAULT_GUI_FONT, 8 points) at dpi.
HFONT CreateDialogFont(int dpi);

}  // namespace zelk::win32
