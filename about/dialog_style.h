#pragma once

#include <QFont>
#include <QRect>

namespace zelk {

// Window layouts are kept in twips; 15 twips make one pixel at 96 dots per inch and
// Qt's high-DPI scaling takes care of other densities.
constexpr int Twips(int twips) { return twips / 15; }
inline QRect TwipsRect(int left, int top, int width, int height) {
  return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

// The boxes were drawn for an 8-point dialog font of Arial's metrics; wider desktop
// defaults cut the texts off, so both windows use Liberation Sans 8 pt when it is there.
QFont DialogFont();

}  // namespace zelk
