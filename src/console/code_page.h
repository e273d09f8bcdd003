#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/utf8.h"

// Code page 437, the character set of everything the program shows and
// reads, and its mapping to and from UTF-8. The control codes 1-31 and 127
// have glyphs of their own (☺ ☻ ♥ ... ⌂), so showing any of the 256 codes
// never sends a control byte to a terminal.
namespace console {

inline constexpr std::array<char32_t, 256> CodePageGlyphs = {{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
}};

// Room for the UTF-8 bytes of one glyph (those of code page 437 take at most 3).
inline constexpr std::size_t MaxGlyphBytes = platform::MaxUtf8Bytes;
// The UTF-8 bytes of a code's glyph; gives their count (1 to MaxGlyphBytes).
constexpr std::size_t EncodeGlyph(std::uint8_t code, char* out) noexcept {
  return platform::EncodeUtf8(CodePageGlyphs[code], out);
}

// The code that a character typed or read as Unicode stands for, or -1 when
// code page 437 has no such character. ASCII is itself; the glyphs of the
// control codes 1-31 are not typed characters and give -1.
constexpr int CodeOfCharacter(char32_t c) noexcept {
  if (c < 0x80) return static_cast<int>(c);
  for (std::size_t code = 0x7F; code < CodePageGlyphs.size(); ++code) {
    if (CodePageGlyphs[code] == c) return static_cast<int>(code);
  }
  return -1;
}

// What stands in a typed line for a byte that is no character, or for a
// character that code page 437 lacks: a character that is no digit, so
// that an answer or a field with it is no number.
inline constexpr std::uint8_t ReplacementCode = '?';

// The code of a typed character: its code in code page 437, or
// ReplacementCode.
constexpr std::uint8_t CodeOfTypedCharacter(char32_t c) noexcept {
  const int code = CodeOfCharacter(c);
  return code >= 0 ? static_cast<std::uint8_t>(code) : ReplacementCode;
}

// Decodes UTF-8 one byte at a time; what is not well-formed is Invalid.
class Utf8Decoder {
 public:
  enum class Step : std::uint8_t { Pending, Character, Invalid };
  struct Result {
    Step Kind = Step::Pending;
    char32_t Character = 0;
    bool Broken = false;  // a sequence before this byte was cut short
  };

  constexpr Result Feed(std::uint8_t byte) noexcept {
    if (needed_ > 0) {
      // A broken sequence is reported; the byte that broke it starts anew.
      if ((byte & 0xC0) != 0x80) {
        needed_ = 0;
        Result result = Feed(byte);
        result.Broken = true;
        return result;
      }
      value_ = value_ << 6 | (byte & 0x3F);
      if (--needed_ > 0) return {};
      if (value_ < minimum_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF)) {
        return {Step::Invalid, 0};
      }
      return {Step::Character, value_};
    }
    if (byte < 0x80) return {Step::Character, byte};
    if ((byte & 0xE0) == 0xC0) return Start(byte & 0x1F, 1, 0x80);
    if ((byte & 0xF0) == 0xE0) return Start(byte & 0x0F, 2, 0x800);
    if ((byte & 0xF8) == 0xF0) return Start(byte & 0x07, 3, 0x10000);
    return {Step::Invalid, byte};
  }

  constexpr bool InSequence() const noexcept { return needed_ > 0; }
  constexpr void Reset() noexcept { needed_ = 0; }

 private:
  constexpr Result Start(char32_t bits, int needed, char32_t minimum) noexcept {
    value_ = bits;
    needed_ = needed;
    minimum_ = minimum;
    return {};
  }

  char32_t value_ = 0;
  char32_t minimum_ = 0;
  int needed_ = 0;
};

static_assert(CodeOfCharacter(U'á') == 0xA0 && CodeOfCharacter(U'ô') == 0x93);
static_assert(CodeOfCharacter(U'☺') == -1 && CodeOfCharacter(U'⌂') == 0x7F);

}  // namespace console
