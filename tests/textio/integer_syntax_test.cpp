/*
 * Runs a table of texts through ParseInteger, comparing value and error position, then calls
 * ScanInteger directly on raw bytes. ParseInteger skips leading blanks and counts positions from 1
 * over the whole text, while the scan's StopIndex counts from 0 within the bytes it was given.
 */
#include "textio/integer_syntax.h"

#include <gtest/gtest.h>

#include <string>

#include "support/parse_integer.h"

namespace {

// ErrorPosition 0 means the whole text converted; otherwise Value is 0.
struct ParseCase {
  std::string Text;
  std::int32_t Value;
  std::uint16_t ErrorPosition;
};

class ParseIntegerTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseIntegerTest, GivesValueAndErrorPosition) {
  const ParseCase& c = GetParam();
  const ParsedInteger parsed = ParseInteger(c.Text);
  EXPECT_EQ(parsed.Value, c.Value) << "text \"" << c.Text << '"';
  EXPECT_EQ(parsed.ErrorPosition, c.ErrorPosition) << "text \"" << c.Text << '"';
}

// An overflow stops at the digit that leaves the range: the tenth of 2147483648, one later behind
// a minus. Leading zeros do not count towards it. In " $" one blank is skipped and the scan stops
// at index 1, behind the dollar sign, which gives 1 + 1 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ParseIntegerTest,
    testing::Values(
        // Decimal, signs, leading zeros and blanks.
        ParseCase{"0", 0, 0}, ParseCase{"42", 42, 0}, ParseCase{"+7", 7, 0}, ParseCase{"-7", -7, 0},
        ParseCase{"007", 7, 0}, ParseCase{" 3", 3, 0}, ParseCase{"   -12", -12, 0},
        // The signed 32-bit range.
        ParseCase{"2147483647", 2147483647, 0}, ParseCase{"-2147483648", INT32_MIN, 0},
        ParseCase{"2147483648", 0, 10}, ParseCase{"-2147483649", 0, 11},
        ParseCase{"00000000000002147483647", 2147483647, 0}, ParseCase{"99999999999", 0, 10},
        // Hexadecimal.
        ParseCase{"$1A", 26, 0}, ParseCase{"$ff", 255, 0}, ParseCase{"$FFFFFFFF", -1, 0},
        ParseCase{"-$FFFFFFFF", 1, 0}, ParseCase{"$80000000", INT32_MIN, 0},
        ParseCase{"-$10", -16, 0}, ParseCase{"$000000001", 1, 0}, ParseCase{"$100000000", 0, 10},
        ParseCase{"$1G", 0, 3},
        // Invalid forms and where the conversion stopped.
        ParseCase{"", 0, 1}, ParseCase{"   ", 0, 4}, ParseCase{"+", 0, 2}, ParseCase{"-", 0, 2},
        ParseCase{"$", 0, 2}, ParseCase{"-$", 0, 3}, ParseCase{"12abc", 0, 3},
        ParseCase{"3 ", 0, 2}, ParseCase{"+-1", 0, 2}, ParseCase{"1.5", 0, 2},
        ParseCase{"\t3", 0, 1}, ParseCase{" $", 0, 3}));

// The digit behind the x shows that the scan does not resume; ParseInteger would report this index
// 2 as position 3.
TEST(ScanIntegerTest, StopsAtTheFirstByteOutsideTheSyntax) {
  const std::uint8_t field[] = {'1', '2', 'x', '4'};
  const textio::IntegerScan scan = textio::ScanInteger(field);
  EXPECT_FALSE(scan.Valid);
  EXPECT_EQ(scan.StopIndex, 2u);
}

}  // namespace
