#include "engine/interrupt_cleanup.h"
#include "engine/win32/interrupt_cleanup.h"

#include <windows.h>

#include <iterator>
#include <mutex>

namespace zelk {

// What an interruption removes. The console handler runs on a thread of its own, so a
// lock is enough.
namespace win32 {
namespace {

struct Removal {
  bool armed = false;
  std::wstring path;
  HANDLE folder = INVALID_HANDLE_VALUE;
};
std::mutex removalsLock;
Removal removals[8];

int Arm(const std::wstring& path, HANDLE folder) {
  std::lock_guard<std::mutex> hold(removalsLock);
  for (int token = 0; token < static_cast<int>(std::size(removals)); ++token) {
    if (removals[token].armed) continue;
    removals[token] = {true, path, folder};
    return token;
  }
  return -1;
}

}  // namespace

int RemoveOnInterrupt(const std::wstring& path) { return Arm(path, INVALID_HANDLE_VALUE); }
int RemoveFolderOnInterrupt(void* folder) { return Arm(std::wstring(), static_cast<HANDLE>(folder)); }

void Forget(int token) {
  std::lock_guard<std::mutex> hold(removalsLock);
  if (token >= 0 && token < static_cast<int>(std::size(removals))) removals[token] = {};
}

}  // namespace win32

namespace {

// Ctrl+C, Ctrl+Break or the console closing. Newest first: a staged copy goes before its
// folder. Returning FALSE lets the default handler end the program.
BOOL WINAPI RemoveUnfinishedFiles(DWORD /*event*/) {
  std::lock_guard<std::mutex> hold(win32::removalsLock);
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

void InstallInterruptCleanup() { SetConsoleCtrlHandler(RemoveUnfinishedFiles, TRUE); }

}  // namespace zelk
