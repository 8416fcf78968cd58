/*
 * Keeps a list of open top-level windows that steers the message loop. A window must be passed to
 * WindowOpened before it gets dialog navigation, because DispatchWithNavigation offers a message
 * to IsDialogMessageW only when its root is listed. Removing the last entry posts WM_QUIT, which
 * ends RunMessageLoop.
 */
#include "windowkit/win32/message_loop.h"

#include <algorithm>
#include <vector>

namespace zelk::win32 {
namespace {

std::vector<HWND>& OpenWindows() {
  static std::vector<HWND> windows;
  return windows;
}

}  // namespace

void WindowOpened(HWND window) { OpenWindows().push_back(window); }

void WindowClosed(HWND window) {
  std::vector<HWND>& windows = OpenWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
  if (windows.empty()) PostQuitMessage(0);
}

void DispatchWithNavigation(MSG& message) {
  HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  const std::vector<HWND>& windows = OpenWindows();
  if (root != nullptr && std::find(windows.begin(), windows.end(), root) != windows.end() &&
      IsDialogMessageW(root, &message))
    return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void DiscardQueuedInput() {
  std::vector<HWND> closing;
  MSG message{};
  // PM_QS_INPUT takes out input alone, so paint, timer and posted messages stay queued.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    const bool closeButton = message.message == WM_NCLBUTTONDOWN && message.wParam == HTCLOSE;
    const bool closeKey = message.message == WM_SYSKEYDOWN && message.wParam == VK_F4;
    HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // Repeated close requests for one window count once.
    if ((closeButton || closeKey) && root != nullptr &&
        std::find(closing.begin(), closing.end(), root) == closing.end())
      closing.push_back(root);
  }
  // Posted, so the close runs when messages are next dispatched, not inside this call.
  for (HWND window : closing) PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

int RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchWithNavigation(message);
  return static_cast<int>(message.wParam);
}

}  // namespace zelk::win32
