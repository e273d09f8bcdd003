#include "flow/run_program.h"

#include "console/console.h"
#include "flow/call_log.h"
#include "flow/check_sites.h"
#include "flow/run_state.h"
#include "flow/single_call.h"
#include "flow/summary.h"
#include "textio/program_stop.h"
#include "textio/text_layer.h"
#include "textio/text_stream.h"

namespace flow {

RunState& TheRunState() noexcept {
  static RunState state;
  return state;
}

void RunProgram() noexcept {
  textio::StartTextLayer();
  // Output that never reached standard output must not pass for shown;
  // standard output itself may be what failed, so its line goes to
  // standard error.
  textio::SetOutputLossCheck(console::LostOutputError, LocationOf(CheckSite::LostOutput));
  console::StartConsole();
  console::ClearScreen();
  CheckSingleCall();
  ProcessCallLog();
  PrintSummary();

  // Every earlier read ended its line, so this waits for one more line.
  textio::SkipLine(textio::StandardInput);
  Check(CheckSite::FinalWait);
  textio::StopProgram(0);
}

}  // namespace flow
