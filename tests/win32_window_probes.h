#pragma once

// Reading Win32 windows back while they run, and driving them through the program's own
// message loop, for the window tests.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/win32/utf16.h"
#include "windowkit/win32/message_loop.h"

namespace zelk::win32 {

// The density the screen must have, from --dpi=N.
inline int expectedDpi = 96;

inline int Px(int twips) { return twips * expectedDpi / 1440; }

// Runs the program's message handling for a while; says whether WM_QUIT came.
inline bool Pump(DWORD milliseconds = 50) {
  bool quit = false;
  const ULONGLONG end = GetTickCount64() + milliseconds;
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) quit = true; else win32::DispatchWithNavigation(message);
    }
    Sleep(5);
  } while (GetTickCount64() < end);
  return quit;
}

// Runs the program's message handling until done() holds or the seconds have passed (a
// busy machine may take that long to deliver what the window manager sends); says
// whether it came to hold.
template <typename Condition>
bool PumpUntil(Condition done, int seconds = 20) {
  const ULONGLONG end = GetTickCount64() + 1000ULL * seconds;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    Pump(10);
  }
  return true;
}

// A key pressed and released on the focused control, through the program's loop.
inline void Key(UINT key) {
  HWND focus = GetFocus();
  PostMessageW(focus, WM_KEYDOWN, key, 1);
  PostMessageW(focus, WM_KEYUP, key, (1u << 31) | (1u << 30) | 1);
  Pump(30);
}

inline std::string Text(HWND window) {
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return Narrow(buffer);
}

inline std::string ClassName(HWND window) {
  wchar_t buffer[64] = {};
  GetClassNameW(window, buffer, 64);
  return Narrow(buffer);
}

inline RECT RectIn(HWND control, HWND window) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

inline SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

inline LONG Style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
inline LONG ExStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }
inline bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

inline int CountWindowsOfClass(const wchar_t* className) {
  struct Search {
    const wchar_t* name;
    int count;
  } search{className, 0};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t buffer[64] = {};
        GetClassNameW(window, buffer, 64);
        if (lstrcmpW(buffer, s->name) == 0 && IsWindowVisible(window)) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

inline std::string TempFolder() {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  std::wstring folder = std::wstring(base) + L"zelk_win32_form_tests_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return Narrow(folder);
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(Widen(path).c_str(), std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(Widen(path).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zelk::win32
