#pragma once

#include <cstdint>

// The control characters that the text layer and the console give a
// meaning to.
namespace textio {

inline constexpr std::uint8_t LineFeed = 0x0A;
inline constexpr std::uint8_t CarriageReturn = 0x0D;
inline constexpr std::uint8_t EndOfText = 0x1A;  // Ctrl-Z: no read goes past it

}  // namespace textio
