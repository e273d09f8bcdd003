#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

// The sequences that take a terminal into the program's mode and back,
// where a family's terminal takes sequences (every POSIX terminal, the
// page's, and the Windows console since Windows 10).
namespace platform::common {

// No wrap at the right margin.
inline constexpr char ProgramModeSequence[] = "\x1b[?7l";
// Default colours, wrapping at the right margin, a visible cursor.
inline constexpr char RestoreSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// Writes the sequence to standard output: 0, or the error number of output
// that was lost. A reader gone, or a terminal that took nothing until the
// stop gave up, lost nothing that anyone would see.
template <std::size_t N>
std::uint16_t SendSequence(const char (&sequence)[N]) noexcept {
  const WriteOutcome sent = WriteAll(StandardOutputHandle, {sequence, N - 1});
  return sent.ReaderGone || sent.GaveUp ? 0 : sent.Error;
}

}  // namespace platform::common
