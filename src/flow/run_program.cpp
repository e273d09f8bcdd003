#include "flow/run_program.h"

#include "console/console.h"
#include "flow/check_sites.h"
#include "flow/run_state.h"
#include "textio/program_stop.h"
#include "textio/text_stream.h"

namespace flow {

RunState& Run() noexcept {
  static RunState state;
  return state;
}

void RunProgram() noexcept {
  textio::StartTextLayer();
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
