#pragma once

// The asynchronous events of a run, noted by signal handlers as flags that
// the main flow tests: the break (Ctrl-C) and a change of the terminal's
// size. Nothing else happens in a handler.
namespace platform {

// Takes over the break, and ignores broken pipes and the file-size limit
// (write errors instead of signals). Interrupted system calls are not
// restarted, so a waiting call wakes up for the break. Put back by
// PutBackSignals.
void TakeOverSignals() noexcept;

// For a run on a terminal: notes resizes; every signal that would end the
// process calls giveBack first; a stop from outside (job control) calls
// giveBack, stops, and on its return calls takeAgain and notes a resize,
// so that the screen is drawn anew. Both must be safe in a signal handler.
void WatchTerminalSignals(void (*giveBack)() noexcept, void (*takeAgain)() noexcept) noexcept;

// Puts back every signal reaction that was in force before the run.
void PutBackSignals() noexcept;

// From now on the break is held back, and one that is pending is
// forgotten: for the stop, which runs to its end whatever comes.
void HoldBackBreak() noexcept;

bool BreakPending() noexcept;
// Whether the last break came from the keyboard of the process's terminal
// (rather than from another process).
bool BreakFromTheKeyboard() noexcept;
void ClearBreak() noexcept;
bool ResizePending() noexcept;
void ClearResize() noexcept;

}  // namespace platform
