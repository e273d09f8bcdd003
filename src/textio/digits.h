#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

// Unsigned integers as digits, for every writer of the program: decimal for
// the write items, the minutes line, the terminal's sequences and the
// failure line, hexadecimal for the failure line and the command line.
namespace textio {

// The decimal digits of 0 to 99, two a pair.
inline constexpr auto DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the digits of value so that they end right before end; gives
// where they begin.
template <typename Byte>
constexpr Byte* FormatDecimal(std::uint64_t value, Byte* end) noexcept {
  Byte* at = end;
  while (value >= 100) {
    const std::size_t pair = std::size_t{2} * (value % 100);
    value /= 100;
    *--at = static_cast<Byte>(DigitPairs[pair + 1]);
    *--at = static_cast<Byte>(DigitPairs[pair]);
  }
  if (value >= 10) {
    const std::size_t pair = std::size_t{2} * value;
    *--at = static_cast<Byte>(DigitPairs[pair + 1]);
    *--at = static_cast<Byte>(DigitPairs[pair]);
  } else {
    *--at = static_cast<Byte>('0' + value);
  }
  return at;
}

// The most digits an unsigned 64-bit value has.
inline constexpr std::size_t MaxDecimalDigits = 20;
static_assert(std::numeric_limits<std::uint64_t>::digits10 + 1 == MaxDecimalDigits);

// Writes the count lowest digits of value in the base (10 or 16, in upper
// case), leading zeros included, from at; gives where they end.
template <typename Byte>
constexpr Byte* FormatDigits(std::uint64_t value, unsigned base, std::size_t count,
                             Byte* at) noexcept {
  constexpr char Digits[] = "0123456789ABCDEF";
  for (std::size_t i = count; i > 0; --i, value /= base) {
    at[i - 1] = static_cast<Byte>(Digits[value % base]);
  }
  return at + count;
}

}  // namespace textio
