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

void StopOnBreak() noexcept {
  platform::ClearBreak();
  StopProgram(BreakExitCode);
}
BreakAction OnBreak = StopOnBreak;

[[noreturn]] void Exit(std::uint8_t exitCode) noexcept {
  Stopping = false;
  EndProcess(exitCode);
  platform::EndProcess(exitCode);
}

void RunStopActions() noexcept {
  while (StopActionCount > 0) StopActions[--StopActionCount]();
  platform::PutBackSignals();
}

[[noreturn]] void Stop(std::uint8_t exitCode, bool failed, std::uint16_t error, CodeLocation where,
                       platform::Handle lineHandle) noexcept {
  if (Stopping) {
    RunStopActions();
    Exit(exitCode);
  }
  Stopping = true;
  platform::HoldBackBreak();
  // What was handed on before the stop reaches the files first; a hand-on
  // that fails then is the failure the run met first.
  WriteOutAllBlocks();
  if (Deferred.Error != IoError::None) {
    failed = true;
    error = Deferred.Error;
    exitCode = static_cast<std::uint8_t>(error);
    if (Deferred.Labelled) where = Deferred.Site;
  }
  CloseStream(StandardInput);
  CloseStream(StandardOutput);
  HandOnAllWriters();
  RunStopActions();
  if (failed) {
    const auto line = FormatFailureLine(error, where);
    platform::WriteAll(lineHandle, line);
  }
  Exit(exitCode);
}

}  // namespace

void StopProgram(std::uint8_t exitCode) noexcept {
  Stop(exitCode, false, 0, {}, platform::StandardOutputHandle);
}

void FailureStop(std::uint16_t error, CodeLocation where, platform::Handle lineHandle) noexcept {
  Stop(static_cast<std::uint8_t>(error), true, error, where, lineHandle);
}

void CatchUpWriteBehind() noexcept {
  if (Stopping) return;
  WriteOutAllBlocks();
  if (Deferred.Error != IoError::None) FailureStop(Deferred.Error, Deferred.Site);
}

void SetBreakAction(BreakAction action) noexcept {
  OnBreak = action != nullptr ? action : StopOnBreak;
}

void ActOnBreak() noexcept {
  if (!Stopping && platform::BreakPending()) OnBreak();
}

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
