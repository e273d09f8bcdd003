#include "textio/six_byte_real.h"

#include "textio/io_error.h"

namespace textio {

namespace {

constexpr int AlignmentLimit = 41;  // at this exponent difference or more, s cannot change l

// The upper 48 bits of the exact 96-bit product of two 48-bit working
// values, built from 24-bit halves so every partial product fits.
std::uint64_t UpperProduct(std::uint64_t a, std::uint64_t b) noexcept {
  constexpr std::uint64_t Half = (std::uint64_t{1} << 24) - 1;
  const std::uint64_t aHigh = a >> 24, aLow = a & Half;
  const std::uint64_t bHigh = b >> 24, bLow = b & Half;
  const std::uint64_t low = aLow * bLow;
  const std::uint64_t middle = aHigh * bLow + aLow * bHigh + (low >> 24);  // < 2^50
  const std::uint64_t high = aHigh * bHigh + (middle >> 24);
  return high;  // (a * b) >> 48
}

}  // namespace

RealResult RealMultiplyExact(SixByteReal a, SixByteReal b) noexcept {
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

RealResult RealAddExact(SixByteReal a, SixByteReal b) noexcept {
  const UnpackedReal x = Unpack(a);
  const UnpackedReal y = Unpack(b);
  if (y.Exponent == 0) return {a, false};
  if (x.Exponent == 0) return {b, false};
  // l has the larger exponent; on a tie s is a.
  const bool aIsLarger = x.Exponent > y.Exponent;
  const UnpackedReal& l = aIsLarger ? x : y;
  const UnpackedReal& s = aIsLarger ? y : x;
  const int difference = l.Exponent - s.Exponent;
  if (difference >= AlignmentLimit) return {aIsLarger ? a : b, false};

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
    if (working == 0) return {RealZero, false};
    while ((working & WorkingTop) == 0) {
      working <<= 1;
      if (--exponent == 0) return {RealZero, false};
    }
  }
  return RoundToSixBytes(negative, exponent, working);
}

SixByteReal RealMultiply(SixByteReal a, SixByteReal b, CodeLocation where) noexcept {
  const RealResult result = RealMultiplyExact(a, b);
  if (result.Overflow) FailureStop(IoError::RealOverflow, where);
  return result.Value;
}

SixByteReal RealAdd(SixByteReal a, SixByteReal b, CodeLocation where) noexcept {
  const RealResult result = RealAddExact(a, b);
  if (result.Overflow) FailureStop(IoError::RealOverflow, where);
  return result.Value;
}

SixByteReal RealDivide(SixByteReal a, SixByteReal b) noexcept {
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
  for (int bit = 0; bit < 41; ++bit) {
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
    remainder <<= 1;
  }
  return RoundToSixBytes(x.Negative != y.Negative, exponent, quotient << 7).Value;
}

SixByteReal RealTimesTen(SixByteReal v) noexcept {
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

}  // namespace textio
