#pragma once

#include <QCheckBox>

class QLabel;
class QStyle;

namespace zelk::qt {

// A check box whose caption wraps within the box, as QCheckBox's own text never does.
// A click anywhere in the box, caption included, toggles it.
class WrappingCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  WrappingCheckBox(const QString& caption, QWidget* parent);
  QLabel* Caption() const { return caption_; }
  // Where the caption starts: past the check mark and its gap, in that style (for that box).
  static int CaptionIndent(const QStyle* style, const QWidget* box = nullptr);

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* caption_;
};

}  // namespace zelk::qt
