// Identifiers of the Windows program's resources, shared by zelk.rc and the code.
#pragma once

// The first icon is the program file's own: the About window's (24-bit colour).
#define ZELK_ICON_ABOUT 1
// The main window's icon, 256 colours.
#define ZELK_ICON_MAIN 2
// The banner of the main window, a GIF decoded when the window is built.
#define ZELK_BANNER_GIF 101
