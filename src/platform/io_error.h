#pragma once

#include <cstdint>

// The program's error numbers: what a failed statement leaves as the
// pending error, and the exit code of the failure stop that follows. The
// system's failures, as the platform layer reports them; then those that
// the text layer and the arithmetic give themselves.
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

inline constexpr std::uint16_t NotBound = 102;
inline constexpr std::uint16_t NotOpen = 103;
inline constexpr std::uint16_t NotOpenForReading = 104;
inline constexpr std::uint16_t NotOpenForWriting = 105;
inline constexpr std::uint16_t InvalidInteger = 106;
inline constexpr std::uint16_t RealOverflow = 205;

}  // namespace platform::IoError
