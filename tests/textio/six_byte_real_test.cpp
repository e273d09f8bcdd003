/*
 * Checks arithmetic on six-byte reals in two ways: against byte patterns worked out by hand, and
 * against an exact model fed with generated operands. Results are mostly compared as Hex strings,
 * so a mismatch shows its bytes and a difference in the last significand bit counts. The product
 * and sum tests compare the overflow flag before the value. The last test carries one sum in
 * packed and unpacked form and needs both to agree after each step.
 */
#include "textio/six_byte_real.h"

#include <gtest/gtest.h>

#include "support/exact_real.h"

namespace {

using exact::Bytes;
using exact::Hex;
using textio::SixByteReal;

// Byte 0 is the exponent with a bias of 129, bytes 1 to 5 hold the significand from its low byte
// up, and the top bit of byte 5 is the sign. The leading 1 is not stored, so 1.0 is exponent 0x81
// with all other bits zero.
constexpr SixByteReal One = Bytes(0x81, 0, 0, 0, 0, 0);
constexpr SixByteReal Largest = Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F);
constexpr SixByteReal Smallest = Bytes(0x01, 0, 0, 0, 0, 0);

TEST(RealFromIntegerTest, KnownPatterns) {
  // 10000 is 1.220703125 * 2^13: the exponent is 129 + 13 = 0x8E, and the fraction times 128 is
  // 28.25, which gives 0x1C in byte 5 and 0x40 in byte 4.
  const std::pair<std::int32_t, SixByteReal> cases[] = {
      {0, textio::RealZero},
      {1, One},
      {-1, Bytes(0x81, 0, 0, 0, 0, 0x80)},
      {30, Bytes(0x85, 0, 0, 0, 0, 0x70)},
      {10000, Bytes(0x8E, 0, 0, 0, 0x40, 0x1C)},
      {INT32_MIN, Bytes(0xA0, 0, 0, 0, 0, 0x80)},
      {INT32_MAX, Bytes(0x9F, 0x00, 0xFE, 0xFF, 0xFF, 0x7F)},
  };
  for (const auto& [n, bytes] : cases) {
    EXPECT_EQ(Hex(textio::RealFromInteger(n)), Hex(bytes)) << n;
  }
}

TEST(RealFromIntegerTest, IsExactForEveryClassOfInteger) {
  std::vector<std::int64_t> values = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
  // Powers of two and their neighbours put the leading bit at each position from 0 to 30. For k =
  // 0 the last push is -(1 - 1) = 0, which the zero branch below takes.
  for (int k = 0; k < 31; ++k) {
    values.push_back(std::int64_t{1} << k);
    values.push_back(-(std::int64_t{1} << k));
    values.push_back((std::int64_t{1} << k) + 1);
    values.push_back(-((std::int64_t{1} << k) - 1));
  }
  std::mt19937 random(7);
  for (int i = 0; i < 10000; ++i) values.push_back(static_cast<std::int32_t>(random()));
  for (const std::int64_t n : values) {
    const auto real = textio::RealFromInteger(static_cast<std::int32_t>(n));
    const exact::Value v = exact::Of(real);
    if (n == 0) {
      EXPECT_EQ(real, textio::RealZero);
      continue;
    }
    ASSERT_EQ(v.Negative, n < 0) << n;
    // |n| = Sig * 2^(E - 168), so Sig * 2^(E - 129) over 2^39 must give it back.
    const int shift = v.Exponent - 168;
    // -shift serves as a shift count below, so it must not be negative. For 30 the exponent is 133
    // and shift is -35; Sig = 1.875 * 2^39 moved right by 35 gives 30, and the remainder check
    // proves that no set bit is dropped on the way.
    ASSERT_LE(shift, 0) << n;
    ASSERT_EQ(v.Sig % (std::uint64_t{1} << -shift), 0u) << n;
    ASSERT_EQ(v.Sig >> -shift, static_cast<std::uint64_t>(n < 0 ? -n : n)) << n;
  }
}

TEST(RealMultiplyTest, KnownProducts) {
  constexpr SixByteReal MobileRate = Bytes(0x87, 0x9A, 0x99, 0x99, 0x59, 0x0A);
  EXPECT_EQ(Hex(textio::RealMultiply(textio::RealFromInteger(3), MobileRate).Value),
            "88 67 66 66 86 4F");
  EXPECT_EQ(textio::RealMultiply(textio::RealZero, MobileRate).Value, textio::RealZero);
  EXPECT_EQ(Hex(textio::RealMultiply(textio::RealFromInteger(-2), MobileRate).Value),
            "88 9A 99 99 59 8A");
  // A tie goes away from zero: (1 + 2^-39) * 1.5 = 1.5 + 1.5 * 2^-39.
  const SixByteReal onePlusUlp = Bytes(0x81, 1, 0, 0, 0, 0);
  const SixByteReal oneAndHalf = Bytes(0x81, 0, 0, 0, 0, 0x40);
  EXPECT_EQ(Hex(textio::RealMultiply(onePlusUlp, oneAndHalf).Value), "81 02 00 00 00 40");
}

