#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The integer syntax of every integer the program reads:
//   [+|-] ( digits | "$" hexdigits )
// Decimal values must fit in a signed 32-bit integer (leading zeros allowed);
// hexadecimal digits give a 32-bit pattern of at most 32 significant bits,
// negated after a "-" (so $FFFFFFFF is -1). Nothing may follow the digits.
namespace textio {

// A read collects at most this many bytes into one field.
inline constexpr std::size_t MaxIntegerField = 32;

inline constexpr std::uint64_t LargestMagnitude = 0x7FFFFFFF;
inline constexpr std::uint64_t LargestNegativeMagnitude = 0x80000000;

struct DigitRun {
  std::uint64_t Value = 0;
  std::size_t Length = 0;  // the digits taken
};

// The conversion of decimal digits that the integer syntax and the integer
// read item share: those at the start of text, up to the first byte that is
// not a digit or the digit that would take the value above limit. (The
// record scan makes the values of its fields of one or two digits itself.)
constexpr DigitRun ConvertDigits(std::span<const std::uint8_t> text, std::uint64_t limit) noexcept {
  DigitRun run;
  for (; run.Length < text.size(); ++run.Length) {
    const unsigned digit = text[run.Length] - unsigned{'0'};
    if (digit > 9) break;
    const std::uint64_t value = run.Value * 10 + digit;
    if (value > limit) break;
    run.Value = value;
  }
  return run;
}

struct IntegerScan {
  std::int32_t Value = 0;
  bool Valid = false;
  std::size_t StopIndex = 0;  // 0-based index of the byte the scan stopped at
};

IntegerScan ScanInteger(std::span<const std::uint8_t> text) noexcept;

}  // namespace textio
