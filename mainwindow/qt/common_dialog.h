#pragma once

#include <QString>

#include "mainwindow/common_dialog.h"

class QWidget;

namespace zelk::qt {

// The desktop's open-file chooser. One instance serves both roles, so it starts with
// the path chosen last, in either role, as its file name.
class QtCommonDialog : public CommonDialog {
 public:
  explicit QtCommonDialog(QWidget* owner) : owner_(owner) {}
  bool ShowOpen() override;
  std::string FileName() const override;

 private:
  QWidget* owner_;
  QString fileName_;
};

}  // namespace zelk::qt
