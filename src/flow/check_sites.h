#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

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

struct SiteLocation {
  CheckSite Site;
  textio::CodeLocation Location;
};

// One row a site, in the order of the enumerators (checked below), so that
// a site's location is found by its number.
inline constexpr SiteLocation SiteLocations[] = {
    {CheckSite::NumberPrompt, {0x0001, 0x0010}},
    {CheckSite::NumberRead, {0x0001, 0x0024}},
    {CheckSite::NumberKindLabel, {0x0001, 0x0031}},
    {CheckSite::NumberKind, {0x0001, 0x0046}},
    {CheckSite::StartHeading, {0x0001, 0x0058}},
    {CheckSite::StartHourPrompt, {0x0001, 0x0063}},
    {CheckSite::StartHourRead, {0x0001, 0x0075}},
    {CheckSite::StartMinutePrompt, {0x0001, 0x0082}},
    {CheckSite::StartMinuteRead, {0x0001, 0x0094}},
    {CheckSite::StartSecondPrompt, {0x0001, 0x00A1}},
    {CheckSite::StartSecondRead, {0x0001, 0x00B3}},
    {CheckSite::FinishHeading, {0x0001, 0x00C5}},
    {CheckSite::FinishHourPrompt, {0x0001, 0x00D0}},
    {CheckSite::FinishHourRead, {0x0001, 0x00E2}},
    {CheckSite::FinishMinutePrompt, {0x0001, 0x00EF}},
    {CheckSite::FinishMinuteRead, {0x0001, 0x0101}},
    {CheckSite::FinishSecondPrompt, {0x0001, 0x010E}},
    {CheckSite::FinishSecondRead, {0x0001, 0x0120}},
    {CheckSite::MinutesLine, {0x0001, 0x0139}},
    {CheckSite::FinalWait, {0x0001, 0x0150}},
    {CheckSite::LostOutput, {0x0001, 0x0162}},
    {CheckSite::LogOpen, {0x0002, 0x0012}},
    {CheckSite::MinutesOpen, {0x0002, 0x0027}},
    {CheckSite::LogAtEnd, {0x0002, 0x0038}},
    {CheckSite::LogStartHour, {0x0002, 0x004A}},
    {CheckSite::LogStartMinute, {0x0002, 0x005C}},
    {CheckSite::LogStartSecond, {0x0002, 0x006E}},
    {CheckSite::LogFinishHour, {0x0002, 0x0080}},
    {CheckSite::LogFinishMinute, {0x0002, 0x0092}},
    {CheckSite::LogFinishSecond, {0x0002, 0x00A4}},
    {CheckSite::LogNumber, {0x0002, 0x00B9}},
    {CheckSite::MinutesValue, {0x0002, 0x00CE}},
    {CheckSite::MinutesBlank, {0x0002, 0x00E0}},
    {CheckSite::MinutesNumber, {0x0002, 0x00F2}},
    {CheckSite::LogClose, {0x0002, 0x0107}},
    {CheckSite::MinutesClose, {0x0002, 0x0119}},
    {CheckSite::PeakCallsLine, {0x0003, 0x0015}},
    {CheckSite::OffPeakCallsLine, {0x0003, 0x002E}},
    {CheckSite::MobileMinutesLine, {0x0003, 0x0047}},
    {CheckSite::LandlineMinutesLine, {0x0003, 0x0060}},
    {CheckSite::ChargeMultiply, {0x0003, 0x0072}},
    {CheckSite::ChargeAdd, {0x0003, 0x0079}},
    {CheckSite::ChargeLine, {0x0003, 0x0089}},
};

// Every site has its row, in its place, and no two rows share a location.
constexpr bool EverySiteHasItsOwnLocation() noexcept {
  constexpr std::size_t count = static_cast<std::size_t>(CheckSite::Count);
  if (std::size(SiteLocations) != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (static_cast<std::size_t>(SiteLocations[i].Site) != i) return false;
    if (SiteLocations[i].Location == textio::CodeLocation{}) return false;
    for (std::size_t j = i + 1; j < count; ++j) {
      if (SiteLocations[i].Location == SiteLocations[j].Location) return false;
    }
  }
  return true;
}
static_assert(EverySiteHasItsOwnLocation(),
              "a check site out of its place or without its own location");

constexpr textio::CodeLocation LocationOf(CheckSite site) noexcept {
  return SiteLocations[static_cast<std::size_t>(site)].Location;
}

inline void Check(CheckSite site) noexcept { textio::CheckIo(LocationOf(site)); }

}  // namespace flow
