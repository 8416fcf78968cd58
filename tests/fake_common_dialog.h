#pragma once

#include <optional>
#include <string>

#include "mainwindow/common_dialog.h"

namespace zelk::testing {

// Answers the chooser with a prepared path, or cancels when there is none.
class FakeCommonDialog : public CommonDialog {
 public:
  bool ShowOpen() override {
    if (!next) return false;
    name = *next;
    return true;
  }
  std::string FileName() const override { return name; }

  std::optional<std::string> next;
  std::string name;
};

}  // namespace zelk::testing
