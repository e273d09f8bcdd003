#pragma once

#include <cstdint>

#include "textio/text_stream.h"

// The console: the device behind StandardInput and StandardOutput once the
// run has started. On a terminal it is a full-screen text screen with its
// own line editor; when standard input or output is not a terminal (pipes,
// files, scripts) it writes plain UTF-8 and reads whole lines. Which of the
// two it is, is decided once, at the start.
namespace console {

// Adopts the screen, hooks the break key and binds both standard streams
// to the console. Once, right after the text layer has started.
void StartConsole() noexcept;
// Blanks the screen; the cursor to the top left.
void ClearScreen() noexcept;

void BindConsole(textio::TextStream& stream) noexcept;
std::uint16_t ConsoleOpen(textio::TextStream& stream) noexcept;

// Shows one character as output does (used by the break's "^C"; echo and
// erase go to the screen through the line editor).
void WriteConsoleCharacter(std::uint8_t code) noexcept;
// The next key: a character code, or 0 for a key that types and edits
// nothing (a cursor or function key, say).
std::uint8_t NextKey() noexcept;

// The error number of the first output that did not reach standard output,
// 0 when all did (or its reader went away).
std::uint16_t LostOutputError() noexcept;

}  // namespace console
