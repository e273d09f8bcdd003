#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "textio/program_stop.h"

// Every place where the program checks for a failed statement, and the
// location that the failure line names for it. Each site has its own pair,
// fixed here, so a failure line tells exactly which statement failed.
namespace flow {

enum class CheckSite : std::uint8_t {
  // The single-call check.
  NumberPrompt,
  NumberRead,
  NumberKindLabel,
  NumberKind,
  StartHeading,
  StartHourPrompt,
  StartHourRead,
  StartMinutePrompt,
  StartMinuteRead,
  StartSecondPrompt,
  StartSecondRead,
  FinishHeading,
  FinishHourPrompt,
  FinishHourRead,
  FinishMinutePrompt,
  FinishMinuteRead,
  FinishSecondPrompt,
  FinishSecondRead,
  MinutesLine,
  FinalWait,
  LostOutput,
  // The call log and the minutes file.
  LogOpen,
  MinutesOpen,
  LogAtEnd,
  LogStartHour,
  LogStartMinute,
  LogStartSecond,
  LogFinishHour,
  LogFinishMinute,
  LogFinishSecond,
  LogNumber,
  CallTableFull,
  MinutesValue,
  MinutesBlank,
  MinutesNumber,
  LogClose,
  MinutesClose,
  // The summary.
  PeakCallsLine,
  OffPeakCallsLine,
  MobileMinutesLine,
  LandlineMinutesLine,
  ChargeMultiply,
  ChargeAdd,
  ChargeLine,
  Count
};

inline constexpr std::array<textio::CodeLocation, static_cast<std::size_t>(CheckSite::Count)>
    CheckSiteLocations = {{
        {0x0001, 0x0010}, {0x0001, 0x0024}, {0x0001, 0x0031}, {0x0001, 0x0046}, {0x0001, 0x0058},
        {0x0001, 0x0063}, {0x0001, 0x0075}, {0x0001, 0x0082}, {0x0001, 0x0094}, {0x0001, 0x00A1},
        {0x0001, 0x00B3}, {0x0001, 0x00C5}, {0x0001, 0x00D0}, {0x0001, 0x00E2}, {0x0001, 0x00EF},
        {0x0001, 0x0101}, {0x0001, 0x010E}, {0x0001, 0x0120}, {0x0001, 0x0139}, {0x0001, 0x0150},
        {0x0001, 0x0162}, {0x0002, 0x0012}, {0x0002, 0x0027}, {0x0002, 0x0038}, {0x0002, 0x004A},
        {0x0002, 0x005C}, {0x0002, 0x006E}, {0x0002, 0x0080}, {0x0002, 0x0092}, {0x0002, 0x00A4},
        {0x0002, 0x00B9}, {0x0002, 0x00C4}, {0x0002, 0x00CE}, {0x0002, 0x00E0}, {0x0002, 0x00F2},
        {0x0002, 0x0107}, {0x0002, 0x0119}, {0x0003, 0x0015}, {0x0003, 0x002E}, {0x0003, 0x0047},
        {0x0003, 0x0060}, {0x0003, 0x0072}, {0x0003, 0x0079}, {0x0003, 0x0089},
    }};

constexpr textio::CodeLocation LocationOf(CheckSite site) noexcept {
  return CheckSiteLocations[static_cast<std::size_t>(site)];
}

constexpr bool AllLocationsDistinct() noexcept {
  for (std::size_t i = 0; i < CheckSiteLocations.size(); ++i) {
    if (CheckSiteLocations[i] == textio::CodeLocation{}) return false;
    for (std::size_t j = i + 1; j < CheckSiteLocations.size(); ++j) {
      if (CheckSiteLocations[i] == CheckSiteLocations[j]) return false;
    }
  }
  return true;
}
static_assert(AllLocationsDistinct(), "two check sites share a location");

inline void Check(CheckSite site) noexcept { textio::CheckIo(LocationOf(site)); }

}  // namespace flow
