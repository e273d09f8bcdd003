#include "platform/windows/key_event.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/utf8.h"

namespace platform::windows {

namespace {

constexpr std::uint32_t AltKeys = Modifier::LeftAlt | Modifier::RightAlt;
constexpr std::uint32_t CtrlKeys = Modifier::LeftCtrl | Modifier::RightCtrl;
constexpr char32_t EscapeUnit = 0x1B;

// The bytes of the keys that type no character of their own.
std::string_view SequenceOf(std::uint16_t key) noexcept {
  switch (key) {
    case VirtualKey::Escape: return "\x1b[27u";
    case VirtualKey::Backspace: return "\x7f";
    case VirtualKey::Enter: return "\r";
    case VirtualKey::Tab: return "\t";
    default: return {};
  }
}

}  // namespace

char32_t CharacterOfUnit(char16_t unit, PendingHalf& pending) noexcept {
  if (unit >= 0xD800 && unit < 0xDC00) {
    pending.High = unit;
    return 0;
  }
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (pending.High == 0) return 0;
    const char32_t character = 0x10000 + ((pending.High - 0xD800) << 10) + (unit - 0xDC00);
    pending.High = 0;
    return character;
  }
  return unit;
}

std::size_t BytesOfKey(const KeyEvent& event, PendingHalf& pending,
                       std::span<const std::uint8_t> controlKeys, std::uint8_t* out,
                       std::size_t room) noexcept {
  const bool alt = (event.Modifiers & AltKeys) != 0;
  const bool ctrl = (event.Modifiers & CtrlKeys) != 0;
  if (!event.Down) {
    // Alt let go after digits on the keypad: the character they typed.
    if (event.Key != VirtualKey::Alt || event.Unit == 0) return 0;
  } else if (alt && ctrl) {
    // AltGr: what it types is typed; anything else of Ctrl and Alt is not.
    if (event.Unit < 0x20) return 0;
  } else if (alt) {
    return 0;
  } else if (ctrl) {
    if (std::find(controlKeys.begin(), controlKeys.end(), event.Unit) == controlKeys.end()) {
      return 0;
    }
  }
  std::size_t length = 0;
  const std::uint16_t repeats = event.Down ? std::max<std::uint16_t>(event.Repeat, 1) : 1;
  const std::string_view sequence = alt || ctrl ? std::string_view{} : SequenceOf(event.Key);
  for (std::uint16_t i = 0; i < repeats && length + 8 <= room; ++i) {
    if (!sequence.empty()) {
      std::memcpy(out + length, sequence.data(), sequence.size());
      length += sequence.size();
      continue;
    }
    if (event.Unit == 0) break;  // a shift or control key alone
    const char32_t character = CharacterOfUnit(event.Unit, pending);
    if (character == 0) continue;
    // An escape typed as a character (Alt with 0 2 7 on the keypad, or a
    // key event that carries it) is the Esc key: a raw escape byte would
    // start a sequence and swallow the keys after it.
    if (character == EscapeUnit) {
      const std::string_view escape = SequenceOf(VirtualKey::Escape);
      std::memcpy(out + length, escape.data(), escape.size());
      length += escape.size();
      continue;
    }
    char bytes[MaxUtf8Bytes];
    const std::size_t count = EncodeUtf8(character, bytes);
    std::memcpy(out + length, bytes, count);
    length += count;
  }
  return length;
}

}  // namespace platform::windows
