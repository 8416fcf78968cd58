#pragma once

// The main window shown, with a chooser that answers from a fake and staging in a folder
// of the test's own; and both windows as the tests see them.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "tests/fake_common_dialog.h"
#include "tests/win32_window_probes.h"
#include "mainwindow/form1_layout.h"
#include "about/form2_layout.h"
#include "mainwindow/win32/form1.h"
#include "about/win32/form2.h"

namespace zelk::win32 {

class Win32Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto chooser = std::make_unique<testing::FakeCommonDialog>();
    dialog_ = chooser.get();
    folder_ = TempFolder();
    form1_ = std::make_unique<Form1>(std::move(chooser), folder_ + "\\TEMPZelk");
    form1_->Show();
    Pump(150);
  }
  void TearDown() override {
    if (Form2* about = Form2::Current()) DestroyWindow(about->Window());
    form1_.reset();
    Pump(20);  // the last window gone posts WM_QUIT; take it here
  }
  void Click(const char* name) {
    SendMessageW(form1_->Control(name), BM_CLICK, 0, 0);
    Pump(20);
  }
  void Choose(const char* button, const std::string& path) {
    dialog_->next = path;
    Click(button);
  }
  // The main window made anew with the system's open dialog for chooser. The new one is
  // shown before the old one goes, so that the program keeps a window.
  void UseDesktopChooser() {
    auto form1 = std::make_unique<Form1>(nullptr, folder_ + "\\TEMPZelk");
    form1->Show();
    form1_.swap(form1);
    form1.reset();
    dialog_ = nullptr;
    Pump(150);
  }

  testing::FakeCommonDialog* dialog_ = nullptr;
  std::string folder_;
  std::unique_ptr<Form1> form1_;
};

// Form1 and Form2 as the tests see them: the window, its controls and its table.
struct Form1Probe {
  const Form1& form;
  HWND Window() const { return form.Window(); }
  HWND Control(const char* name) const { return form.Control(name); }
  const WindowSpec& Table() const { return Form1Layout(); }
};
struct Form2Probe {
  const Form2& form;
  HWND Window() const { return form.Window(); }
  HWND Control(const char* name) const { return form.Control(name); }
  const WindowSpec& Table() const { return Form2Layout(); }
};

}  // namespace zelk::win32
