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
  HANDLE folder = INVALID_HANDLE_VALUE;
  HANDLE file = INVALID_HANDLE_VALUE;  // closed, never deleted: it deletes itself on close
};
std::recursive_mutex removalsLock;
// As many entries as a command holds at most at once: the staging folder and the key copy in
// it. A step that finds no free entry fails, so a leak shows as a failed run, never as a file
// left behind.
Removal removals[2];

std::error_code Arm(const Removal& removal, int& token) {
  std::lock_guard<std::recursive_mutex> hold(removalsLock);
  token = -1;
  for (int slot = 0; slot < static_cast<int>(std::size(removals)); ++slot) {
    if (removals[slot].armed) continue;
    removals[slot] = removal;
    removals[slot].armed = true;
    token = slot;
    return {};
  }
  return std::make_error_code(std::errc::no_buffer_space);
}

bool IsEntry(int token) { return token >= 0 && token < static_cast<int>(std::size(removals)); }

}  // namespace

std::error_code RemoveFolderOnInterrupt(void* folder, int& token) {
  Removal removal;
  removal.folder = static_cast<HANDLE>(folder);
  return Arm(removal, token);
}
std::error_code CloseOnInterrupt(void* file, int& token) {
  Removal removal;
  removal.file = static_cast<HANDLE>(file);
  return Arm(removal, token);
}

void CloseAndForget(int token) {
  std::lock_guard<std::recursive_mutex> hold(removalsLock);
  if (!IsEntry(token)) return;
  if (removals[token].file != INVALID_HANDLE_VALUE) CloseHandle(removals[token].file);
  removals[token] = {};
}

void Forget(int token) {
  std::lock_guard<std::recursive_mutex> hold(removalsLock);
  if (IsEntry(token)) removals[token] = {};
}

}  // namespace win32

namespace {

// Ctrl+C, Ctrl+Break or the console closing. The copies' handles first, each deleting its
// file as it closes, then the folders, which Windows removes only once empty. Returning FALSE lets the default handler end the program.
BOOL WINAPI RemoveUnfinishedFiles(DWORD /*event*/) {
  std::lock_guard<std::recursive_mutex> hold(win32::removalsLock);
  for (win32::Removal& removal : win32::removals) {
    if (!removal.armed || removal.file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(removal.file);
    removal.file = INVALID_HANDLE_VALUE;  // CloseAndForget must not close it again
  }
  for (win32::Removal& removal : win32::removals) {
    if (!removal.armed || removal.folder == INVALID_HANDLE_VALUE) continue;
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(removal.folder, FileDispositionInfo, &remove, sizeof remove);
  }
  return FALSE;
}

}  // namespace

InterruptionsHeld::InterruptionsHeld() { win32::removalsLock.lock(); }
InterruptionsHeld::~InterruptionsHeld() { win32::removalsLock.unlock(); }

void InstallInterruptCleanup() { SetConsoleCtrlHandler(RemoveUnfinishedFiles, TRUE); }

}  // namespace zelk
