#include "platform/terminal.h"

// For the families whose terminals take sequences (POSIX, the page): the
// console never writes cells there, and the screen takes the default
// colours.
namespace platform {

std::uint8_t ScreenAttribute() noexcept { return 0x07; }

void WriteCells(std::span<const char16_t>, std::span<const std::uint8_t>, std::uint16_t,
                std::uint16_t, std::uint16_t, std::uint16_t) noexcept {}

}  // namespace platform
