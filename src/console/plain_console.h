#pragma once

#include <cstdint>

#include "textio/text_stream.h"

// The console when standard input or output is not a terminal (pipes,
// files, scripts, a dumb terminal): output is plain text with the line
// controls kept, in UTF-8 (in the terminal's character set on a terminal),
// and input comes a whole line at a time.
namespace console::plain {

// The TransferHandler of the console's input stream. A line ends at CR, LF
// or CR LF, or at the end of the input; characters past the 126th are
// dropped, and so are those that code page 437 lacks.
std::uint16_t ReadLine(textio::TextStream& stream) noexcept;
// The TransferHandler and FlushHandler of its output stream.
std::uint16_t Write(textio::TextStream& stream) noexcept;
// Shows one character as output does.
void WriteCharacter(std::uint8_t code) noexcept;
// Forgets input that waits.
void DropInput() noexcept;

}  // namespace console::plain
