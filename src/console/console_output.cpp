#include "console/console_output.h"

#include "platform/files.h"

namespace console {

namespace {

std::uint16_t FirstError = 0;
// The reader of a pipe went away, or the stop gave up on a terminal or
// pipe that took nothing: no failure of the output, whose reader does not
// see it.
bool Gone = false;

}  // namespace

// After a failure nothing more is sent: what reached standard output stays
// a prefix of what the run wrote, with no gap.
void SendOutput(std::span<const char> bytes) noexcept {
  if (FirstError != 0 || Gone) return;
  const platform::WriteOutcome outcome = platform::WriteAll(platform::StandardOutputHandle, bytes);
  if (outcome.ReaderGone || outcome.GaveUp) {
    Gone = true;
  } else if (outcome.Error != 0) {
    FirstError = outcome.Error;
  }
}

void NoteLostOutput(std::uint16_t error) noexcept {
  if (FirstError == 0) FirstError = error;
}

std::uint16_t FirstOutputError() noexcept { return FirstError; }

}  // namespace console
