#pragma once

#include <cstdint>

// How the POSIX implementation names the system's failures.
namespace platform::posix {

// The program's error number for an errno value of a failed file call.
std::uint16_t MapSystemError(int systemError) noexcept;

}  // namespace platform::posix
