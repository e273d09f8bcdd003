#pragma once

#include <cstdint>

#include "billing/call_record.h"
#include "textio/text_stream.h"

// Everything that lives through one run of the program, owned in one place.
namespace flow {

struct RunState {
  // Typed in the single-call check, then reused for every logged call.
  billing::PhoneNumber Number;
  billing::ClockTime StartTime;
  billing::ClockTime EndTime;
  billing::CallRecord WorkRecord;

  billing::CallList Calls;
  std::uint64_t CallIndex = 0;  // the position of the record being read, from 1
  std::uint64_t CallCount() const noexcept { return Calls.size(); }

  textio::TextStream LogFile;
  textio::TextStream MinutesFile;

  std::uint64_t PeakCalls = 0;
  std::uint64_t MobileMinutes = 0;
  std::uint64_t LandlineMinutes = 0;
};

// The state of this run.
RunState& TheRunState() noexcept;

}  // namespace flow
