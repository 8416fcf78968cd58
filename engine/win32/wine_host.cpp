/*
 * Detects wine by wine_get_version, an export its ntdll.dll has and Windows' lacks.
 */
#include "engine/win32/wine_host.h"

#include <windows.h>

namespace zelk::win32 {

bool RunsUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace zelk::win32
