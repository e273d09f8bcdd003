#pragma once

#include <cstdint>

// A console cell's attributes and the PC's: the same bits for the colours
// (foreground and its intensity, bits 0 to 3; background, bits 4 to 6).
// The console's other bits (background intensity, the grid and reverse
// flags) are no colour of the PC's screen.
namespace platform::windows {

constexpr std::uint8_t PcAttributeOf(std::uint16_t consoleAttributes) noexcept {
  return static_cast<std::uint8_t>(consoleAttributes & 0x7F);
}

}  // namespace platform::windows
