#pragma once

#include <QLabel>

namespace zelk::qt {

// A picture box: its picture at the top-left corner of a sunken panel, taking the focus
// from Tab. With marksFocus (windowkit/focus.h, DrawsOwnFocusMark) it shows the focus as
// a dotted frame over the picture's edge, just inside the border.
class PictureBox : public QLabel {
 public:
  PictureBox(QWidget* parent, bool marksFocus);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool marksFocus_;
};

}  // namespace zelk::qt
