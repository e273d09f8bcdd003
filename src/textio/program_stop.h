#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "textio/text_stream.h"

// Start-up and the one way out of the program. A normal stop ends with the
// exit code given; the failure stop writes
//   Runtime error NNN at SSSS:OOOO.
// with the error number and the location of the failing statement, and ends
// with the error number as exit code.
namespace textio {

// Names one check site of the program; each site has its own fixed pair.
struct CodeLocation {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;
  friend constexpr bool operator==(CodeLocation, CodeLocation) = default;
};

// Sets PendingIoError to 0, opens StandardInput and StandardOutput on the
// process's standard handles, and takes over the system's break (SIGINT
// ends the run with exit code 255) and broken pipes (a write error instead
// of a signal).
void StartTextLayer() noexcept;

[[noreturn]] void StopProgram(std::uint8_t exitCode) noexcept;
[[noreturn]] void FailureStop(std::uint16_t error, CodeLocation where) noexcept;

// Turns a pending error into the failure stop at the given location.
inline void CheckIo(CodeLocation where) noexcept {
  if (PendingIoError != 0) FailureStop(PendingIoError, where);
}

// Something the start-up changed and the stop must put back. Actions run in
// the reverse order of their registration, before the failure line is
// written; each must be safe to run more than once.
using StopAction = void (*)() noexcept;
void AddStopAction(StopAction action) noexcept;

// How the stop ends the process; by default _exit. A test harness that runs
// the program's steps in one process (fuzzing) puts its own here, which
// must not return.
using ProcessExit = void (*)(int exitCode);
void SetProcessExit(ProcessExit exit) noexcept;

// Called around every file call: ends the run when the system's break came.
void ActOnSystemBreak() noexcept;

// The failure line, CR LF included.
inline constexpr std::size_t FailureLineLength = 33;
std::array<char, FailureLineLength> FormatFailureLine(std::uint16_t error,
                                                      CodeLocation where) noexcept;

}  // namespace textio
