#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace zelk::win32 {

// Spelled out: mingw-w64's static uuid library gives some of these wrong.
inline constexpr GUID kIID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIID_IAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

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
