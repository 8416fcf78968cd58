#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace zelk::testing {

// How much of a text its widget draws. QLabel's own heightForWidth() says nothing for a
// label that does not wrap, so the text is laid out here the way the painter lays it out.
struct DrawnText {
  int linesNeeded = 0;   // to show it whole, wrapped at word boundaries within the box's width
  int linesShown = 0;    // lines drawn whole within the box's height
  bool wordTooWide = false;  // a line that cannot be broken is wider than the box

  bool Whole() const { return linesShown >= linesNeeded && !wordTooWide; }
  QByteArray Describe() const {
    return QStringLiteral("text is cut off: needs %1 line(s), shows %2%3")
        .arg(linesNeeded)
        .arg(linesShown)
        .arg(wordTooWide ? QStringLiteral(", a line is wider than its box") : QString())
        .toUtf8();
  }
};

// A text in a box of that size, drawn with that font; a text that does not wrap draws
// one line at most.
inline DrawnText MeasureText(const QString& text, const QFont& font, QSizeF box, bool wraps) {
  const qreal leading = QFontMetricsF(font).leading();
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  DrawnText drawn;
  int fitting = 0;
  qreal bottom = -leading;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(box.width());
    bottom += leading;
    line.setPosition(QPointF(0, bottom));
    bottom += line.height();
    ++drawn.linesNeeded;
    if (bottom <= box.height()) ++fitting;
    if (line.naturalTextWidth() > box.width()) drawn.wordTooWide = true;
  }
  layout.endLayout();
  drawn.linesShown = wraps ? fitting : std::min(fitting, 1);
  return drawn;
}

// A label's text as the label draws it: the box is the label's, less its margin.
inline DrawnText MeasureLabel(const QLabel& label) {
  const int margin = label.margin() + std::max(label.indent(), 0);
  const QRect box = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  return MeasureText(label.text(), label.font(), box.size(), label.wordWrap());
}

// A button's caption, on one line in the part of the button the style gives it.
inline DrawnText MeasureButton(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  QStyle::SubElement part = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QRadioButton*>(&button) != nullptr) part = QStyle::SE_RadioButtonContents;
  if (qobject_cast<const QCheckBox*>(&button) != nullptr) part = QStyle::SE_CheckBoxContents;
  const QRect box = button.style()->subElementRect(part, &option, &button);
  return MeasureText(button.text(), button.font(), box.size(), false);
}

}  // namespace zelk::testing
