#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The integer syntax shared by ReadInteger and ParseInteger:
//   [+|-] ( digits | "$" hexdigits )
// Decimal values must fit in a signed 32-bit integer (leading zeros allowed);
// hexadecimal digits give a 32-bit pattern of at most 32 significant bits,
// negated after a "-" (so $FFFFFFFF is -1). Nothing may follow the digits.
namespace textio {

// ReadInteger collects at most this many bytes into one field.
inline constexpr std::size_t MaxIntegerField = 32;

struct IntegerScan {
  std::int32_t Value = 0;
  bool Valid = false;
  std::size_t StopIndex = 0;  // 0-based index of the byte the scan stopped at
};

IntegerScan ScanInteger(const std::uint8_t* text, std::size_t length) noexcept;

struct ParsedInteger {
  std::int32_t Value = 0;
  std::uint16_t ErrorPosition = 0;  // 1-based; 0 when the text was converted
};

// Skips leading blanks (0x20 only), then converts the rest.
ParsedInteger ParseInteger(std::string_view text) noexcept;

}  // namespace textio
