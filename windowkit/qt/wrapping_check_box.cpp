#include "windowkit/qt/wrapping_check_box.h"

#include <QLabel>
#include <QStyle>

namespace zelk::qt {

WrappingCheckBox::WrappingCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(parent), caption_(new QLabel(caption, this)) {
  caption_->setWordWrap(true);
  caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(caption);
}

void WrappingCheckBox::resizeEvent(QResizeEvent* event) {
  QCheckBox::resizeEvent(event);
  const int indent = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
                     style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
  caption_->setGeometry(indent, 0, width() - indent, height());
}

}  // namespace zelk::qt
