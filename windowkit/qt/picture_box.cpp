#include "windowkit/qt/picture_box.h"

#include <QPainter>
#include <QPen>

namespace zelk::qt {

PictureBox::PictureBox(QWidget* parent, bool marksFocus) : QLabel(parent), marksFocus_(marksFocus) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::TabFocus);
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!marksFocus_ || !hasFocus()) return;
  // A dotted frame that inverts what lies beneath: it shows on the banner's dark blue and
  // light text alike, where the style's frame, drawn in its highlight colour, would not.
  QPainter painter(this);
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  QPen dots(Qt::white, 0, Qt::CustomDashLine);
  dots.setDashPattern({1, 1});
  painter.setPen(dots);
  painter.drawRect(contentsRect().adjusted(0, 0, -1, -1));
}

}  // namespace zelk::qt
