#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "textio/program_stop.h"

// Six-byte binary floating point, done in integers alone. In memory order:
//   byte 0      exponent, biased by 129 (0 means zero)
//   bytes 1-4   fraction bits 0-31
//   byte 5      fraction bits 32-38, sign in bit 7
// A value is (-1)^sign * (1 + fraction / 2^39) * 2^(exponent - 129): a 40-bit
// significand with an implicit leading one. Every operation rounds its exact
// result at once to the nearest value, ties away from zero.
namespace textio {

struct SixByteReal {
  std::array<std::uint8_t, 6> Bytes{};
  friend constexpr bool operator==(const SixByteReal&, const SixByteReal&) = default;
};

inline constexpr SixByteReal RealZero{};

// An operation's result with the overflow flag (result exponent above 255).
struct RealResult {
  SixByteReal Value;
  bool Overflow = false;
};

// The parts of a value: sign, biased exponent, and the 48-bit working value
// (the significand shifted left by 8, its low byte the guard byte).
struct UnpackedReal {
  bool Negative = false;
  int Exponent = 0;  // 0 for zero
  std::uint64_t Working = 0;
};

inline constexpr std::uint64_t WorkingTop = std::uint64_t{1} << 47;
inline constexpr std::uint64_t WorkingLimit = std::uint64_t{1} << 48;
inline constexpr int ExponentBias = 129;
inline constexpr int LargestExponent = 255;

constexpr UnpackedReal Unpack(SixByteReal v) noexcept {
  const auto& b = v.Bytes;
  if (b[0] == 0) return {};
  const std::uint64_t fraction = std::uint64_t{b[1]} | std::uint64_t{b[2]} << 8 |
                                 std::uint64_t{b[3]} << 16 | std::uint64_t{b[4]} << 24 |
                                 std::uint64_t{b[5] & 0x7Fu} << 32;
  return {(b[5] & 0x80) != 0, b[0], ((std::uint64_t{1} << 39) | fraction) << 8};
}

// Rounds a normalised working value (bit 47 set) to six-byte precision and
// packs it: the one place that rounds, underflows to zero and sees overflow.
constexpr RealResult RoundToSixBytes(bool negative, int exponent, std::uint64_t working) noexcept {
  working += 0x80;
  if (working >= WorkingLimit) {
    working = WorkingTop;
    ++exponent;
  }
  if (exponent <= 0) return {RealZero, false};
  if (exponent > LargestExponent) return {RealZero, true};
  const std::uint64_t fraction = (working >> 8) & ((std::uint64_t{1} << 39) - 1);
  const SixByteReal v{{static_cast<std::uint8_t>(exponent), static_cast<std::uint8_t>(fraction),
                       static_cast<std::uint8_t>(fraction >> 8),
                       static_cast<std::uint8_t>(fraction >> 16),
                       static_cast<std::uint8_t>(fraction >> 24),
                       static_cast<std::uint8_t>(fraction >> 32 | (negative ? 0x80u : 0u))}};
  return {v, false};
}

constexpr SixByteReal RealFromInteger(std::int32_t n) noexcept {
  if (n == 0) return RealZero;
  std::uint32_t magnitude =
      n < 0 ? ~static_cast<std::uint32_t>(n) + 1 : static_cast<std::uint32_t>(n);
  const int shift = std::countl_zero(magnitude);  // until bit 31 is set
  magnitude <<= shift;
  const int exponent = ExponentBias + 31 - shift;
  // Exact: 32 bits always fit in the significand, so rounding adds nothing.
  return RoundToSixBytes(n < 0, exponent, std::uint64_t{magnitude} << 16).Value;
}

RealResult RealMultiplyExact(SixByteReal a, SixByteReal b) noexcept;
RealResult RealAddExact(SixByteReal a, SixByteReal b) noexcept;

// The operations the program uses: overflow is the failure stop with error
// 205 at the given location.
SixByteReal RealMultiply(SixByteReal a, SixByteReal b, CodeLocation where) noexcept;
SixByteReal RealAdd(SixByteReal a, SixByteReal b, CodeLocation where) noexcept;

// Used by the decimal conversion, where they can neither overflow nor
// underflow: b is never zero, v never negative.
SixByteReal RealDivide(SixByteReal a, SixByteReal b) noexcept;
SixByteReal RealTimesTen(SixByteReal v) noexcept;

static_assert(RealFromInteger(30) == SixByteReal{{0x85, 0x00, 0x00, 0x00, 0x00, 0x70}});
static_assert(RealFromInteger(1) == SixByteReal{{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}});
static_assert(RealFromInteger(-1) == SixByteReal{{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}});

}  // namespace textio
