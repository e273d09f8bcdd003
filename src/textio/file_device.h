#pragma once

#include <cstdint>
#include <string_view>

#include "textio/text_stream.h"

// The device of named files and of the process's standard handles. Named
// disk files are read and written through large blocks
// (textio/write_behind.h); what they hold behind is written out before
// any visible output and by the stop.
namespace textio {

// Binds the stream to a file name; an empty name stands for the standard
// input (when opened for reading) or standard output (for writing) handle.
void BindFile(TextStream& stream, std::string_view name) noexcept;

// The OpenHandler that BindFile installs.
std::uint16_t FileDeviceOpen(TextStream& stream) noexcept;

}  // namespace textio
