#pragma once

#include <cstddef>
#include <cstdint>

#include "textio/text_stream.h"

// The device of named files and of the process's standard handles.
namespace textio {

// The OpenHandler that BindFile installs. An empty name stands for the
// standard input (reading) or standard output (writing) handle.
std::uint16_t FileDeviceOpen(TextStream& stream) noexcept;

// Writes every byte to a handle, or as many as it takes; a failure is
// dropped. For output that nothing could report a failure of (the failure
// line, the screen). Safe in a signal handler.
void WriteToHandle(int handle, const char* bytes, std::size_t length) noexcept;

// The error number that a failed file call leaves, from the system's errno.
std::uint16_t MapSystemError(int systemError) noexcept;

}  // namespace textio
