#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "billing/call_record.h"

// Most records of a call log lie whole in the stream's buffer, and most
// minutes lines fit whole into the minutes stream's: those are taken and
// put in one pass, with exactly the result of the items and statements
// that read and write them one by one. Whatever would need more bytes, or
// meet an error, is left to those.
namespace flow {

// The record at the start of bytes, into call: its six time fields (blanks
// before each, one or two plain digits in range), the rest of their line,
// its number (the first 10 bytes of the next line) and that line's end.
// Gives the count of bytes its statements would take, or 0 (and call as it
// may have become) when the record does not lie there whole in that form.
std::size_t ScanWholeRecord(std::span<const std::uint8_t> bytes,
                            billing::CallRecord& call) noexcept;

// The minutes line of a call (minutes, a blank, the number, CR LF) in
// room: its length, or 0 when it does not fit.
std::size_t FormatMinutesLine(const billing::CallRecord& call,
                              std::span<std::uint8_t> room) noexcept;

}  // namespace flow
