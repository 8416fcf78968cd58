/*
 * Builds a QLabel from a table's row, replacing QLabel's defaults of vertically centred text on
 * unwrapped lines.
 */
#include "windowkit/qt/box_label.h"

#include <QLabel>

#include "windowkit/qt/controls.h"

namespace zelk::qt {

QLabel* BoxLabel(QWidget* parent, const ControlSpec& control) {
  auto* label = Placed(new QLabel(TextOf(control), parent), control);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

}  // namespace zelk::qt
