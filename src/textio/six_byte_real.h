#pragma once

#include <array>
#include <bit>
#include <cstdint>

// Six-byte binary floating point, done in integers alone. In memory order:
//   byte 0      exponent, biased by 129 (0 means zero)
//   bytes 1-4   fraction bits 0-31
//   byte 5      fraction bits 32-38, sign in bit 7
// A value is (-1)^sign * (1 + fraction / 2^39) * 2^(exponent - 129): a 40-bit
// significand with an implicit leading one. Every operation rounds its exact
// result at once to the nearest value, ties away from zero. RealAdd and
// RealMultiply, whose results may leave the range, report in their result
// whether they did; what that means for the run is the caller's business.
// The others cannot leave it: RealFromInteger takes 32 bits, which always
// fit, and RealDivide and RealTimesTen serve the decimal conversion alone,
// whose operands keep them inside (see there).
namespace textio {

struct SixByteReal {
  std::array<std::uint8_t, 6> Bytes{};
  friend constexpr bool operator==(const SixByteReal&, const SixByteReal&) = default;
};

inline constexpr SixByteReal RealZero{};

inline constexpr int ExponentBias = 129;
inline constexpr int LargestExponent = 255;

// Where the exponent and the sign are kept, for code that looks at a value
// without unpacking it; Unpack and Pack below know the whole layout.
constexpr int ExponentOf(SixByteReal v) noexcept { return v.Bytes[0]; }
constexpr bool IsZero(SixByteReal v) noexcept { return v.Bytes[0] == 0; }
constexpr bool IsNegative(SixByteReal v) noexcept { return (v.Bytes[5] & 0x80) != 0; }
constexpr SixByteReal Magnitude(SixByteReal v) noexcept {
  v.Bytes[5] &= 0x7F;
  return v;
}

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
inline constexpr int FractionBits = 39;
inline constexpr std::uint64_t FractionMask = (std::uint64_t{1} << FractionBits) - 1;

constexpr UnpackedReal Unpack(SixByteReal v) noexcept {
  const auto& b = v.Bytes;
  if (IsZero(v)) return {};
  const std::uint64_t fraction = std::uint64_t{b[1]} | std::uint64_t{b[2]} << 8 |
                                 std::uint64_t{b[3]} << 16 | std::uint64_t{b[4]} << 24 |
                                 std::uint64_t{b[5] & 0x7Fu} << 32;
  return {IsNegative(v), ExponentOf(v), ((std::uint64_t{1} << FractionBits) | fraction) << 8};
}

struct UnpackedResult {
  UnpackedReal Value;
  bool Overflow = false;
};

// A normalised working value (bit 47 set) rounded at its guard byte, ties
// away from zero: the one place that rounds. Carry is 1 where the rounding
// reached the next power of two, which the exponent then takes. No branch,
// for the figures' sums; the result's guard byte is 0, as in every
// unpacked value.
struct RoundedWorking {
  std::uint64_t Working;
  int Carry;
};
constexpr RoundedWorking RoundWorking(std::uint64_t working) noexcept {
  working += 0x80;
  const int carry = static_cast<int>(working >> 48);
  return {(working >> carry) & ~std::uint64_t{0xFF}, carry};
}

// Whether an exponent lies beyond the six-byte range.
constexpr bool Overflows(int exponent) noexcept { return exponent > LargestExponent; }

// Rounds a normalised working value to six-byte precision: underflows to
// zero and sees overflow.
constexpr UnpackedResult RoundUnpacked(bool negative, int exponent,
                                       std::uint64_t working) noexcept {
  const RoundedWorking rounded = RoundWorking(working);
  exponent += rounded.Carry;
  if (exponent <= 0) return {};
  if (Overflows(exponent)) return {{}, true};
  return {{negative, exponent, rounded.Working}, false};
}

constexpr SixByteReal Pack(UnpackedReal v) noexcept {
  if (v.Exponent == 0) return RealZero;
  const std::uint64_t fraction = (v.Working >> 8) & FractionMask;
  return {{static_cast<std::uint8_t>(v.Exponent), static_cast<std::uint8_t>(fraction),
           static_cast<std::uint8_t>(fraction >> 8), static_cast<std::uint8_t>(fraction >> 16),
           static_cast<std::uint8_t>(fraction >> 24),
           static_cast<std::uint8_t>(fraction >> 32 | (v.Negative ? 0x80u : 0u))}};
}

// Rounds and packs.
constexpr RealResult RoundToSixBytes(bool negative, int exponent, std::uint64_t working) noexcept {
  const UnpackedResult rounded = RoundUnpacked(negative, exponent, working);
  return {Pack(rounded.Value), rounded.Overflow};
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

// The upper 48 bits of the exact 96-bit product of two 48-bit working
// values, built from 24-bit halves so every partial product fits.
constexpr std::uint64_t UpperProduct(std::uint64_t a, std::uint64_t b) noexcept {
  constexpr std::uint64_t Half = (std::uint64_t{1} << 24) - 1;
  const std::uint64_t aHigh = a >> 24, aLow = a & Half;
  const std::uint64_t bHigh = b >> 24, bLow = b & Half;
  const std::uint64_t low = aLow * bLow;
  const std::uint64_t middle = aHigh * bLow + aLow * bHigh + (low >> 24);  // < 2^50
  return aHigh * bHigh + (middle >> 24);                                   // (a * b) >> 48
}

constexpr RealResult RealMultiply(SixByteReal a, SixByteReal b) noexcept {
  const UnpackedReal x = Unpack(a);
  const UnpackedReal y = Unpack(b);
  if (x.Exponent == 0 || y.Exponent == 0) return {RealZero, false};
  std::uint64_t working = UpperProduct(x.Working, y.Working);
  int exponent = x.Exponent + y.Exponent - 128;
  if ((working & WorkingTop) == 0) {
    working <<= 1;
    --exponent;
  }
  return RoundToSixBytes(x.Negative != y.Negative, exponent, working);
}

// At this exponent difference or more, the smaller operand cannot change
// the larger one.
inline constexpr int AlignmentLimit = 41;

// The sum of two unpacked values. An operand too small to change the other
// leaves it as it is.
constexpr UnpackedResult AddUnpacked(const UnpackedReal& x, const UnpackedReal& y) noexcept {
  if (y.Exponent == 0) return {x, false};
  if (x.Exponent == 0) return {y, false};
  // l has the larger exponent; on a tie s is x.
  const bool xIsLarger = x.Exponent > y.Exponent;
  const UnpackedReal& l = xIsLarger ? x : y;
  const UnpackedReal& s = xIsLarger ? y : x;
  const int difference = l.Exponent - s.Exponent;
  if (difference >= AlignmentLimit) return {l, false};

  const std::uint64_t shifted = s.Working >> difference;
  int exponent = l.Exponent;
  bool negative = l.Negative;
  std::uint64_t working = 0;
  if (l.Negative == s.Negative) {
    working = l.Working + shifted;
    if (working >= WorkingLimit) {
      working >>= 1;
      ++exponent;
    }
  } else {
    if (shifted >= l.Working) {
      working = shifted - l.Working;
      negative = s.Negative;
    } else {
      working = l.Working - shifted;
      negative = l.Negative;
    }
    if (working == 0) return {};
    while ((working & WorkingTop) == 0) {
      working <<= 1;
      if (--exponent == 0) return {};
    }
  }
  return RoundUnpacked(negative, exponent, working);
}

// A zero operand, whatever its other five bytes hold, leaves the other as it
// is, every byte of it; AddUnpacked sees values, not bytes, so that is
// decided here. An operand too small to change the other leaves it too:
// AddUnpacked gives it back, and packing a value that is not zero gives its
// own bytes again.
constexpr RealResult RealAdd(SixByteReal a, SixByteReal b) noexcept {
  if (IsZero(b)) return {a, false};
  if (IsZero(a)) return {b, false};
  const UnpackedResult sum = AddUnpacked(Unpack(a), Unpack(b));
  return {Pack(sum.Value), sum.Overflow};
}

// For the decimal conversion, which divides a positive value by a power of
// ten no smaller than 10 and near its size, so that the quotient lies about
// 0.1 to 10: it can neither overflow nor underflow there.
constexpr SixByteReal RealDivide(SixByteReal a, SixByteReal b) noexcept {
  const UnpackedReal x = Unpack(a);
  const UnpackedReal y = Unpack(b);
  if (x.Exponent == 0 || y.Exponent == 0) return RealZero;
  const std::uint64_t divisor = y.Working >> 8;
  std::uint64_t remainder = x.Working >> 8;
  int exponent = x.Exponent - y.Exponent + ExponentBias;
  if (remainder < divisor) {
    remainder <<= 1;
    --exponent;
  }
  // 41 quotient bits by restoring division: 40 for the significand and one
  // to round on. A quotient of two 40-bit significands is never a tie.
  std::uint64_t quotient = 0;
  for (int bit = 0; bit < FractionBits + 2; ++bit) {
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
    remainder <<= 1;
  }
  return RoundToSixBytes(x.Negative != y.Negative, exponent, quotient << 7).Value;
}

// For the decimal conversion, which multiplies by ten only a positive value
// below 1: the product stays below 10, far inside the range.
constexpr SixByteReal RealTimesTen(SixByteReal v) noexcept {
  const UnpackedReal x = Unpack(v);
  if (x.Exponent == 0) return RealZero;
  // 10 = 1.25 * 2^3; the guard byte is 0, so the quarter is exact.
  std::uint64_t working = x.Working + (x.Working >> 2);
  int exponent = x.Exponent + 3;
  if (working >= WorkingLimit) {
    working >>= 1;
    ++exponent;
  }
  return RoundToSixBytes(false, exponent, working).Value;
}

static_assert(RealFromInteger(30) == SixByteReal{{0x85, 0x00, 0x00, 0x00, 0x00, 0x70}});
static_assert(RealFromInteger(1) == SixByteReal{{0x81, 0x00, 0x00, 0x00, 0x00, 0x00}});
static_assert(RealFromInteger(-1) == SixByteReal{{0x81, 0x00, 0x00, 0x00, 0x00, 0x80}});
static_assert(RealAdd(RealFromInteger(1), RealFromInteger(-1)).Value == RealZero);
static_assert(RealTimesTen(RealFromInteger(3)) == RealFromInteger(30));
static_assert(RealDivide(RealFromInteger(30), RealFromInteger(10)) == RealFromInteger(3));

}  // namespace textio
