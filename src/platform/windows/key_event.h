#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A key event of a Windows console, as the bytes a terminal sends for the
// key, so that one key decoder serves both kinds of system. Pure: no call to
// the system, so it is tested on every machine.
namespace platform::windows {

// The virtual keys and the modifier bits of a console key event that the
// translation looks at (the values of the Windows API).
namespace VirtualKey {
inline constexpr std::uint16_t Backspace = 0x08;
inline constexpr std::uint16_t Tab = 0x09;
inline constexpr std::uint16_t Enter = 0x0D;
inline constexpr std::uint16_t Alt = 0x12;
inline constexpr std::uint16_t Escape = 0x1B;
}  // namespace VirtualKey
namespace Modifier {
inline constexpr std::uint32_t RightAlt = 0x0001;
inline constexpr std::uint32_t LeftAlt = 0x0002;
inline constexpr std::uint32_t RightCtrl = 0x0004;
inline constexpr std::uint32_t LeftCtrl = 0x0008;
}  // namespace Modifier

struct KeyEvent {
  bool Down = true;
  std::uint16_t Key = 0;        // the virtual key
  char16_t Unit = 0;            // the UTF-16 unit it types, 0 for none
  std::uint32_t Modifiers = 0;  // the control key state
  std::uint16_t Repeat = 1;
};

// Half of a character beyond the first 65536, kept between two events.
struct PendingHalf {
  char16_t High = 0;
};

// Whether the event is Enter pressed (not let go: the Enter of the last
// answer, let go after the failure, must not end the failure's wait).
constexpr bool IsEnterPressed(const KeyEvent& event) noexcept {
  return event.Down && event.Key == VirtualKey::Enter;
}

// The character of a UTF-16 unit, with the half kept from the unit before;
// 0 while a character is not whole (or for a half without its other).
char32_t CharacterOfUnit(char16_t unit, PendingHalf& pending) noexcept;

// Puts the bytes of the event in out (room for at least 16 bytes a repeat):
// Esc in the CSI-u form (no wait to tell it from a sequence), Backspace as
// DEL, Enter, Tab and characters in UTF-8. A key with Alt or with Ctrl gives
// nothing, unless Ctrl gives one of the controlKeys, or both are held
// (AltGr) and a character comes of it. A key let go gives nothing, but the
// Alt key's, which brings the character typed on the keypad while Alt was
// held. Gives the count of bytes, at most room.
std::size_t BytesOfKey(const KeyEvent& event, PendingHalf& pending,
                       std::span<const std::uint8_t> controlKeys, std::uint8_t* out,
                       std::size_t room) noexcept;

}  // namespace platform::windows
