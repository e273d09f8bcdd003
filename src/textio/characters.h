#pragma once

#include <cstdint>

// The names of the characters that the text layer and the console give a
// meaning to.
namespace textio {

inline constexpr std::uint8_t Bell = 0x07;
inline constexpr std::uint8_t Backspace = 0x08;
inline constexpr std::uint8_t Tab = 0x09;
inline constexpr std::uint8_t LineFeed = 0x0A;
inline constexpr std::uint8_t CarriageReturn = 0x0D;
inline constexpr std::uint8_t EndOfText = 0x1A;  // Ctrl-Z: no read goes past it
inline constexpr std::uint8_t Escape = 0x1B;
inline constexpr std::uint8_t Blank = 0x20;
inline constexpr std::uint8_t Delete = 0x7F;  // what most terminals send for Backspace

}  // namespace textio
