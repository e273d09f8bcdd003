#pragma once

#include <cstdint>

#include "billing/call_figures.h"
#include "billing/call_record.h"
#include "textio/text_stream.h"

// What the flow keeps through one run of the program: the typed call, the
// figures of the log and its two files. The text layer, the console and
// the stop keep their own state.
namespace flow {

struct RunState {
  // The call typed in the single-call check.
  billing::CallRecord SingleCall;

  // Every record of the log is folded into the figures as it is read.
  billing::CallFigures Figures;

  textio::TextStream LogFile;
  textio::TextStream MinutesFile;
};

// The state of this run.
RunState& TheRunState() noexcept;

}  // namespace flow
