#pragma once

namespace zelk {

// The windows' tables are in twips, 1440 to the inch: 15 to a pixel at 96 dots per inch.
inline constexpr int kDefaultDpi = 96;

// Pixels for twips at dpi dots per inch, rounded down. Qt scales its own pixels for denser
// screens, so it asks at 96; Win32 asks at the screen's density.
constexpr int TwipsToPixels(int twips, int dpi = kDefaultDpi) { return twips * dpi / 1440; }

}  // namespace zelk
