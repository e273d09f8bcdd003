#pragma once

#include <csignal>

// Between the POSIX signals and the terminal: the break, ending and resize
// signals held back around the test of their flags, so that the wait that
// follows cannot miss one that came in between; and the break key when its
// signal is ignored.
namespace platform::posix {

// False, with nothing held back, when the system refused.
bool HoldWatchedSignals(sigset_t& previous) noexcept;
void LetWatchedSignalsIn(const sigset_t& previous) noexcept;

// Whether the process was started with the break's signal ignored (as a
// shell starts a job in the background): the signal then stays ignored,
// and the terminal in the program's modes sends the break key as a byte.
bool BreakSignalIgnored() noexcept;
// The break key read as that byte: the break, from the keyboard.
void NoteBreakKey() noexcept;

}  // namespace platform::posix
