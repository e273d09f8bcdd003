#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files.h"

// The terminal on the standard handles: its modes, its size, and waiting
// for and reading the bytes its keys send.
namespace platform {

struct TerminalSize {
  std::uint16_t Columns = 80;
  std::uint16_t Rows = 25;
};

// True when both standard input and standard output are a terminal that
// can be driven (not a dumb one, TERM=dumb).
bool StandardStreamsAreTerminal() noexcept;

// How the screen is to be written once the program's modes are in force:
// with the renderer's sequences, or cell by cell (a Windows console without
// terminal sequences); Refused when the terminal refused its modes, with
// nothing changed.
enum class ScreenWriting : std::uint8_t { Refused, Sequences, Cells };

// Keys come raw (no line editing, no echo, no translation, no flow control,
// no quit or suspend key; Ctrl-C is still the break) and the terminal does
// not wrap at the right margin. Of the keys typed with Ctrl, those whose
// codes are controlKeys come through (a raw terminal sends every one; a
// console of key events must be told); the codes stay the caller's for the
// run. Put back by RestoreTerminal. Safe in a signal handler.
ScreenWriting EnterProgramMode(std::span<const std::uint8_t> controlKeys) noexcept;
// Puts back the terminal modes, autowrap, default colours and a visible
// cursor. Idempotent and safe in a signal handler. The error number of the
// write that puts them back, 0 when it went (or there was nothing to put
// back): output lost like any other.
std::uint16_t RestoreTerminal() noexcept;

// The character set in which the terminal shows and sends text, as the
// user's locale names it: one of the single-byte sets that hold the
// program's letters, or UTF-8 for every other set (the C locale's ASCII
// included, common where the locale is simply unset). Asked once.
enum class TextEncoding : std::uint8_t { Utf8, Latin1, Latin2, Latin9, Cp437, Cp852 };
TextEncoding TerminalEncoding() noexcept;
// Whether the handle is a terminal, which then speaks TerminalEncoding().
bool HandleIsTerminal(Handle handle) noexcept;

// The terminal's size; 80 x 25 when it gives none.
TerminalSize QueryTerminalSize() noexcept;

enum class Wait : std::uint8_t { Ready, Timeout, Interrupted };
// Waits for standard input to have bytes, at most timeoutMs (negative: no
// limit). Gives Interrupted at once when the break or a resize is pending
// already or comes meanwhile: one that came just before the wait is never
// missed.
Wait WaitForInput(int timeoutMs) noexcept;

// Reads what standard input has, at most bytes.size(): the count (0 at the
// end of the input), the error number of a failed read, or Broken when the
// read was interrupted or had nothing yet: then wait again.
Transfer ReadInput(std::span<std::uint8_t> bytes) noexcept;

// The display attribute (PC colours, bit 7 cleared) of the screen under the
// cursor as the program finds it, on a console written cell by cell; 0x07
// (light grey on black) where the terminal cannot tell.
std::uint8_t ScreenAttribute() noexcept;

// Shows rows of glyphs with their PC attributes, and the cursor, on a
// console that EnterProgramMode found to be written cell by cell.
void WriteCells(std::span<const char16_t> glyphs, std::span<const std::uint8_t> attributes,
                std::uint16_t columns, std::uint16_t rows, std::uint16_t cursorColumn,
                std::uint16_t cursorRow) noexcept;

// Drops bytes typed ahead that nobody has read yet.
void DiscardInput() noexcept;

// Whether the terminal showed the last break itself: it came from the
// keyboard of standard output's terminal, which echoes control keys (as
// "^C") because the program does not run it in its own modes.
bool TerminalShowedTheBreak() noexcept;

}  // namespace platform