TEST(RealMultiplyTest, UnderflowIsZeroAndOverflowIsFlagged) {
  EXPECT_EQ(textio::RealMultiply(Smallest, Smallest).Value, textio::RealZero);
  EXPECT_FALSE(textio::RealMultiply(Smallest, Smallest).Overflow);
  EXPECT_TRUE(textio::RealMultiply(Largest, Largest).Overflow);
}

TEST(RealAddTest, ZeroOperandsAndTies) {
  const SixByteReal odd = Bytes(0x81, 0x55, 0, 0, 0, 0x80);
  // Adding zero gives the other operand, every byte of it.
  const SixByteReal oddZero = Bytes(0, 1, 2, 3, 4, 5);
  EXPECT_EQ(textio::RealAdd(odd, oddZero).Value, odd);
  EXPECT_EQ(textio::RealAdd(oddZero, odd).Value, odd);
  // Two zeros: the first operand, bytes and all (so the order shows in the
  // bytes, though not in the value).
  const SixByteReal otherZero = Bytes(0, 9, 9, 9, 9, 9);
  EXPECT_EQ(textio::RealAdd(oddZero, otherZero).Value, oddZero);
  EXPECT_EQ(textio::RealAdd(otherZero, oddZero).Value, otherZero);
  // 1 + 2^-40 lies midway between 1 and 1 + 2^-39: away from zero.
  const SixByteReal halfUlp = Bytes(0x81 - 40, 0, 0, 0, 0, 0);
  EXPECT_EQ(Hex(textio::RealAdd(One, halfUlp).Value), "81 01 00 00 00 00");
  EXPECT_EQ(Hex(textio::RealAdd(halfUlp, One).Value), "81 01 00 00 00 00");
  // 41 binary places apart the smaller operand cannot change the larger.
  const SixByteReal quarterUlp = Bytes(0x81 - 41, 0, 0, 0, 0, 0);
  EXPECT_EQ(textio::RealAdd(One, quarterUlp).Value, One);
  EXPECT_EQ(Hex(textio::RealAdd(One, One).Value), "82 00 00 00 00 00");
}

TEST(RealAddTest, DifferentSigns) {
  const SixByteReal minusOne = Bytes(0x81, 0, 0, 0, 0, 0x80);
  EXPECT_EQ(textio::RealAdd(One, minusOne).Value, textio::RealZero);
  // 30 and 31 share exponent 0x85 but their difference needs 0x81, so the result has to move left
  // four places again. The sign is that of the larger magnitude, here the second operand.
  EXPECT_EQ(Hex(textio::RealAdd(textio::RealFromInteger(30), textio::RealFromInteger(-31)).Value),
            Hex(minusOne));
  EXPECT_EQ(Hex(textio::RealAdd(textio::RealFromInteger(-5), textio::RealFromInteger(7)).Value),
            Hex(textio::RealFromInteger(2)));
  EXPECT_TRUE(textio::RealAdd(Largest, Largest).Overflow);
}

TEST(RealDivideTest, KnownQuotients) {
  EXPECT_EQ(textio::RealDivide(textio::RealFromInteger(60), textio::RealFromInteger(-2)),
            textio::RealFromInteger(-30));
  EXPECT_EQ(textio::RealDivide(textio::RealZero, One), textio::RealZero);
  // 1/3 = 0.0101...b: 40 significand bits and the next one is 1, so it rounds up.
  EXPECT_EQ(Hex(textio::RealDivide(One, textio::RealFromInteger(3))), "7F AB AA AA AA 2A");
}

TEST(RealTimesTenTest, IsTheRoundedProductByTen) {
  exact::Operands operands(11);
  const SixByteReal ten = textio::RealFromInteger(10);
  for (int i = 0; i < 100000; ++i) {
    // Ten times a number raises its exponent by 3 or 4, so an upper limit of 250 keeps the result
    // at 254 or below; RealTimesTen has no flag to report an overflow with.
    SixByteReal v = operands.Next(1, 250);
    v.Bytes[5] &= 0x7F;
    ASSERT_EQ(Hex(textio::RealTimesTen(v)), Hex(exact::Product(v, ten).Value)) << Hex(v);
  }
}

