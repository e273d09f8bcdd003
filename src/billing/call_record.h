#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The records of a call and of the call table.
namespace billing {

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

}  // namespace billing
