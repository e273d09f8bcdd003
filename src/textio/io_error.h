#pragma once

#include <cstdint>

#include "platform/io_error.h"

// The program's error numbers: those of the system's failures, and those
// that the text layer and the arithmetic give themselves.
namespace textio::IoError {

using namespace platform::IoError;

inline constexpr std::uint16_t NotBound = 102;
inline constexpr std::uint16_t NotOpen = 103;
inline constexpr std::uint16_t NotOpenForReading = 104;
inline constexpr std::uint16_t NotOpenForWriting = 105;
inline constexpr std::uint16_t InvalidInteger = 106;
inline constexpr std::uint16_t RealOverflow = 205;

}  // namespace textio::IoError
