#include "billing/call_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "billing/call_rules.h"
#include "support/exact_real.h"
#include "support/phone_number.h"
#include "textio/fixed_text.h"

namespace {

using billing::CallRecord;
using billing::ClockTime;

CallRecord Call(ClockTime start, std::uint16_t minutes, const std::string& number) {
  CallRecord call;
  call.Start = start;
  const std::uint32_t end = billing::SecondsOfDay(start) + minutes * 60u;
  call.Finish = {static_cast<std::uint8_t>(end / 3600 % 24),
                 static_cast<std::uint8_t>(end / 60 % 60), static_cast<std::uint8_t>(end % 60)};
  call.Number = Number(number);
  return call;
}

constexpr ClockTime Peak{10, 0, 0};
constexpr ClockTime OffPeak{20, 0, 0};
const std::string Mobile = "3912345678";
const std::string Landline = "0612345678";

std::vector<CallRecord> Repeat(const CallRecord& call, int times) {
  return std::vector<CallRecord>(static_cast<std::size_t>(times), call);
}

// The figures of the calls, added in their order.
billing::CallFigures FiguresOf(const std::vector<CallRecord>& calls) {
  billing::CallFigures figures;
  for (const CallRecord& call : calls) figures.Add(call);
  return figures;
}

struct ChargeCase {
  std::string Name;
  std::vector<CallRecord> Calls;
  std::string Bytes;
  std::string Printed;
};

TEST(PeakChargeTest, TableOfPeakCharges) {
  const ChargeCase cases[] = {
      {"none", {}, "00 00 00 00 00 00", "0.00"},
      {"landline 1", {Call(Peak, 1, Landline)}, "85 00 00 00 00 70", "30.00"},
      {"landline 2", {Call(Peak, 2, Landline)}, "86 00 00 00 00 70", "60.00"},
      {"mobile 1", {Call(Peak, 1, Mobile)}, "87 9A 99 99 59 0A", "69.18"},
      {"mobile 2", {Call(Peak, 2, Mobile)}, "88 9A 99 99 59 0A", "138.35"},
      {"mobile 3", {Call(Peak, 3, Mobile)}, "88 67 66 66 86 4F", "207.53"},
      {"mobile 4", {Call(Peak, 4, Mobile)}, "89 9A 99 99 59 0A", "276.70"},
      {"mobile 5", {Call(Peak, 5, Mobile)}, "89 01 00 00 F0 2C", "345.88"},
      {"mobile 6", {Call(Peak, 6, Mobile)}, "89 67 66 66 86 4F", "415.05"},
      {"landline 2, mobile 3",
       {Call(Peak, 2, Landline), Call(Peak, 3, Mobile)},
       "89 34 33 33 C3 05",
       "267.53"},
      {"mobile 3, landline 2",
       {Call(Peak, 3, Mobile), Call(Peak, 2, Landline)},
       "89 34 33 33 C3 05",
       "267.53"},
      {"landline 1, mobile 1",
       {Call(Peak, 1, Landline), Call(Peak, 1, Mobile)},
       "87 9A 99 99 59 46",
       "99.17"},
      {"mobile 255", {Call(Peak, 255, Mobile)}, "8F 00 00 40 CF 09", "17639.62"},
      {"200 mobile of 1", Repeat(Call(Peak, 1, Mobile), 200), "8E E6 FF FF 2B 58", "13835.00"},
      {"200 mobile of 255", Repeat(Call(Peak, 255, Mobile), 200), "96 00 00 D4 53 57",
       "3527925.00"},
      {"mobile 0", {Call(Peak, 1, Landline), Call(Peak, 0, Mobile)}, "85 00 00 00 00 70", "30.00"},
      {"off-peak only",
       {Call(OffPeak, 5, Mobile), Call({6, 59, 59}, 30, Landline)},
       "00 00 00 00 00 00",
       "0.00"},
  };
  for (const ChargeCase& c : cases) {
    const billing::PeakChargeResult charge = FiguresOf(c.Calls).Charge();
    EXPECT_EQ(charge.Overflow, billing::ChargeOverflow::None) << c.Name;
    EXPECT_EQ(exact::Hex(charge.Total), c.Bytes) << c.Name;
    EXPECT_EQ(textio::FixedText(charge.Total, 2).View(), c.Printed) << c.Name;
  }
}

TEST(PeakChargeTest, LongCallsBillTheirTrueMinutes) {
  // A call of 300 minutes is charged for 300, not for 300 mod 256.
  const auto charge = FiguresOf({Call(Peak, 300, Landline)}).Charge();
  EXPECT_EQ(textio::FixedText(charge.Total, 2).View(), "9000.00");
}

TEST(CountPeakCallsTest, JudgesTheStartOnly) {
  const std::vector<CallRecord> calls = {
      Call({18, 0, 0}, 30, Mobile),     // peak, however long
      Call({18, 0, 1}, 1, Mobile),      // not peak
      Call({6, 59, 59}, 60, Landline),  // runs into peak time, still not peak
      Call({7, 0, 0}, 1, Landline),
  };
  EXPECT_EQ(FiguresOf(calls).PeakCalls(), 2u);
  EXPECT_EQ(FiguresOf({}).PeakCalls(), 0u);
}

TEST(SumMinutesByKindTest, SumsEveryCallByItsKind) {
  const std::vector<CallRecord> calls = {
      Call(Peak, 3, Mobile),
      Call(OffPeak, 4, "4100000000"),
      Call(Peak, 5, Landline),
      Call(OffPeak, 7, ""),
  };
  const billing::MinutesByKind sums = FiguresOf(calls).Minutes();
  EXPECT_EQ(sums.Mobile, 7u);
  EXPECT_EQ(sums.Landline, 12u);
  EXPECT_EQ(FiguresOf({}).Minutes().Mobile, 0u);
}

TEST(SumMinutesByKindTest, SumsAbove32767StayPositive) {
  const auto calls = Repeat(Call(OffPeak, 1200, Mobile), 30);
  EXPECT_EQ(FiguresOf(calls).Minutes().Mobile, 36000u);
}

}  // namespace

