/*
 * Pins down the billing rules for single calls: seconds of the day, billed minutes, the peak
 * window and the mobile prefixes. The time rules are checked against tables of worked values,
 * chosen at the edges where a minute, the peak window or the day ends. The mobile rule is checked
 * twice: against MobileByConversion, a second formulation built on ParseInteger, over all prefixes
 * of up to two bytes, and against a table of readable numbers. The last test shortens a number in
 * place, so the rule must respect its length as well as its characters.
 */
#include "billing/call_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "support/parse_integer.h"
#include "support/phone_number.h"
#include "textio/integer_syntax.h"

namespace {

using billing::ClockTime;

TEST(SecondsOfDayTest, CountsWithoutWrapping) {
  EXPECT_EQ(billing::SecondsOfDay({0, 0, 0}), 0u);
  EXPECT_EQ(billing::SecondsOfDay({7, 0, 0}), 25200u);
  EXPECT_EQ(billing::SecondsOfDay({18, 0, 0}), 64800u);
  // 18 * 3600 + 12 * 60 + 16 = 65536, the first count that no longer fits in 16 bits; a 16-bit
  // result would give 0 here.
  EXPECT_EQ(billing::SecondsOfDay({18, 12, 16}), 65536u);
  EXPECT_EQ(billing::SecondsOfDay({23, 59, 59}), 86399u);
}

// The times carry no date: a Finish earlier than Start belongs to the next day, while equal times
// mean a call of no length, not of a whole day.
struct MinutesCase {
  ClockTime Start;
  ClockTime Finish;
  std::uint16_t Minutes;
};

class BilledMinutesTest : public testing::TestWithParam<MinutesCase> {};

TEST_P(BilledMinutesTest, BillsEveryStartedMinute) {
  const MinutesCase& c = GetParam();
  EXPECT_EQ(billing::BilledMinutes(c.Start, c.Finish), c.Minutes)
      << int(c.Start.Hour) << ':' << int(c.Start.Minute) << ':' << int(c.Start.Second) << " - "
      << int(c.Finish.Hour) << ':' << int(c.Finish.Minute) << ':' << int(c.Finish.Second);
}

// From 23:59:30 to 0:00:30 the seconds run from 86370 to 30 + 86400, so 60 seconds bill 1 minute.
// From 12:00:00 to 11:59:59 is 86399 seconds, rounded up to 1440 minutes.
INSTANTIATE_TEST_SUITE_P(Calls, BilledMinutesTest,
                         testing::Values(MinutesCase{{10, 0, 0}, {10, 0, 0}, 0},
                                         MinutesCase{{10, 0, 0}, {10, 0, 1}, 1},
                                         MinutesCase{{10, 0, 0}, {10, 1, 0}, 1},
                                         MinutesCase{{10, 0, 0}, {10, 1, 1}, 2},
                                         MinutesCase{{18, 10, 0}, {18, 15, 0}, 5},
                                         MinutesCase{{10, 0, 0}, {15, 0, 0}, 300},
                                         MinutesCase{{23, 59, 30}, {0, 0, 30}, 1},  // past midnight
                                         MinutesCase{{12, 0, 0}, {11, 59, 59}, 1440},
                                         MinutesCase{{0, 0, 0}, {23, 59, 59}, 1440},
                                         MinutesCase{{6, 59, 59}, {7, 0, 0}, 1}));

TEST(IsPeakTimeTest, FromSevenToEighteenBothIncluded) {
  const std::pair<ClockTime, bool> cases[] = {
      {{6, 59, 59}, false}, {{7, 0, 0}, true},     {{12, 30, 0}, true},   {{18, 0, 0}, true},
      {{18, 0, 1}, false},  {{18, 12, 16}, false}, {{23, 59, 59}, false}, {{0, 0, 0}, false},
  };
  for (const auto& [time, peak] : cases) {
    EXPECT_EQ(billing::IsPeakTime(time), peak)
        << int(time.Hour) << ':' << int(time.Minute) << ':' << int(time.Second);
  }
}

// The rule as the program has always applied it: the low byte of what the
// integer conversion leaves for the first two characters.
bool MobileByConversion(const billing::PhoneNumber& number) {
  // On a text shorter than two characters substr gives what there is, so an empty number is
  // converted as an empty text.
  const std::string_view prefix = number.Text().substr(0, 2);
  const auto value = static_cast<std::uint8_t>(ParseInteger(prefix).Value);
  return value == 39 || value == 41 || value == 71;
}

TEST(IsMobileNumberTest, AgreesWithTheConversionForEveryPrefix) {
  std::string text;
  for (int length = 0; length <= 2; ++length) {
    // One pass for the empty prefix, 256 for one byte and 65536 for two.
    for (int bytes = 0; bytes < (1 << (8 * length)); ++bytes) {
      text.assign(static_cast<std::size_t>(length), '\0');
      // The lowest byte comes first: 0x3933 gives '3' (0x33), then '9' (0x39), the prefix "39".
      for (int i = 0; i < length; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>(bytes >> (8 * i));
      // With a prefix under two bytes, the digits added behind it move into the judged places: "3"
      // becomes "312345678", judged by "31".
      const billing::PhoneNumber number = Number(text + "12345678");
      const billing::PhoneNumber shortNumber = Number(text);
      // ASSERT ends the test at the first mismatch, which keeps a broken rule from reporting
      // thousands of prefixes.
      ASSERT_EQ(billing::IsMobileNumber(shortNumber), MobileByConversion(shortNumber))
          << "bytes " << bytes << " of " << length;
      ASSERT_EQ(billing::IsMobileNumber(number), MobileByConversion(number)) << "bytes " << bytes;
    }
  }
}

TEST(IsMobileNumberTest, JudgesTheFirstTwoCharacters) {
  const std::pair<std::string, bool> cases[] = {
      {"3912345678", true},
      {"4112345678", true},
      {"7112345678", true},
      {"39", true},
      {"39x", true},
      {"4012345678", false},
      {"7012345678", false},
      {"0612345678", false},
      {" 391234567", false},
      {"3", false},
      {"", false},
      {"$27", false},
      {"+3912345678", false},
      {"391234567890123", true},
  };
  for (const auto& [text, mobile] : cases) {
    EXPECT_EQ(billing::IsMobileNumber(Number(text)), mobile) << '"' << text << '"';
  }
}

// A number is read into the place of the one before, whose characters stay
// behind its new length: they are no part of it.
TEST(IsMobileNumberTest, AShorterNumberInPlaceOfAMobileOneIsJudgedByItsOwnCharacters) {
  for (const std::string before : {"3912345678", "41", "7199"}) {
    billing::PhoneNumber number = Number(before);
    // Only Length changes: "41" still has its '1' in memory behind the '4', so a rule that read
    // two characters regardless of Length would answer true.
    number.Length = 1;
    EXPECT_FALSE(billing::IsMobileNumber(number)) << '"' << before << "\" cut to one character";
    number.Length = 0;
    EXPECT_FALSE(billing::IsMobileNumber(number)) << '"' << before << "\" cut to none";
  }
}

}  // namespace
