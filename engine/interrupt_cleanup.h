#pragma once

namespace zelk {

// Makes an interruption of the program (Ctrl+C, logout, a polite kill; on POSIX every signal
// whose default action ends it, but those of a fault) first remove the unfinished output and
// staged key copy, then end the program as the interruption would have. Call once at
// start-up, before any run.
// What it removes, each platform's file layer registers through its own header
// (engine/posix/interrupt_cleanup.h, engine/win32/interrupt_cleanup.h).
void InstallInterruptCleanup();

// While one lives, an interruption waits: a file made and its removal registered meanwhile
// are one step to the clean-up, which never finds the one without the other.
class InterruptionsHeld {
 public:
  InterruptionsHeld();
  ~InterruptionsHeld();
  InterruptionsHeld(InterruptionsHeld&&) = delete;  // nor copied: one hold, one release
};

}  // namespace zelk
