#pragma once

#include <cstdint>

#include "textio/text_stream.h"

namespace flow {

// Reads one field of a clock time (an hour, a minute or a second) as a read
// item: a value outside 0..highest, or no value at all because the data
// ended, leaves error 106 pending like any other bad integer.
std::uint8_t ReadClockField(textio::TextStream& stream, std::uint8_t highest) noexcept;

}  // namespace flow
