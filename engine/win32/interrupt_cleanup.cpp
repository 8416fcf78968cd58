#include "engine/interrupt_cleanup.h"
#include "engine/win32/interrupt_cleanup.h"

#include <windows.h>

#include <iterator>
#include <mutex>

namespace zelk {

// What an interruption removes. The console handler runs on a thread of its own, so a
// lock is enough; recursive, as a step that holds interruptions arms its entry inside.
namespace win32 {
namespace {

struct Removal {
  bool armed = false;
  std::wstring path;
  HANDLE folder = INVALID_HANDLE_VALUE;
};
std::recursive_mutex removalsLock;
// As many entries as a command holds at most at once: the staging folder and the key copy in
// it. A step that finds no free entry fails, so a leak shows as a failed run, never as a file
// left behind.
Removal removals[2];

std::error_code Arm(const std::wstring& path, HANDLE folder, int& token) {
  std::lock_guard<std::recursive_mutex> hold(removalsLock);
  token = -1;
  for (int slot = 0; slot < static_cast<int>(std::size(removals)); ++slot) {
    if (removals[slot].armed) continue;
    removals[slot] = {true, path, folder};
    token = slot;
    return {};
  }
  return std::make_error_code(std::errc::no_buffer_space);
}

}  // namespace

std::error_code RemoveOnInterrupt(const std::wstring& path, int& token) {
  return Arm(path, INVALID_HANDLE_VALUE, token);
}
std::error_code RemoveFolderOnInterrupt(void* folder, int& token) {
  return Arm(std::wstring(), static_cast<HANDLE>(folder), token);
}

void Forget(int token) {
  std::lock_guard<std::recursive_mutex> hold(removalsLock);
  if (token >= 0 && token < static_cast<int>(std::size(removals))) removals[token] = {};
}

}  // namespace win32

namespace {

// Ctrl+C, Ctrl+Break or the console closing. Newest first: a staged copy goes before its
// folder. Returning FALSE lets the default handler end the program.
BOOL WINAPI RemoveUnfinishedFiles(DWORD /*event*/) {
  std::lock_guard<std::recursive_mutex> hold(win32::removalsLock);
  for (int token = static_cast<int>(std::size(win32::removals)) - 1; token >= 0; --token) {
    win32::Removal& removal = win32::removals[token];
    if (!removal.armed) continue;
    if (removal.folder != INVALID_HANDLE_VALUE) {
      FILE_DISPOSITION_INFO remove{TRUE};
      SetFileInformationByHandle(removal.folder, FileDispositionInfo, &remove, sizeof remove);
    } else {
      DeleteFileW(removal.path.c_str());
    }
  }
  return FALSE;
}

}  // namespace

InterruptionsHeld::InterruptionsHeld() { win32::removalsLock.lock(); }
InterruptionsHeld::~InterruptionsHeld() { win32::removalsLock.unlock(); }

void InstallInterruptCleanup() { SetConsoleCtrlHandler(RemoveUnfinishedFiles, TRUE); }

}  // namespace zelk