namespace {

// The charge as its six-byte operations make it, one call after another.
textio::SixByteReal ChargeByOperations(const std::vector<CallRecord>& calls) {
  textio::SixByteReal total = textio::RealZero;
  for (const CallRecord& call : calls) {
    if (!billing::IsPeakTime(call.Start)) continue;
    const std::uint16_t minutes = billing::BilledMinutes(call.Start, call.Finish);
    const textio::SixByteReal term =
        billing::IsMobileNumber(call.Number)
            ? textio::RealMultiply(textio::RealFromInteger(minutes), billing::MobileRate).Value
            : textio::RealFromInteger(minutes * billing::LandlineRate);
    total = textio::RealAdd(term, total).Value;
  }
  return total;
}

}  // namespace

// Random calls of every length and kind, long enough runs for the total to
// pass many powers of two and for many lists of waiting terms: the charge is
// bit for bit the one of the operations, asked for on the way and at the end.
TEST(PeakChargeTest, EqualsTheOperationsCallByCall) {
  std::mt19937 random(20261224);
  for (const int count : {1, 7, 255, 256, 257, 3000, 20000}) {
    std::vector<CallRecord> calls;
    billing::CallFigures figures;
    for (int i = 0; i < count; ++i) {
      const auto minutes =
          static_cast<std::uint16_t>(random() % 4 == 0 ? random() % 1441 : random() % 30);
      const ClockTime start{static_cast<std::uint8_t>(random() % 24),
                            static_cast<std::uint8_t>(random() % 60),
                            static_cast<std::uint8_t>(random() % 60)};
      calls.push_back(Call(start, minutes, random() % 2 == 0 ? Mobile : Landline));
      figures.Add(calls.back());
      if (i == count / 2) {
        EXPECT_EQ(exact::Hex(figures.Charge().Total), exact::Hex(ChargeByOperations(calls)))
            << count << " calls, halfway";
      }
    }
    const billing::PeakChargeResult charge = figures.Charge();
    EXPECT_EQ(charge.Overflow, billing::ChargeOverflow::None);
    EXPECT_EQ(exact::Hex(charge.Total), exact::Hex(ChargeByOperations(calls))) << count << " calls";
  }
}

// Long peak calls, so that the total soon passes 2^26 and then eight more
// powers of two, most lists of waiting terms added at once and some of
// them passing a power of two on the way: bit for bit the operations.
TEST(PeakChargeTest, LargeTotalsEqualTheOperationsCallByCall) {
  std::mt19937 random(20270103);
  std::vector<CallRecord> calls;
  billing::CallFigures figures;
  for (int i = 1; i <= 200000; ++i) {
    const auto minutes =
        static_cast<std::uint16_t>(random() % 4 != 0 ? 1000 + random() % 441 : random() % 1441);
    calls.push_back(Call(Peak, minutes, random() % 2 == 0 ? Mobile : Landline));
    figures.Add(calls.back());
    if (i % 40000 == 0) {
      ASSERT_EQ(exact::Hex(figures.Charge().Total), exact::Hex(ChargeByOperations(calls)))
          << i << " calls";
    }
  }
  EXPECT_GT(figures.Charge().Total.Bytes[0], 128 + 33) << "the total passes 2^33";
}

namespace {

// A call as a record read whole: its fields' bytes (start hour, minute and
// second, finish hour, minute and second, and two that do not count), and
// its number, with the bytes that follow it in the record.
textio::RecordRead ReadWhole(const std::uint8_t (&times)[8], const billing::PhoneNumber& number) {
  textio::RecordRead read;
  std::memcpy(read.Fields.data(), times, sizeof times);
  read.Text.fill('#');
  std::copy(number.Characters.begin(), number.Characters.end(), read.Text.begin());
  read.TextLength = number.Length;
  return read;
}

}  // namespace

