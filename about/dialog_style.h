#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace zelk {

// Window layouts are kept in twips; 15 twips make one pixel at 96 dots per inch and
// Qt's high-DPI scaling takes care of other densities.
constexpr int Twips(int twips) { return twips / 15; }
inline QRect TwipsRect(int left, int top, int width, int height) {
  return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

// A label that keeps its box whatever its text: it wraps at word boundaries from the
// top-left corner, and lines past the box's height are cut off.
QLabel* BoxLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height);

// The boxes were drawn for an 8-point dialog font of Arial's metrics; wider desktop
// defaults cut the texts off, so both windows use Liberation Sans 8 pt when it is there.
QFont DialogFont();

}  // namespace zelk
