#pragma once

// Between the POSIX signals and the terminal: the break key when its
// signal is ignored.
namespace platform::posix {

// Whether the process was started with the break's signal ignored (as a
// shell starts a job in the background): the signal then stays ignored,
// and the terminal in the program's modes sends the break key as a byte.
bool BreakSignalIgnored() noexcept;
// The break key read as that byte: the break, from the keyboard.
void NoteBreakKey() noexcept;

}  // namespace platform::posix
