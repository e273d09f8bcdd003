#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "textio/code_location.h"
#include "textio/text_stream.h"
#include "textio/write_behind.h"

// The device of named files and of the process's standard handles.
namespace textio {

// Binds the stream to a file name; an empty name stands for the standard
// input (when opened for reading) or standard output (for writing) handle.
void BindFile(TextStream& stream, std::string_view name) noexcept;

// The OpenHandler that BindFile installs.
std::uint16_t FileDeviceOpen(TextStream& stream) noexcept;

// What disk files gather behind (textio/write_behind.h): CheckIo names the
// statement that handed it on, and everything that makes output visible,
// and the stop, write it out first. WriteOutBehind gives the first hand-on
// of the run that failed, now or before (Error 0 when none).
void LabelHandOns(CodeLocation where) noexcept;
HandOnFailure WriteOutBehind() noexcept;

// For statements that can be taken whole exactly as their items would take
// them: the bytes that reading on would give with no call to the system
// (those buffered and not read yet and, for a disk file, those its block
// holds after them; none while an error is pending), and taking some of
// them, which leaves the stream as the items would have.
std::span<const std::uint8_t> ReadAhead(const TextStream& stream) noexcept;

void TakeAhead(TextStream& stream, std::size_t count) noexcept;

// The size of the disk file a stream is open on; 0 for anything else.
std::uint64_t FileSizeOf(const TextStream& stream) noexcept;

}  // namespace textio
