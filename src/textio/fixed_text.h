#pragma once

#include <array>
#include <cstdint>

#include "textio/six_byte_real.h"
#include "textio/text_stream.h"

// Six-byte reals as fixed-point text. The digits come from scaling the value
// by a power of ten in six-byte arithmetic and cutting twelve digits, and the
// last written digit is rounded from those: the rounding of each step shows
// in the text, which is the point.
namespace textio {

// Entry i is 10^(4i) rounded to six-byte precision.
inline constexpr std::array<SixByteReal, 10> PowerTable = {{
    {{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {{0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C}},
    {{0x9B, 0x00, 0x00, 0x20, 0xBC, 0x3E}},
    {{0xA8, 0x00, 0x10, 0xA5, 0xD4, 0x68}},
    {{0xB6, 0x04, 0xBF, 0xC9, 0x1B, 0x0E}},
    {{0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D}},
    {{0xD0, 0xCD, 0xCE, 0x1B, 0xC2, 0x53}},
    {{0xDE, 0xF9, 0x78, 0x39, 0x3F, 0x01}},
    {{0xEB, 0x2B, 0xA8, 0xAD, 0xC5, 0x1D}},
    {{0xF8, 0xC9, 0x7B, 0xCE, 0x97, 0x40}},
}};

// 10^k for k from 0 to 38, from the table and up to three steps of ten,
// each rounded.
constexpr SixByteReal PowerOfTen(int k) noexcept {
  SixByteReal power = PowerTable[static_cast<std::size_t>(k / 4)];
  for (int step = 0; step < k % 4; ++step) power = RealTimesTen(power);
  return power;
}

// The entries that integers can hold are those integers exactly.
static_assert(PowerTable[0] == RealFromInteger(1));
static_assert(PowerTable[1] == RealFromInteger(10000));
static_assert(PowerTable[2] == RealFromInteger(100000000));
static_assert(PowerOfTen(9) == RealFromInteger(1000000000));

inline constexpr int GeneratedDigits = 12;
inline constexpr int MaxDecimals = 11;
inline constexpr int MaxSignificantDigits = 11;
inline constexpr std::size_t MaxFixedTextLength = 52;

struct Digits {
  std::array<char, GeneratedDigits> Chars{};  // '0'..'9', the first not '0' unless zero
  int Exponent = 0;                           // the value is about d0.d1...d11 * 10^Exponent
};

Digits DecimalDigits(SixByteReal v) noexcept;

struct FixedTextBuffer {
  std::array<char, 64> Chars{};
  std::uint8_t Length = 0;
  std::string_view View() const noexcept { return {Chars.data(), Length}; }
};

// The value with `decimals` digits after the point (at most 11 count), no
// exponent form, at most 52 characters.
FixedTextBuffer FixedText(SixByteReal v, int decimals) noexcept;

// The write item: FixedText placed in the width like every write item.
void WriteFixed(TextStream& stream, SixByteReal v, std::int16_t width,
                std::int16_t decimals) noexcept;

}  // namespace textio
