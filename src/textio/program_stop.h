#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "textio/code_location.h"
#include "textio/text_stream.h"
#include "textio/write_behind.h"

// The one way out of the program. A normal stop ends with the exit code
// given; the failure stop writes
//   Runtime error NNN at SSSS:OOOO.
// with the error number and the location of the failing statement, and ends
// with the error number as exit code. Once a stop has begun it runs to its
// end: the break changes nothing then.
namespace textio {

inline constexpr std::uint8_t BreakExitCode = 255;

[[noreturn]] void StopProgram(std::uint8_t exitCode) noexcept;
// The failure line goes to standard output, or to the handle given.
[[noreturn]] void FailureStop(
    std::uint16_t error, CodeLocation where,
    platform::Handle lineHandle = platform::StandardOutputHandle) noexcept;

// Turns a pending error into the failure stop at the given location, and
// names the statement that handed on what a disk file gathers behind.
inline void CheckIo(CodeLocation where) noexcept {
  if (UnlabelledHandOns != 0) LabelHandOns(where);
  if (PendingIoError != 0) FailureStop(PendingIoError, where);
}

// Writes out what disk files gather behind, before anything becomes
// visible: a hand-on that fails then is the failure stop it would have
// been at its own statement.
void CatchUpWriteBehind() noexcept;

// Ends the run when the break is pending, through the break action: by
// default the stop with BreakExitCode; the console puts its own, which
// shows the break first. Does nothing once a stop has begun.
using BreakAction = void (*)() noexcept;
void SetBreakAction(BreakAction action) noexcept;
void ActOnBreak() noexcept;

// Something the start-up changed and the stop must put back. Actions run in
// the reverse order of their registration, before the failure line is
// written; each must be safe to run more than once.
using StopAction = void (*)() noexcept;
void AddStopAction(StopAction action) noexcept;

// How the stop ends the process; by default platform::EndProcess. A test
// harness that runs the program's steps in one process (fuzzing) puts its
// own here, which must not return.
using ProcessExit = void (*)(int exitCode);
void SetProcessExit(ProcessExit exit) noexcept;

// The failure line, CR LF included.
inline constexpr std::size_t FailureLineLength = 33;
std::array<char, FailureLineLength> FormatFailureLine(std::uint16_t error,
                                                      CodeLocation where) noexcept;

}  // namespace textio
