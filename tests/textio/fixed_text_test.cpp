/*
 * Follows a six-byte real on its way to decimal text: powers of ten, the twelve digits cut with
 * their help, the rounded text, and that text placed in a field on a stream. Expected values come
 * from the exact 128-bit model or are written out by hand, and seeded random operands check the
 * limits. Several expectations hold the last-digit errors of the real arithmetic, so a more exact
 * conversion would fail here too.
 */
#include "textio/fixed_text.h"

#include <gtest/gtest.h>

#include "support/exact_real.h"
#include "support/memory_device.h"
#include "textio/file_device.h"

namespace {

using exact::Bytes;
using exact::Hex;
using textio::SixByteReal;

// The six-byte value nearest to 69.175, which lies slightly above it.
constexpr SixByteReal MobileRate = Bytes(0x87, 0x9A, 0x99, 0x99, 0x59, 0x0A);

// The sign is the top bit of the last byte, so flipping it leaves exponent and fraction alone.
SixByteReal Negated(SixByteReal v) {
  v.Bytes[5] ^= 0x80;
  return v;
}

// The point belongs after the first digit: "691750000001 e1" stands for 69.1750000001. The sign is
// not part of it.
std::string Digits(SixByteReal v) {
  const textio::Digits d = textio::DecimalDigits(v);
  return std::string(d.Chars.data(), d.Chars.size()) + " e" + std::to_string(d.Exponent);
}

TEST(PowerOfTenTest, TableEntriesAndBuiltPowers) {
  EXPECT_EQ(Hex(textio::PowerTable[1]), "8E 00 00 00 40 1C");
  EXPECT_EQ(Hex(textio::PowerTable[5]), "C3 AC C5 EB 78 2D");
  exact::Wide power = 1;
  // 10^38 is the last power below 2^128. The multiplication after that round wraps, but its result
  // is not used.
  for (int k = 0; k <= 38; ++k, power *= 10) {
    const SixByteReal nearest = exact::Nearest(false, power, 0).Value;
    // The table holds every fourth power, so entry 5 is 10^20 and the last one checked is 10^36.
    if (k % 4 == 0) {
      EXPECT_EQ(Hex(textio::PowerTable[k / 4]), Hex(nearest)) << "10^" << k;
    }
    // Up to here the powers are exact: 10^17 needs only the 40 bits of 5^17 = 762,939,453,125,
    // while 5^18 no longer fits.
    if (k <= 17) {
      EXPECT_EQ(Hex(textio::PowerOfTen(k)), Hex(nearest)) << "10^" << k;
    }
  }
  // The built powers that miss the nearest value by one unit in the last place.
  const auto nearestPower = [](int k) {
    exact::Wide p = 1;
    for (int i = 0; i < k; ++i) p *= 10;
    return exact::Of(exact::Nearest(false, p, 0).Value).Sig;
  };
  // As integers, two significands one unit in the last place apart differ by 1. The misses are
  // pinned in size and direction.
  EXPECT_EQ(exact::Of(textio::PowerOfTen(22)).Sig, nearestPower(22) - 1);
  EXPECT_EQ(exact::Of(textio::PowerOfTen(30)).Sig, nearestPower(30) + 1);
  EXPECT_EQ(exact::Of(textio::PowerOfTen(35)).Sig, nearestPower(35) + 1);
}

TEST(DecimalDigitsTest, CutsTwelveDigits) {
  EXPECT_EQ(Digits(MobileRate), "691750000001 e1");
  // The value is exactly 17639.625, but its digits come out just below. That is why two decimals
  // give 17639.62 further down, not 17639.63.
  EXPECT_EQ(Digits(Bytes(0x8F, 0x00, 0x00, 0x40, 0xCF, 0x09)), "176396249999 e4");  // 17639.625
  EXPECT_EQ(Digits(Bytes(0x87, 0x9A, 0x99, 0x99, 0x59, 0x46)), "991749999999 e1");  // 99.175...
  EXPECT_EQ(Digits(textio::RealZero), "000000000000 e0");
  EXPECT_EQ(Digits(textio::RealFromInteger(-30)), "300000000000 e1");
  EXPECT_EQ(Digits(Bytes(0x01, 0, 0, 0, 0, 0)), "293873587705 e-39");  // 2^-128
}

// Decimals is the count asked for, which may lie outside what is printed: 12 is cut to 11, and -3
// is taken as 0.
struct FixedCase {
  SixByteReal Value;
  int Decimals;
  std::string Text;
};

class FixedTextTest : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedTextTest, WritesTheRoundedDigits) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(textio::FixedText(c.Value, c.Decimals).View(), c.Text)
      << Hex(c.Value) << " with " << c.Decimals << " decimals";
}

