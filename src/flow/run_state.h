#pragma once

#include <cstdint>

#include "billing/call_record.h"
#include "billing/call_statistics.h"
#include "textio/text_stream.h"

// Everything that lives through one run of the program, owned in one place.
namespace flow {

struct RunState {
  // Typed in the single-call check, then reused for every logged call.
  billing::PhoneNumber Number;
  billing::ClockTime StartTime;
  billing::ClockTime EndTime;
  billing::CallRecord WorkRecord;

  // Every record of the log is folded into the figures as it is read.
  billing::CallFigures Figures;

  textio::TextStream LogFile;
  textio::TextStream MinutesFile;
};

// The state of this run.
RunState& TheRunState() noexcept;

}  // namespace flow
