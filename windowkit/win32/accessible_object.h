#pragma once

// Windows only: what the kit's own accessible objects share (the spoken controls, the option
// groups): the interfaces they answer for, and how they say a text.

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace zelk::win32 {

// Spelled out: mingw-w64's static uuid library gives some of these wrong.
inline constexpr GUID kIID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID kIID_IAccessible{0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The object itself, not one of its children.
inline bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// A text handed to the client, which frees it.
inline HRESULT Say(const std::wstring& said, BSTR* text) {
  if (text == nullptr) return E_POINTER;
  *text = SysAllocString(said.c_str());
  return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace zelk::win32
