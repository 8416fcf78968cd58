#pragma once

#include <optional>
#include <string>

#include "mainwindow/common_dialog.h"
#include "mainwindow/form1_logic.h"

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

// Answers one "Choisir" button with path, as the user chooses a file.
inline void ChooseWith(Form1Logic& form1, const char* button, const std::string& path) {
  FakeCommonDialog chooser;
  chooser.next = path;
  form1.SetCommonDialog(&chooser);
  form1.Click(button);
  form1.SetCommonDialog(nullptr);
}

// Chooses the key file, or the input and the key, as the user does, through the "Choisir"
// buttons, so that the output path is the one the window's rule gives.
inline void ChooseKey(Form1Logic& form1, const std::string& key) { ChooseWith(form1, "Command3", key); }
inline void ChooseFiles(Form1Logic& form1, const std::string& input, const std::string& key) {
  ChooseWith(form1, "Command2", input);
  ChooseKey(form1, key);
}

}  // namespace zelk::testing
