// The Win32 windows read back while they run: classes, styles, texts, places, tab order,
// keyboard, the About window's lifetime, and every word of every text inside its box.
// Run under wine with a window manager (tests/win32_gui_session), at the density given
// by --dpi=N, which the screen must have.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/win32_window_probes.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--dpi=", 6) == 0) zelk::win32::expectedDpi = std::atoi(argv[i] + 6);
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  return RUN_ALL_TESTS();
}
