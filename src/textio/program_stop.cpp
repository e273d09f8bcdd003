#include "textio/program_stop.h"

#include <cstring>

#include "platform/files.h"
#include "platform/io_error.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "textio/digits.h"
#include "textio/text_stream.h"

namespace textio {

namespace {

constexpr std::size_t MaxStopActions = 8;

// Everything the stop keeps for the run, set by the start-up.
struct StopState {
  std::array<StopAction, MaxStopActions> Actions{};
  std::size_t ActionCount = 0;
  bool Stopping = false;
  ProcessExit ProcessEnd = platform::EndProcess;  // a harness's own, or the platform's
  BreakDisplay ShowBreak = nullptr;
  OutputLossCheck LostOutput = nullptr;
  CodeLocation LostOutputSite;
};
StopState TheStop;

// Why the run ends.
enum class Ending : std::uint8_t { Normal, Failure, Break, Signal };

struct Outcome {
  Ending Why = Ending::Normal;
  std::uint8_t ExitCode = 0;
  std::uint16_t Error = 0;
  CodeLocation Where;
  int Signal = 0;

  void FailWith(std::uint16_t error, CodeLocation where) noexcept {
    Why = Ending::Failure;
    ExitCode = static_cast<std::uint8_t>(error);
    Error = error;
    Where = where;
  }
};

[[noreturn]] void Exit(std::uint8_t exitCode) noexcept {
  TheStop.Stopping = false;
  TheStop.ProcessEnd(exitCode);
  platform::EndProcess(exitCode);
}

void RunStopActions() noexcept {
  while (TheStop.ActionCount > 0) TheStop.Actions[--TheStop.ActionCount]();
  platform::PutBackSignals();
}

// The failure line goes to the handle given; when that fails, to standard
// error.
void WriteFailureLine(const Outcome& outcome, platform::Handle lineHandle) noexcept {
  const auto line = FormatFailureLine(outcome.Error, outcome.Where);
  platform::TellFailure({line.data(), line.size()});
  const platform::WriteOutcome written = platform::WriteAll(lineHandle, line);
  if (written.Error != platform::IoError::None && lineHandle != platform::StandardErrorHandle) {
    platform::WriteAll(platform::StandardErrorHandle, line);
  }
}

// Output that standard output lost is a failure of its own, reported on
// standard error: true when there was such a loss.
bool FailOnLostOutput(Outcome& outcome, platform::Handle& lineHandle) noexcept {
  const std::uint16_t lost = TheStop.LostOutput != nullptr ? TheStop.LostOutput() : 0;
  if (lost == platform::IoError::None) return false;
  outcome.FailWith(lost, TheStop.LostOutputSite);
  lineHandle = platform::StandardErrorHandle;
  return true;
}

[[noreturn]] void Stop(Outcome outcome, platform::Handle lineHandle) noexcept {
  if (TheStop.Stopping) {
    RunStopActions();
    Exit(outcome.ExitCode);
  }
  TheStop.Stopping = true;
  platform::HoldBackBreak();
  platform::BoundWrites();
  // What was handed on before the stop reaches the files first. Output lost
  // before the stop was lost before whatever stops the run, and before any
  // hand-on that fails now: every hand-on before a write to standard output
  // was written out ahead of it. Otherwise a hand-on that fails now is the
  // failure the run met first.
  const HandOnFailure behind = WriteOutHeldOutput();
  if (!FailOnLostOutput(outcome, lineHandle) && behind.Error != platform::IoError::None) {
    outcome.FailWith(behind.Error, behind.Site);
  }
  if (outcome.Why == Ending::Break && TheStop.ShowBreak != nullptr) TheStop.ShowBreak();
  // The stop hands on what the streams hold; a failure of its own shows in
  // the pending error, or as the first failed hand-on.
  StoreIoError(platform::IoError::None);
  for (TextStream* stream : {&StandardInput, &StandardOutput}) {
    if (stream->Mode == StreamMode::Reading || stream->Mode == StreamMode::Writing) {
      CloseStream(*stream);
    }
  }
  const HandOnFailure closed = HandOnAllWriters();
  if (outcome.Why != Ending::Failure) {
    // A hand-on that failed out of sight came before the close that met it.
    const HandOnFailure behind = WriteOutHeldOutput();
    if (behind.Error != platform::IoError::None) {
      outcome.FailWith(behind.Error, behind.Site);
    } else if (closed.Error != platform::IoError::None) {
      outcome.FailWith(closed.Error, closed.Site);
    }
  }
  RunStopActions();
  // The stop's own output (the break shown, what the console still held,
  // the terminal given back) that standard output lost.
  if (outcome.Why != Ending::Failure) FailOnLostOutput(outcome, lineHandle);
  if (outcome.Why == Ending::Failure) {
    WriteFailureLine(outcome, lineHandle);
    platform::KeepFailureInView(lineHandle);
  }
  if (outcome.Why == Ending::Signal) platform::EndBySignal(outcome.Signal);
  Exit(outcome.ExitCode);
}

}  // namespace

void StopProgram(std::uint8_t exitCode) noexcept {
  Outcome outcome;
  outcome.ExitCode = exitCode;
  Stop(outcome, platform::StandardOutputHandle);
}

void FailureStop(std::uint16_t error, CodeLocation where, platform::Handle lineHandle) noexcept {
  Outcome outcome;
  outcome.FailWith(error, where);
  Stop(outcome, lineHandle);
}

void StopOnBreak() noexcept {
  Outcome outcome;
  outcome.Why = Ending::Break;
  outcome.ExitCode = BreakExitCode;
  Stop(outcome, platform::StandardOutputHandle);
}

void ActOnBreak() noexcept {
  if (TheStop.Stopping || !platform::BreakPending()) return;
  const int signal = platform::EndingSignal();
  if (signal == 0) StopOnBreak();
  Outcome outcome;
  outcome.Why = Ending::Signal;
  outcome.ExitCode = static_cast<std::uint8_t>(128 + signal);
  outcome.Signal = signal;
  Stop(outcome, platform::StandardOutputHandle);
}

void SetBreakDisplay(BreakDisplay display) noexcept { TheStop.ShowBreak = display; }

void SetOutputLossCheck(OutputLossCheck check, CodeLocation where) noexcept {
  TheStop.LostOutput = check;
  TheStop.LostOutputSite = where;
}

void SetProcessExit(ProcessExit exit) noexcept {
  TheStop.ProcessEnd = exit != nullptr ? exit : platform::EndProcess;
}

void AddStopAction(StopAction action) noexcept {
  if (TheStop.ActionCount < MaxStopActions) TheStop.Actions[TheStop.ActionCount++] = action;
}

std::array<char, FailureLineLength> FormatFailureLine(std::uint16_t error,
                                                      CodeLocation where) noexcept {
  std::array<char, FailureLineLength> line{};
  constexpr char Prefix[] = "Runtime error ";
  std::memcpy(line.data(), Prefix, sizeof Prefix - 1);
  char* p = line.data() + sizeof Prefix - 1;
  p = FormatDigits(error, 10, 3, p);
  std::memcpy(p, " at ", 4);
  p = FormatDigits(where.Segment, 16, 4, p + 4);
  *p++ = ':';
  p = FormatDigits(where.Offset, 16, 4, p);
  *p++ = '.';
  *p++ = static_cast<char>(CarriageReturn);
  *p++ = static_cast<char>(LineFeed);
  return line;
}

}  // namespace textio
