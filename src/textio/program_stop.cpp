#include "textio/program_stop.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "textio/file_device.h"
#include "textio/io_error.h"
#include "textio/text_stream.h"

namespace textio {

namespace {

constexpr int StandardOutputHandle = 1;
constexpr std::uint8_t BreakExitCode = 255;
constexpr std::size_t MaxStopActions = 8;

StopAction StopActions[MaxStopActions] = {};
std::size_t StopActionCount = 0;

volatile std::sig_atomic_t SystemBreakPending = 0;
bool Stopping = false;
ProcessExit EndProcess = ::_exit;

[[noreturn]] void Exit(std::uint8_t exitCode) noexcept {
  Stopping = false;
  EndProcess(exitCode);
  ::_exit(exitCode);
}

struct sigaction PreviousInterrupt {};
struct sigaction PreviousBrokenPipe {};
bool SignalsTaken = false;

extern "C" void OnSystemBreak(int) { SystemBreakPending = 1; }

void PutBackSignals() noexcept {
  if (!SignalsTaken) return;
  SignalsTaken = false;
  sigaction(SIGINT, &PreviousInterrupt, nullptr);
  sigaction(SIGPIPE, &PreviousBrokenPipe, nullptr);
}

void RunStopActions() noexcept {
  while (StopActionCount > 0) StopActions[--StopActionCount]();
  PutBackSignals();
}

[[noreturn]] void Stop(std::uint8_t exitCode, bool failed, std::uint16_t error,
                       CodeLocation where) noexcept {
  if (Stopping) {
    // A break while the stop itself was showing output: finish at once.
    RunStopActions();
    Exit(exitCode);
  }
  Stopping = true;
  CloseStream(StandardInput);
  CloseStream(StandardOutput);
  HandOnAllWriters();
  RunStopActions();
  if (failed) {
    const auto line = FormatFailureLine(error, where);
    WriteToHandle(StandardOutputHandle, line.data(), line.size());
  }
  Exit(exitCode);
}

}  // namespace

void StartTextLayer() noexcept {
  PendingIoError = IoError::None;
  BindFile(StandardInput, "");
  OpenRead(StandardInput);
  BindFile(StandardOutput, "");
  OpenWrite(StandardOutput);

  struct sigaction breakAction {};
  breakAction.sa_handler = OnSystemBreak;
  sigemptyset(&breakAction.sa_mask);
  breakAction.sa_flags = 0;  // no SA_RESTART: a waiting read must wake up
  sigaction(SIGINT, &breakAction, &PreviousInterrupt);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &PreviousBrokenPipe);
  SignalsTaken = true;
}

void ActOnSystemBreak() noexcept {
  if (SystemBreakPending != 0) {
    SystemBreakPending = 0;
    StopProgram(BreakExitCode);
  }
}

void StopProgram(std::uint8_t exitCode) noexcept { Stop(exitCode, false, 0, {}); }

void FailureStop(std::uint16_t error, CodeLocation where) noexcept {
  Stop(static_cast<std::uint8_t>(error), true, error, where);
}

void SetProcessExit(ProcessExit exit) noexcept { EndProcess = exit != nullptr ? exit : ::_exit; }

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
  *p++ = '\r';
  *p++ = '\n';
  return line;
}

}  // namespace textio
