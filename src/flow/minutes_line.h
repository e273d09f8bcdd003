#pragma once

#include <cstdint>
#include <span>

#include "textio/record_shape.h"
#include "textio/text_stream.h"

// The line of the minutes file, one for each call of the log: the call's
// billed minutes in decimal, a blank, its number as it was read, CR LF.
// The line is three statements, each named with its site as it begins:
// WriteInteger of the minutes and FinishStatement (MinutesValue);
// WriteCharacter of a blank and FinishStatement (MinutesBlank); WriteText
// of the number and EndLine (MinutesNumber), all with width 0.
namespace flow {

// The lines of calls one after another: the i-th call's minutes are
// minutes[i], its number the text of numbers[i], a record read whole.
// Where the device wants no statement ending (no flush), a line goes into
// the window in one pass and the statement whose byte fills the window
// hands it on; otherwise the statements run one by one. It stops at the
// first statement that fails, which then is the one under way
// (stream.Statement): the caller checks there.
void WriteMinutesLines(textio::TextStream& stream, std::span<const textio::RecordRead> numbers,
                       const std::uint16_t* minutes) noexcept;

}  // namespace flow
