#include "console/console_output.h"

#include "platform/files.h"

namespace console {

namespace {

std::uint16_t FirstError = 0;

}  // namespace

void SendOutput(std::span<const char> bytes) noexcept {
  const platform::WriteOutcome outcome = platform::WriteAll(platform::StandardOutputHandle, bytes);
  if (outcome.Error != 0 && !outcome.ReaderGone && FirstError == 0) FirstError = outcome.Error;
}

std::uint16_t FirstOutputError() noexcept { return FirstError; }

}  // namespace console
