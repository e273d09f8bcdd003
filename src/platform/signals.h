#pragma once

// The asynchronous events of a run, noted by signal handlers as flags that
// the main flow tests: the break (Ctrl-C), a signal that asks the process
// to end (SIGTERM, SIGHUP and the like), and a change of the terminal's
// size. The handlers of the break, of those signals and of resizes only
// set their flag; those of job control and of a crash, which cannot wait
// for the main flow, give the terminal back themselves (see below).
namespace platform {

// Takes over the break and the signals from outside that end the process
// (one that the process was started to ignore stays ignored), and ignores
// broken pipes and the file-size limit (write errors instead of signals)
// until the process ends. Interrupted system calls are not restarted, so a
// waiting call wakes up for any of them. False when the system refused any
// of it: the run then goes on, but must not take the terminal. Later calls
// give the first call's answer.
bool TakeOverSignals() noexcept;

// For a run on a terminal: notes resizes; a crash calls giveBack before it
// ends the process; a stop from outside (job control) calls giveBack,
// stops, and on its return calls takeAgain and notes a resize, so that the
// screen is drawn anew. Both must be safe in a signal handler. False when
// the system refused any of it: the terminal must not be taken then.
bool WatchTerminalSignals(void (*giveBack)() noexcept, void (*takeAgain)() noexcept) noexcept;

// Puts back the signal reactions that were in force before the run, but
// for broken pipes and the file-size limit: the stop's last writes must
// fail, not end the process.
void PutBackSignals() noexcept;

// From now on the break and the ending signals are held back, and one that
// is pending is forgotten: for the stop, which runs to its end whatever
// comes.
void HoldBackBreak() noexcept;

// True while the run is asked to end: by the break, or by an ending signal.
// Everything that waits wakes for either.
bool BreakPending() noexcept;
// The ending signal that asked, 0 for the break itself.
int EndingSignal() noexcept;
// Whether the last break came from the keyboard of the process's terminal
// (rather than from another process).
bool BreakFromTheKeyboard() noexcept;
bool ResizePending() noexcept;
void ClearResize() noexcept;

}  // namespace platform
