#include "console/console_output.h"

#include "platform/files.h"

namespace console {

namespace {

std::uint16_t FirstError = 0;
bool Gone = false;  // the reader of a pipe went away

}  // namespace

// After a failure nothing more is sent: what reached standard output stays
// a prefix of what the run wrote, with no gap.
void SendOutput(std::span<const char> bytes) noexcept {
  if (FirstError != 0 || Gone) return;
  const platform::WriteOutcome outcome = platform::WriteAll(platform::StandardOutputHandle, bytes);
  if (outcome.ReaderGone) {
    Gone = true;
  } else if (outcome.Error != 0) {
    FirstError = outcome.Error;
  }
}

std::uint16_t FirstOutputError() noexcept { return FirstError; }

}  // namespace console