INSTANTIATE_TEST_SUITE_P(
    Values, FixedTextTest,
    testing::Values(
        // No decimals: no point, the units rounded.
        FixedCase{Bytes(0x80, 0, 0, 0, 0, 0x00), 0, "1"},  // 0.5
        FixedCase{Bytes(0x81, 0, 0, 0, 0, 0x40), 0, "2"},  // 1.5
        FixedCase{Bytes(0x82, 0, 0, 0, 0, 0x20), 0, "3"},  // 2.5
        FixedCase{textio::RealFromInteger(7), 0, "7"},
        // Two decimals.
        FixedCase{textio::RealZero, 2, "0.00"},
        FixedCase{Bytes(0x7E, 0, 0, 0, 0, 0x00), 2, "0.13"},               // 0.125
        FixedCase{Bytes(0x80, 0, 0, 0, 0, 0x60), 2, "0.88"},               // 0.875
        FixedCase{Bytes(0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23), 2, "0.01"},   // nearest 0.005
        FixedCase{Bytes(0x79, 0x0D, 0xE0, 0x2D, 0x90, 0x20), 2, "0.00"},   // nearest 0.0049
        FixedCase{Bytes(0x77, 0x8D, 0x97, 0x6E, 0x12, 0x83), 2, "-0.00"},  // nearest -0.001
        FixedCase{Bytes(0x84, 0xB8, 0x1E, 0x85, 0xEB, 0x1F), 2, "9.99"},   // nearest 9.995
        FixedCase{Bytes(0xC3, 0xAC, 0xC5, 0xEB, 0x78, 0x2D), 2,
                  "100000000000000000000.00"},  // nearest 10^20
        FixedCase{Bytes(0xAF, 0xBF, 0x1B, 0x0C, 0x91, 0x60), 2,
                  "123456789010000.00"},  // nearest 123456789012345
        FixedCase{MobileRate, 2, "69.18"},
        FixedCase{Bytes(0x87, 0x9A, 0x99, 0x99, 0x59, 0x46), 2, "99.17"},
        FixedCase{Bytes(0x8F, 0x00, 0x00, 0x40, 0xCF, 0x09), 2, "17639.62"},
        FixedCase{textio::RealFromInteger(-30), 2, "-30.00"},
        // Three decimals and the carry through every digit.
        FixedCase{Bytes(0x84, 0x46, 0xB6, 0xF3, 0xFD, 0x1F), 3, "10.000"},  // nearest 9.9995
        FixedCase{MobileRate, 3, "69.175"},
        // At most 11 decimals, and at most 11 significant digits.
        FixedCase{textio::RealFromInteger(1), 12, "1.00000000000"},
        FixedCase{MobileRate, 12, "69.17500000000"},
        FixedCase{textio::RealFromInteger(-1), -3, "-1"}));

TEST(FixedTextPropertyTest, StaysWithin52CharactersAndDigitsStartWell) {
  exact::Operands operands(5);
  for (int i = 0; i < 200000; ++i) {
    // The operands have exponent bytes from 1 to 255 and so are never zero, which would have a
    // leading '0'. Their sizes run from 2^-128, about 2.9e-39, to just under 2^127, about 1.7e38,
    // hence the exponent limits.
    const SixByteReal v = operands.Next();
    const textio::Digits digits = textio::DecimalDigits(v);
    ASSERT_GE(digits.Chars[0], '1') << Hex(v);
    ASSERT_LE(digits.Chars[0], '9') << Hex(v);
    for (char c : digits.Chars) ASSERT_TRUE(c >= '0' && c <= '9') << Hex(v);
    ASSERT_GE(digits.Exponent, -39) << Hex(v);
    ASSERT_LE(digits.Exponent, 38) << Hex(v);
    const int decimals = i % 16;
    const auto text = textio::FixedText(v, decimals);
    ASSERT_LE(text.Length, textio::MaxFixedTextLength) << Hex(v) << " with " << decimals;
  }
  // The longest text: a sign, 39 digits, the point and 11 decimals make 52 characters.
  EXPECT_EQ(textio::FixedText(Negated(Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F)), 11).Length,
            textio::MaxFixedTextLength);
}

TEST(FixedTextPropertyTest, IntegersPrintAsThemselves) {
  std::mt19937 random(9);
  for (int i = 0; i < 20000; ++i) {
    // The random shift of 0 to 30 bits spreads the numbers over all lengths; without it nearly all
    // would have 8 to 10 digits.
    const std::int32_t n = static_cast<std::int32_t>(random()) >> (random() % 31);
    // 11 significant digits cover every 32-bit integer.
    ASSERT_EQ(textio::FixedText(textio::RealFromInteger(n), 2).View(), std::to_string(n) + ".00");
  }
}

struct WriteFixedCase {
  SixByteReal Value;
  std::int16_t Width;
  std::int16_t Decimals;
  std::string Text;
};

// The width only pads on the left: "30.00" gets five blanks in 10 places, while a text wider than
// its field, or one with a negative width, is written whole.
TEST(WriteFixedTest, PlacesTheTextInItsWidth) {
  const WriteFixedCase cases[] = {
      {textio::RealFromInteger(30), 10, 2, "     30.00"},
      {textio::RealFromInteger(-30), 10, 2, "    -30.00"},
      {textio::RealFromInteger(-7), -5, 0, "-7"},
      {textio::RealZero, 3, 2, "0.00"},
  };
  for (const WriteFixedCase& c : cases) {
    ClearPendingError clear;
    MemoryDevice device;
    textio::TextStream stream;
    device.Bind(stream);
    textio::OpenWrite(stream);
    textio::WriteFixed(stream, c.Value, c.Width, c.Decimals);
    // Closing hands on what the stream still buffers, so Output is complete only afterwards.
    textio::CloseStream(stream);
    EXPECT_EQ(device.Output, c.Text);
  }
}

TEST(WriteFixedTest, BehavesAsAWriteItemOnErrors) {
  ClearPendingError clear;
  textio::TextStream closed;
  // The stream is bound but never opened, so the write has to leave error 105.
  textio::BindFile(closed, "x");
  textio::WriteFixed(closed, MobileRate, 3, 2);
  EXPECT_EQ(textio::PendingIoError(), 105);
}

}  // namespace
