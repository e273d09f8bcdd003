#pragma once

// The asynchronous events of a run, noted by signal handlers as flags that
// the main flow tests: the break (Ctrl-C) and a change of the terminal's
// size. Nothing else happens in a handler.
namespace platform {

// Takes over the break and ignores broken pipes (a write error instead of a
// signal). Interrupted system calls are not restarted, so a waiting call
// wakes up for the break. Put back by PutBackSignals.
void TakeOverSignals() noexcept;

// Also notes resizes, and makes every signal that would end the process
// call restore (which must be safe in a signal handler) before it does.
void WatchTerminalSignals(void (*restore)() noexcept) noexcept;

// Puts back every signal reaction that was in force before the run.
void PutBackSignals() noexcept;

// From now on the break is held back, and one that is pending is
// forgotten: for the stop, which runs to its end whatever comes.
void HoldBackBreak() noexcept;

bool BreakPending() noexcept;
void ClearBreak() noexcept;
bool ResizePending() noexcept;
void ClearResize() noexcept;

}  // namespace platform
