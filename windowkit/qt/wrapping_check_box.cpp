/*
 * Shows a check box's caption in a child label, because QCheckBox does not wrap its own text.
 */
#include "windowkit/qt/wrapping_check_box.h"

#include <QLabel>
#include <QStyle>

namespace zelk::qt {

WrappingCheckBox::WrappingCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(parent), caption_(new QLabel(caption, this)) {
  caption_->setWordWrap(true);
  caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Clicks on the caption pass through to the check box and toggle it.
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The check box's own text stays empty, so screen readers need the name set here.
  setAccessibleName(caption);
}

// Shared with Fits in dialog_font.cpp, so measuring and layout use the same indent.
int WrappingCheckBox::CaptionIndent(const QStyle* style, const QWidget* box) {
  return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
}

void WrappingCheckBox::resizeEvent(QResizeEvent* event) {
  QCheckBox::resizeEvent(event);
  const int indent = CaptionIndent(style(), this);
  caption_->setGeometry(indent, 0, width() - indent, height());
}

}  // namespace zelk::qt
