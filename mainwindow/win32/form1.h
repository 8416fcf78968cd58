#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mainwindow/common_dialog.h"
#include "mainwindow/form1_logic.h"
#include "windowkit/win32/controls.h"
#include "windowkit/win32/fixed_window.h"

namespace zelk::win32 {

// The main window. It only binds its controls to the state record of Form1Logic and
// forwards the clicks and option changes; the procedures themselves live there.
class Form1 : public Form1View {
 public:
  // chooser: the open-file chooser of both "Choisir" buttons; the desktop's when null.
  explicit Form1(std::unique_ptr<CommonDialog> chooser = nullptr,
                 std::optional<std::string> stagingFolder = DefaultStagingFolder());
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;
  ~Form1() override;

  // Shows the window, active, with the focus on "Crypter".
  void Show(int showCommand = SW_SHOWNORMAL);

  HWND Window() const { return window_; }
  HWND Control(std::string_view name) const { return win32::ControlNamed(controls_, name); }
  Form1Logic& Logic() { return logic_; }
  // The banner shown in Picture1, decoded from the program's GIF.
  HBITMAP Banner() const { return banner_; }

  void FieldChanged(Field field) override;
  void CommandEnded() override;
  void EndProgram() override;
  void ShowAboutWindow() override;
  void Refocus(std::string_view control) override;

 private:
  template <class Window>
  friend LRESULT CALLBACK win32::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void DrawBanner(const DRAWITEMSTRUCT& item) const;

  Form1Logic logic_;
  std::unique_ptr<CommonDialog> CommonDialog1_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HBITMAP banner_ = nullptr;
  HWND focus_ = nullptr;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  bool busy_ = false;
  std::vector<win32::BuiltControl> controls_;
};

}  // namespace zelk::win32
