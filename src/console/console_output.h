#pragma once

#include <cstdint>
#include <span>

// What the console sends to standard output, terminal or not. The console
// never fails, so a failed write changes nothing for the run, but the
// first failure is kept: the run must not end as if all had been shown.
namespace console {

void SendOutput(std::span<const char> bytes) noexcept;
// Output that failed on another way to standard output (the terminal's
// modes given back, say): lost all the same.
void NoteLostOutput(std::uint16_t error) noexcept;

// The error number of the first output that failed; 0 when none did. A
// pipe whose reader went away (as with `| head`) does not count.
std::uint16_t FirstOutputError() noexcept;

}  // namespace console
