#pragma once

#include <QString>
#include <string>

#include "mainwindow/common_dialog.h"

class QWidget;

namespace zelk::qt {

// The desktop's open-file chooser. One instance serves both roles, so it starts with
// the path chosen last, in either role, as its file name. It opens wide enough for its
// columns' French texts, and says which file it asks for to a screen reader.
class QtCommonDialog : public CommonDialog {
 public:
  explicit QtCommonDialog(QWidget* owner) : owner_(owner) {}
  bool ShowOpen() override;
  std::string FileName() const override;
  void Describe(std::string description) override { description_ = std::move(description); }

 private:
  QWidget* owner_;
  QString fileName_;
  std::string description_;
};

}  // namespace zelk::qt