// Property tests against the exact model, over every exponent and both signs.
TEST(SixByteRealPropertyTest, ProductIsExactlyRounded) {
  exact::Operands operands(1);
  for (int i = 0; i < 300000; ++i) {
    const SixByteReal a = operands.Next(), b = operands.Next();
    const textio::RealResult got = textio::RealMultiply(a, b);
    const exact::Rounded want = exact::Product(a, b);
    ASSERT_EQ(got.Overflow, want.Overflow) << Hex(a) << " * " << Hex(b);
    // After an overflow only the flag is compared; the bytes of the value are left open.
    if (!want.Overflow) {
      ASSERT_EQ(Hex(got.Value), Hex(want.Value)) << Hex(a) << " * " << Hex(b);
    }
  }
}

TEST(SixByteRealPropertyTest, QuotientIsExactlyRounded) {
  exact::Operands operands(2);
  for (int i = 0; i < 300000; ++i) {
    // Exponents kept so that the quotient stays in range, as in the conversion.
    const SixByteReal a = operands.Next(70, 190), b = operands.Next(70, 190);
    ASSERT_EQ(Hex(textio::RealDivide(a, b)), Hex(exact::Quotient(a, b).Value))
        << Hex(a) << " / " << Hex(b);
  }
}

TEST(SixByteRealPropertyTest, SumOfEqualSignsIsExactlyRounded) {
  exact::Operands operands(3);
  std::uniform_int_distribution<int> gap(0, 45);
  for (int i = 0; i < 300000; ++i) {
    SixByteReal a = operands.Next(), b = operands.Next();
    b.Bytes[5] = static_cast<std::uint8_t>((b.Bytes[5] & 0x7F) | (a.Bytes[5] & 0x80));
    if (i % 2 == 0) {  // mostly operands close enough to overlap
      // The difference is an int and can go below zero without wrapping; the clamp then keeps b
      // from becoming a zero. Exponent 20 less a gap of 30 gives 1.
      b.Bytes[0] = static_cast<std::uint8_t>(std::clamp(a.Bytes[0] - gap(operands.Random), 1, 255));
    }
    const textio::RealResult got = textio::RealAdd(a, b);
    const exact::Rounded want = exact::Sum(a, b);
    ASSERT_EQ(got.Overflow, want.Overflow) << Hex(a) << " + " << Hex(b);
    if (!want.Overflow) {
      ASSERT_EQ(Hex(got.Value), Hex(want.Value)) << Hex(a) << " + " << Hex(b);
    }
  }
}

TEST(SixByteRealPropertyTest, SumIsTheSameWhicheverOperandComesFirst) {
  exact::Operands operands(4);
  for (int i = 0; i < 100000; ++i) {
    const SixByteReal a = operands.Next(), b = operands.Next();
    ASSERT_EQ(Hex(textio::RealAdd(a, b).Value), Hex(textio::RealAdd(b, a).Value))
        << Hex(a) << " + " << Hex(b);
  }
}

// A running sum kept unpacked gives, step by step, the bytes and the
// overflow of adding each packed term to the packed sum.
TEST(SixByteRealPropertyTest, UnpackedRunningSumIsThePackedOne) {
  exact::Operands operands(41);
  for (int sequence = 0; sequence < 2000; ++sequence) {
    SixByteReal packed = textio::RealZero;
    textio::UnpackedReal unpacked;
    // Terms of either sign around one size, so that sums carry, cancel
    // and overflow.
    const int exponent = 1 + static_cast<int>(operands.Random() % 250);
    for (int step = 0; step < 200; ++step) {
      SixByteReal term = operands.Next(std::max(1, exponent - 45), std::min(255, exponent + 5));
      if (operands.Random() % 8 == 0) term = textio::RealZero;
      const textio::RealResult expected = textio::RealAdd(term, packed);
      const textio::UnpackedResult sum = textio::AddUnpacked(textio::Unpack(term), unpacked);
      ASSERT_EQ(sum.Overflow, expected.Overflow) << Hex(term) << " + " << Hex(packed);
      // An overflow leaves no sum to carry on, so the sequence ends once both sides have reported
      // it.
      if (expected.Overflow) break;
      ASSERT_EQ(Hex(textio::Pack(sum.Value)), Hex(expected.Value))
          << Hex(term) << " + " << Hex(packed);
      packed = expected.Value;
      // The unpacked sum is carried on as it is, not rebuilt from the packed bytes, so a bit kept
      // beyond the packed precision would build up and show in a later step.
      unpacked = sum.Value;
    }
  }
}

}  // namespace
