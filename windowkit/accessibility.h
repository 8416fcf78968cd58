#pragma once

#include <string>
#include <string_view>

#include "windowkit/window_layout.h"

namespace zelk {

// What a screen reader is told of a window's controls: one rule for every toolkit, from the
// window's table.

// Whether assistive technology sees the control at all. A control hidden for good only
// carries a value between procedures: it is left out, and so is every text it holds.
bool IsExposed(const ControlSpec& control);

// The name a screen reader says for the control when its caption does not serve as it
// stands; empty when it does. A field is named by the words of the label above it, and
// that label says its words only, without the spaces and dots that line it up on screen.
std::string AccessibleName(const WindowSpec& window, const ControlSpec& control);

// The words of a caption without the padding, dots and colon that end it on screen:
// "Fichier clé :      ......" gives "Fichier clé".
std::string CaptionWords(std::string_view caption);

// Whether the control of that name is the window's status line, each text written to which
// is announced.
bool IsLiveStatus(const WindowSpec& window, std::string_view controlName);
// Whether the control of that name is the frame that holds the status line: the window's
// status bar.
bool IsStatusBar(const WindowSpec& window, std::string_view controlName);

}  // namespace zelk
