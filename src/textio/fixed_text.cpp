/*
 * Turns a six-byte real into fixed-point text in two stages. DecimalDigits scales the magnitude
 * into [1, 10) and cuts twelve digits with a decimal exponent; FixedText then rounds those digits
 * once, to the decimals asked for, and lays out sign, whole part and fraction. WriteFixed puts
 * that text on a stream behind its padding.
 */
#include "textio/fixed_text.h"

#include <algorithm>

namespace textio {

namespace {

// X0 = floor(((E - 128) * 77 + 5) / 256): the decimal exponent or one more.
int EstimateDecimalExponent(int exponent) noexcept {
  const int estimate = ((exponent - 128) * 77 + 5) >> 8;  // arithmetic shift: floor
  // Only the binary exponents 0 and 1 give -39. PowerOfTen stops at 38, and the step of ten in
  // DecimalDigits makes up the difference.
  return estimate == -39 ? -38 : estimate;
}

}  // namespace

Digits DecimalDigits(SixByteReal v) noexcept {
  Digits digits;
  if (IsZero(v)) {
    digits.Chars.fill('0');
    return digits;
  }
  const SixByteReal magnitude = Magnitude(v);
  const int estimate = EstimateDecimalExponent(ExponentOf(v));
  SixByteReal w = estimate <= 0 ? RealMultiply(magnitude, PowerOfTen(-estimate)).Value
                                : RealDivide(magnitude, PowerOfTen(estimate));
  digits.Exponent = estimate;
  // An estimate one too high leaves w below 1: 8 has E = 132, so estimate 1, and 0.8 goes back to
  // 8 with exponent 0.
  if (ExponentOf(w) < ExponentBias) {
    w = RealTimesTen(w);
    digits.Exponent = estimate - 1;
  }
  // w is now in [1, 10): as fixed point with 44 fraction bits, w * 2^44 is
  // the significand * 2^(E - 124), exact in 48 bits.
  const UnpackedReal unpacked = Unpack(w);
  constexpr int PointBits = 44;
  constexpr std::uint64_t PointMask = (std::uint64_t{1} << PointBits) - 1;
  std::uint64_t fixed = (unpacked.Working >> 8) << (unpacked.Exponent - 124);
  for (char& digit : digits.Chars) {
    digit = static_cast<char>('0' + (fixed >> PointBits));
    fixed = (fixed & PointMask) * 10;
  }
  return digits;
}

FixedTextBuffer FixedText(SixByteReal v, int decimals) noexcept {
  decimals = std::clamp(decimals, 0, MaxDecimals);
  const Digits digits = DecimalDigits(v);
  int exponent = digits.Exponent;

  // The kept digits, rounded on the first digit behind them.
  std::array<char, GeneratedDigits> kept{};
  int keptCount = 0;
  // At 0 the first digit only decides the rounding, so 0.6 with no decimals becomes 1; below 0
  // nothing is kept and zeros are written.
  const int wanted = decimals + exponent + 1;
  if (wanted >= 0) {
    const int count = std::min(wanted, MaxSignificantDigits);
    std::copy_n(digits.Chars.begin(), count, kept.begin());
    keptCount = count;
    // Nines carry leftwards: digits 996 with exponent 0 and one decimal keep 99, which becomes 1
    // with exponent 1, written 10.0.
    if (digits.Chars[static_cast<std::size_t>(count)] >= '5') {
      while (keptCount > 0 && kept[static_cast<std::size_t>(keptCount - 1)] == '9') --keptCount;
      if (keptCount > 0) {
        ++kept[static_cast<std::size_t>(keptCount - 1)];
      } else {
        kept[0] = '1';
        keptCount = 1;
        ++exponent;
      }
    }
  }

  FixedTextBuffer text;
  int next = 0;
  const auto put = [&text](char c) { text.Chars[text.Length++] = c; };
  const auto putDigit = [&] {
    put(next < keptCount ? kept[static_cast<std::size_t>(next++)] : '0');
  };
  if (IsNegative(v)) put('-');
  if (exponent < 0) {
    put('0');
  } else {
    for (int i = 0; i <= exponent; ++i) putDigit();
  }
  if (decimals > 0) {
    put('.');
    // Places between the point and the first kept digit: a 5 with exponent -2 and two decimals
    // needs one zero, giving 0.05.
    const int zeros = exponent < -1 ? std::min(decimals, -exponent - 1) : 0;
    for (int i = 0; i < zeros; ++i) put('0');
    for (int i = zeros; i < decimals; ++i) putDigit();
  }
  return text;
}

void WriteFixed(TextStream& stream, SixByteReal v, std::int16_t width,
                std::int16_t decimals) noexcept {
  if (!BeginWrite(stream)) return;
  const FixedTextBuffer text = FixedText(v, decimals);
  PadToWidth(stream, text.Length, width);
  PutBytes(stream, {reinterpret_cast<const std::uint8_t*>(text.Chars.data()), text.Length});
}

}  // namespace textio
