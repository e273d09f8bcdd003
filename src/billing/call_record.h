#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The records of a call and of the call table.
namespace billing {

// The last hour, minute and second of a day.
inline constexpr std::uint8_t LastHour = 23;
inline constexpr std::uint8_t LastMinute = 59;
inline constexpr std::uint8_t LastSecond = 59;

// A time of day as typed or read: hours 0-23, minutes and seconds 0-59.
struct ClockTime {
  std::uint8_t Hour = 0;
  std::uint8_t Minute = 0;
  std::uint8_t Second = 0;
};

// A dialled number: at most 10 single-byte characters; a longer text read
// into it keeps its first 10.
struct PhoneNumber {
  static constexpr std::uint8_t Capacity = 10;
  std::uint8_t Length = 0;
  std::array<std::uint8_t, Capacity> Characters{};

  std::string_view Text() const noexcept {
    return {reinterpret_cast<const char*>(Characters.data()), Length};
  }
};

// One logged call.
struct CallRecord {
  ClockTime Start;
  ClockTime Finish;
  PhoneNumber Number;
};
static_assert(sizeof(CallRecord) == 17, "a call record stays 17 plain bytes");

// A call as a record of the log gives it: six clock fields on one line,
// the start's hour, minute and second, then the finish's, each with its
// largest value; the number on the next line.
inline constexpr std::size_t CallFieldCount = 6;
inline constexpr std::array<std::uint8_t, CallFieldCount> CallFieldHighest = {
    LastHour, LastMinute, LastSecond, LastHour, LastMinute, LastSecond};

// The call of a record's fields, in that order, and its number.
template <typename Fields>
constexpr CallRecord CallOf(const Fields& fields, const PhoneNumber& number) noexcept {
  return {{fields[0], fields[1], fields[2]}, {fields[3], fields[4], fields[5]}, number};
}

}  // namespace billing
