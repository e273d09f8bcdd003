#pragma once

#include <cstdint>

// The error numbers of the system's failures, as the platform layer reports
// them: what a failed open, read, write or close leaves as the pending error,
// and the exit code of the failure stop that follows. The text layer adds
// its own (textio/io_error.h).
namespace platform::IoError {

inline constexpr std::uint16_t None = 0;
inline constexpr std::uint16_t FileNotFound = 2;
inline constexpr std::uint16_t PathNotFound = 3;
inline constexpr std::uint16_t TooManyOpenFiles = 4;
inline constexpr std::uint16_t AccessDenied = 5;
inline constexpr std::uint16_t DiskFull = 101;
inline constexpr std::uint16_t WriteProtected = 150;
inline constexpr std::uint16_t DriveNotReady = 152;
inline constexpr std::uint16_t DeviceFault = 162;

}  // namespace platform::IoError
