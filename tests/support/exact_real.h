#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "support/wide.h"
#include "textio/six_byte_real.h"

// A deliberately plain model of six-byte reals for checking the real code:
// values as (sign, significand, power of two) with exact 128-bit integers,
// and one rounding rule, nearest with ties away from zero.
namespace exact {

struct Value {
  bool Negative = false;
  int Exponent = 0;       // biased; 0 for zero
  std::uint64_t Sig = 0;  // 40 bits, leading one included
};

inline Value Of(textio::SixByteReal r) {
  Value v;
  v.Exponent = r.Bytes[0];
  if (v.Exponent == 0) return v;
  v.Negative = (r.Bytes[5] & 0x80) != 0;
  std::uint64_t fraction = r.Bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) fraction = fraction << 8 | r.Bytes[i];
  v.Sig = fraction | std::uint64_t{1} << 39;
  return v;
}

struct Rounded {
  textio::SixByteReal Value;
  bool Overflow = false;
};

inline int BitLength(Wide n) {
  int length = 0;
  while (n != 0) {
    n >>= 1;
    ++length;
  }
  return length;
}

// The six-byte value nearest to n * 2^scale.
inline Rounded Nearest(bool negative, Wide n, int scale) {
  if (n == 0) return {};
  const int shift = BitLength(n) - 40;
  Wide sig = 0;
  if (shift > 0) {
    sig = n >> shift;
    const Wide rest = n & ((Wide{1} << shift) - 1);
    if (rest >= (Wide{1} << (shift - 1))) ++sig;
  } else {
    sig = n << -shift;
  }
  int exponent = scale + shift + 168;
  if (sig == Wide{1} << 40) {
    sig >>= 1;
    ++exponent;
  }
  if (exponent <= 0) return {};
  if (exponent > 255) return {{}, true};
  textio::SixByteReal r;
  r.Bytes[0] = static_cast<std::uint8_t>(exponent);
  const std::uint64_t fraction = static_cast<std::uint64_t>(sig) & ((std::uint64_t{1} << 39) - 1);
  for (int i = 1; i <= 5; ++i) r.Bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
  if (negative) r.Bytes[5] |= 0x80;
  return {r, false};
}

inline Rounded Product(textio::SixByteReal a, textio::SixByteReal b) {
  const Value x = Of(a), y = Of(b);
  if (x.Exponent == 0 || y.Exponent == 0) return {};
  return Nearest(x.Negative != y.Negative, Wide{x.Sig} * y.Sig, x.Exponent + y.Exponent - 336);
}

inline Rounded Quotient(textio::SixByteReal a, textio::SixByteReal b) {
  const Value x = Of(a), y = Of(b);
  if (x.Exponent == 0) return {};
  return Nearest(x.Negative != y.Negative, (Wide{x.Sig} << 64) / y.Sig,
                 x.Exponent - y.Exponent - 64);
}

// Only for operands of equal sign.
inline Rounded Sum(textio::SixByteReal a, textio::SixByteReal b) {
  Value x = Of(a), y = Of(b);
  if (y.Exponent == 0) return {a, false};
  if (x.Exponent == 0) return {b, false};
  if (x.Exponent < y.Exponent) std::swap(x, y);
  const int d = x.Exponent - y.Exponent;
  if (d > 80) return {x.Exponent == Of(a).Exponent ? a : b, false};
  return Nearest(x.Negative, (Wide{x.Sig} << d) + y.Sig, y.Exponent - 168);
}

// Pseudo-random operands: any exponent, any fraction, either sign.
struct Operands {
  std::mt19937_64 Random;
  explicit Operands(std::uint64_t seed) : Random(seed) {}
  textio::SixByteReal Next(int lowestExponent = 1, int highestExponent = 255) {
    textio::SixByteReal r;
    const std::uint64_t bits = Random();
    for (int i = 1; i <= 5; ++i) r.Bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    // Some operands sit on the edges of the fraction: all zeros or all ones.
    switch (bits & 7) {
      case 0: r.Bytes = {0, 0, 0, 0, 0, static_cast<std::uint8_t>(r.Bytes[5] & 0x80)}; break;
      case 1:
        r.Bytes = {0, 0xFF, 0xFF, 0xFF, 0xFF, static_cast<std::uint8_t>(r.Bytes[5] | 0x7F)};
        break;
      default: break;
    }
    std::uniform_int_distribution<int> exponent(lowestExponent, highestExponent);
    r.Bytes[0] = static_cast<std::uint8_t>(exponent(Random));
    return r;
  }
};

// A value written as its six bytes in memory order, exponent first.
constexpr textio::SixByteReal Bytes(std::uint8_t e, std::uint8_t f0, std::uint8_t f1,
                                    std::uint8_t f2, std::uint8_t f3, std::uint8_t f4) {
  return {{e, f0, f1, f2, f3, f4}};
}

inline std::string Hex(textio::SixByteReal r) {
  std::string text;
  char byte[4];
  for (std::uint8_t b : r.Bytes) {
    std::snprintf(byte, sizeof byte, "%02X ", b);
    text += byte;
  }
  text.pop_back();
  return text;
}

}  // namespace exact
