#pragma once

namespace zelk::qt {

// Drops the mouse and keyboard input that the window system has queued for the program,
// all of it up to now: call when a command that held the thread ends, so that clicks and
// keys made meanwhile start nothing. Everything else queued meanwhile is handled as usual,
// repaints and close requests included.
void DiscardQueuedInput();

}  // namespace zelk::qt