// Calls read whole, eight at a time, against the same calls added one by
// one: every call's minutes and every figure, for counts that leave a part
// of eight or pass the lanes' batch, numbers of every kind and length, and
// eights with a time that no day has (which go one by one).
TEST(AddCallsTest, EqualsAddingOneByOne) {
  std::mt19937 random(20261224);
  const std::string numbers[] = {
      "3912345678", "4112345678", "7112345678", "39",         "41x", "3",   "",
      "0612345678", "4012345678", "9312345678", "1412345678", "7",   "  39"};
  // Times at the edges of peak time and of the day, taken often.
  const ClockTime edges[] = {{7, 0, 0},    {6, 59, 59}, {18, 0, 0},  {18, 0, 1},
                             {17, 59, 59}, {0, 0, 0},   {23, 59, 59}};
  const auto anyTime = [&] {
    if (random() % 4 == 0) return edges[random() % std::size(edges)];
    return ClockTime{static_cast<std::uint8_t>(random() % 24),
                     static_cast<std::uint8_t>(random() % 60),
                     static_cast<std::uint8_t>(random() % 60)};
  };
  // Values a time of the day never has: just past each part, and any byte.
  const std::uint8_t pastTheDay[] = {24, 60, 61, 99, 255};
  billing::CallFigures columns;
  billing::CallFigures single;
  for (int batch = 0; batch < 500; ++batch) {
    std::vector<textio::RecordRead> calls(random() % (batch % 50 == 0 ? 600 : 65));
    const bool outOfDay = batch % 5 == 0;
    std::vector<CallRecord> records;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      CallRecord call;
      call.Start = anyTime();
      // A finish in the same minute as the start, often: before it, the call
      // runs a whole day.
      call.Finish = random() % 4 == 0 ? ClockTime{call.Start.Hour, call.Start.Minute,
                                                  static_cast<std::uint8_t>(random() % 60)}
                                      : anyTime();
      std::uint8_t times[8] = {call.Start.Hour,
                               call.Start.Minute,
                               call.Start.Second,
                               call.Finish.Hour,
                               call.Finish.Minute,
                               call.Finish.Second,
                               static_cast<std::uint8_t>(random()),
                               static_cast<std::uint8_t>(random())};
      if (outOfDay && random() % 8 == 0) {
        const auto part = static_cast<std::size_t>(random() % 6);
        times[part] = random() % 2 == 0 ? pastTheDay[random() % std::size(pastTheDay)]
                                        : static_cast<std::uint8_t>(random());
        call.Start = {times[0], times[1], times[2]};
        call.Finish = {times[3], times[4], times[5]};
      }
      call.Number = Number(numbers[random() % std::size(numbers)]);
      // A shorter number in the place of a longer one keeps its characters.
      if (random() % 8 == 0 && call.Number.Length > 0) --call.Number.Length;
      calls[i] = ReadWhole(times, call.Number);
      records.push_back(call);
    }
    std::vector<std::uint16_t> minutes(calls.size());
    columns.AddCalls(calls, minutes.data());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      ASSERT_EQ(minutes[i], single.Add(records[i])) << "batch " << batch << ", call " << i;
    }
  }
  EXPECT_EQ(columns.Calls(), single.Calls());
  EXPECT_EQ(columns.PeakCalls(), single.PeakCalls());
  EXPECT_EQ(columns.Minutes().Mobile, single.Minutes().Mobile);
  EXPECT_EQ(columns.Minutes().Landline, single.Minutes().Landline);
  EXPECT_EQ(exact::Hex(columns.Charge().Total), exact::Hex(single.Charge().Total));
}

// Every call at peak time: the list of waiting terms fills exactly at the
// end of an eight, and the calls after it in the same columns must find it
// emptied, whatever the list held before.
TEST(AddCallsTest, AListFilledByAnEightIsEmptiedForTheCallsAfterIt) {
  const CallRecord call = Call(Peak, 2, Mobile);
  const std::uint8_t times[8] = {call.Start.Hour,  call.Start.Minute,  call.Start.Second,
                                 call.Finish.Hour, call.Finish.Minute, call.Finish.Second};
  for (int before = 0; before < 256; ++before) {
    billing::CallFigures columns;
    billing::CallFigures single;
    for (int i = 0; i < before; ++i) {
      columns.Add(call);
      single.Add(call);
    }
    std::array<textio::RecordRead, 9> calls;
    for (textio::RecordRead& read : calls) {
      read = ReadWhole(times, call.Number);
      single.Add(call);
    }
    std::array<std::uint16_t, calls.size()> minutes{};
    columns.AddCalls(calls, minutes.data());
    // Nine more, one by one, after the columns.
    for (int i = 0; i < 9; ++i) {
      columns.Add(call);
      single.Add(call);
    }
    ASSERT_EQ(exact::Hex(columns.Charge().Total), exact::Hex(single.Charge().Total))
        << before << " waiting before";
    ASSERT_EQ(columns.PeakCalls(), single.PeakCalls());
  }
}
