#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "windowkit/win32/controls.h"
#include "windowkit/win32/fixed_window.h"

namespace zelk::win32 {

// The About window: fixed texts and an "OK" button that closes it. At most one exists;
// it has no owner, so it has its own task-bar entry, and it is destroyed when closed,
// so every opening builds it anew from its table.
class Form2 {
 public:
  Form2(const Form2&) = delete;
  Form2& operator=(const Form2&) = delete;

  // Builds and shows the window, or brings the open one to the front. Returns at once.
  static void Show();
  // The open window, or null.
  static Form2* Current();

  HWND Window() const { return window_; }
  HWND Control(std::string_view name) const { return win32::ControlNamed(controls_, name); }

 private:
  Form2();
  ~Form2();
  template <class Window>
  friend LRESULT CALLBACK win32::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HWND focus_ = nullptr;
  std::vector<win32::BuiltControl> controls_;
};

}  // namespace zelk::win32
