#pragma once

#include <cstdint>

#include "billing/call_record.h"

// The rules that turn one call into billing facts.
namespace billing {

inline constexpr std::uint32_t SecondsPerDay = (LastHour + 1) * 3600u;
inline constexpr std::uint16_t MinutesPerDay = SecondsPerDay / 60;
static_assert(LastMinute == 59 && LastSecond == 59, "an hour of 60 minutes of 60 seconds");
inline constexpr std::uint32_t PeakStart = 7 * 3600;  // 7:00:00
inline constexpr std::uint32_t PeakEnd = 18 * 3600;   // 18:00:00, still peak time

// The mobile prefixes: a number is mobile when it begins with one of them.
inline constexpr std::uint8_t MobilePrefixes[] = {39, 41, 71};

constexpr std::uint32_t SecondsOfDay(ClockTime time) noexcept {
  return time.Hour * 3600u + time.Minute * 60u + time.Second;
}

// The second of the day at a count of seconds from midnight: the count
// itself for every time of the day, as the times of calls are.
constexpr std::uint32_t WithinDay(std::uint32_t seconds) noexcept {
  if (seconds >= SecondsPerDay) [[unlikely]]
    return seconds % SecondsPerDay;
  return seconds;
}

// Every started minute of the call is billed. A finish before the start is a
// call that ran past midnight.
constexpr std::uint16_t BilledMinutes(ClockTime start, ClockTime finish) noexcept {
  const std::uint32_t from = WithinDay(SecondsOfDay(start));
  const std::uint32_t to = WithinDay(SecondsOfDay(finish));
  // Both lie within one day, so one day added is the whole wrap.
  const std::uint32_t seconds = to >= from ? to - from : to + SecondsPerDay - from;
  return static_cast<std::uint16_t>((seconds + 59) / 60);
}

// No call bills more than a whole day.
inline constexpr std::uint16_t MostBilledMinutes = MinutesPerDay;
static_assert(BilledMinutes({0, 0, 1}, {0, 0, 0}) == MostBilledMinutes);

// Peak time is judged by the start of the call, both ends included.
constexpr bool IsPeakTime(ClockTime start) noexcept {
  const std::uint32_t seconds = SecondsOfDay(start);
  return seconds >= PeakStart && seconds <= PeakEnd;
}

// The two digits of a prefix, the first in the low byte.
constexpr std::uint16_t DigitsOf(std::uint8_t prefix) noexcept {
  return static_cast<std::uint16_t>((unsigned{'0'} + prefix / 10) | (unsigned{'0'} + prefix % 10)
                                                                        << 8);
}

// The rule: the low byte of the value that the program's integer
// conversion leaves for the first two characters is a mobile prefix. Of
// all two-character texts only two plain digits can leave 39, 41 or 71 (a
// sign, a blank or "$" leave at most one digit, a negative value leaves 247
// and above, an invalid text 0), so the two characters are compared with
// the prefixes' digits; every test is of data, with no branch.
constexpr bool IsMobileNumber(const PhoneNumber& number) noexcept {
  const unsigned first = number.Characters[0] | unsigned{number.Characters[1]} << 8;
  bool prefix = false;
  for (const std::uint8_t mobile : MobilePrefixes) prefix |= first == DigitsOf(mobile);
  return (number.Length >= 2) & prefix;
}

static_assert(BilledMinutes({10, 0, 0}, {15, 0, 0}) == 300);
static_assert(BilledMinutes({23, 59, 30}, {0, 0, 30}) == 1);
static_assert(BilledMinutes({24, 0, 0}, {0, 1, 0}) == 1 && WithinDay(255 * 3600) == 54000);
static_assert(!IsPeakTime({18, 0, 1}) && IsPeakTime({18, 0, 0}));
static_assert(IsMobileNumber({2, {'3', '9'}}) && !IsMobileNumber({1, {'3', '9'}}) &&
              !IsMobileNumber({10, {'0', '6', '3', '0'}}));

}  // namespace billing
