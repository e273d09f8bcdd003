#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Unsigned integers as decimal digits, for every writer of the program:
// the write items, the minutes line and the terminal's sequences.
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

// The count of decimal digits of value.
constexpr std::size_t DigitCount(std::uint64_t value) noexcept {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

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

static_assert(DigitCount(0) == 1 && DigitCount(9) == 1 && DigitCount(10) == 2 &&
              DigitCount(18446744073709551615u) == MaxDecimalDigits);

}  // namespace textio
