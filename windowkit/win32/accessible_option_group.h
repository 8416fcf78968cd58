#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace zelk::win32 {

// An exclusive group of option buttons as MSAA tells it (windowkit/accessibility.h,
// OptionGroups): Win32 has no window for it, so its buttons name it as their parent, a
// grouping object of ours named by the words of its label, whose parent is the window and
// whose children are the buttons.
struct OptionGroupWindows {
  std::wstring name;
  HWND window;                // the window the buttons lie in
  std::vector<HWND> members;  // in the group's order
};

// A new grouping object for the group, with one reference for the caller.
IAccessible* NewOptionGroupAccessible(const OptionGroupWindows& group);

}  // namespace zelk::win32
