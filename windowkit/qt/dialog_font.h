#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <span>
#include <vector>

#include "windowkit/window_layout.h"

namespace zelk::qt {

// One text that must show whole, with the kind of control that shows it and its box in pixels.
struct BoxedText {
  ControlKind kind;
  QString text;
  QSize box;
};
// The texts of a window's visible controls; other texts a control may show (a status
// sentence) are added with BoxedTextIn.
std::vector<BoxedText> BoxedTexts(const WindowSpec& window);
BoxedText BoxedTextIn(const ControlSpec& control, const char* text);
// Whether the text, in that font, shows whole in its box as the windows draw it.
bool Fits(const BoxedText& text, const QFont& font);

// The boxes were drawn for an 8-point dialog font of Arial's metrics. The font of both
// windows is a face with those metrics at 8 pt when one is installed (Liberation Sans,
// Arimo, Arial); without one, the desktop's font at the largest pixel size, up to its own,
// at which every text fits.
QFont ChooseDialogFont(std::span<const BoxedText> texts);
// What DialogFont() returns from now on; set once at start-up.
void SetDialogFont(const QFont& font);
// The font both windows use: the one set, else a metric-compatible face at 8 pt, else
// the desktop's font.
QFont DialogFont();

}  // namespace zelk::qt
