#include "textio/program_stop.h"

#include <cstring>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "textio/io_error.h"
#include "textio/text_stream.h"

namespace textio {

namespace {

constexpr std::size_t MaxStopActions = 8;

std::array<StopAction, MaxStopActions> StopActions{};
std::size_t StopActionCount = 0;

bool Stopping = false;
ProcessExit EndProcess = platform::EndProcess;
BreakDisplay ShowBreak = nullptr;
CodeLocation StopSite;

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
  Stopping = false;
  EndProcess(exitCode);
  platform::EndProcess(exitCode);
}

void RunStopActions() noexcept {
  while (StopActionCount > 0) StopActions[--StopActionCount]();
  platform::PutBackSignals();
}

// The failure line goes to the handle given; when that fails, to standard
// error.
void WriteFailureLine(const Outcome& outcome, platform::Handle lineHandle) noexcept {
  const auto line = FormatFailureLine(outcome.Error, outcome.Where);
  const platform::WriteOutcome written = platform::WriteAll(lineHandle, line);
  if (written.Error != IoError::None && lineHandle != platform::StandardErrorHandle) {
    platform::WriteAll(platform::StandardErrorHandle, line);
  }
}

[[noreturn]] void Stop(Outcome outcome, platform::Handle lineHandle) noexcept {
  if (Stopping) {
    RunStopActions();
    Exit(outcome.ExitCode);
  }
  Stopping = true;
  platform::HoldBackBreak();
  platform::BoundWrites();
  // What was handed on before the stop reaches the files first; a hand-on
  // that fails then is the failure the run met first.
  if (const HandOnFailure behind = WriteOutBehind(); behind.Error != IoError::None) {
    const CodeLocation current = outcome.Why == Ending::Failure ? outcome.Where : StopSite;
    outcome.FailWith(behind.Error, behind.Labelled ? behind.Site : current);
  }
  if (outcome.Why == Ending::Break && ShowBreak != nullptr) ShowBreak();
  // The stop hands on what the streams hold; a failure of its own shows in
  // the pending error, or as the first failed hand-on.
  PendingIoError = IoError::None;
  for (TextStream* stream : {&StandardInput, &StandardOutput}) {
    if (stream->Mode == StreamMode::Reading || stream->Mode == StreamMode::Writing) {
      CloseStream(*stream);
    }
  }
  HandOnAllWriters();
  if (outcome.Why != Ending::Failure) {
    const HandOnFailure behind = WriteOutBehind();
    if (behind.Error != IoError::None) {
      outcome.FailWith(behind.Error, behind.Labelled ? behind.Site : StopSite);
    } else if (PendingIoError != IoError::None) {
      outcome.FailWith(PendingIoError, StopSite);
    }
  }
  RunStopActions();
  if (outcome.Why == Ending::Failure) WriteFailureLine(outcome, lineHandle);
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
  if (Stopping || !platform::BreakPending()) return;
  const int signal = platform::EndingSignal();
  if (signal == 0) StopOnBreak();
  Outcome outcome;
  outcome.Why = Ending::Signal;
  outcome.ExitCode = static_cast<std::uint8_t>(128 + signal);
  outcome.Signal = signal;
  Stop(outcome, platform::StandardOutputHandle);
}

void SetBreakDisplay(BreakDisplay display) noexcept { ShowBreak = display; }

void SetStopSite(CodeLocation where) noexcept { StopSite = where; }

void SetProcessExit(ProcessExit exit) noexcept {
  EndProcess = exit != nullptr ? exit : platform::EndProcess;
}

void AddStopAction(StopAction action) noexcept {
  if (StopActionCount < MaxStopActions) StopActions[StopActionCount++] = action;
}

std::array<char, FailureLineLength> FormatFailureLine(std::uint16_t error,
                                                      CodeLocation where) noexcept {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::array<char, FailureLineLength> line{};
  constexpr char Prefix[] = "Runtime error ";
  std::memcpy(line.data(), Prefix, sizeof Prefix - 1);
  char* p = line.data() + sizeof Prefix - 1;
  const unsigned code = error % 1000;
  *p++ = static_cast<char>('0' + code / 100);
  *p++ = static_cast<char>('0' + code / 10 % 10);
  *p++ = static_cast<char>('0' + code % 10);
  std::memcpy(p, " at ", 4);
  p += 4;
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = Hex[(where.Segment >> shift) & 0xF];
  *p++ = ':';
  for (int shift = 12; shift >= 0; shift -= 4) *p++ = Hex[(where.Offset >> shift) & 0xF];
  *p++ = '.';
  *p++ = static_cast<char>(CarriageReturn);
  *p++ = static_cast<char>(LineFeed);
  return line;
}

}  // namespace textio
