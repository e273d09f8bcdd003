#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "textio/code_location.h"
#include "textio/text_stream.h"

// The one way out of a run of the program (the command line's answers,
// --help and --version, return from main before a run begins). A normal
// stop ends with the exit code given; the failure stop writes
//   Runtime error NNN at SSSS:OOOO.
// with the error number and the location of the failing statement, and ends
// with the error number as exit code. The break ends with BreakExitCode, a
// signal that asks the process to end by that signal.
//
// Every stop first writes out what devices hold out of sight (disk files'
// blocks), then hands on what every open write stream holds, each close at
// the stream's close site, then gives back what the start-up
// took (the terminal, the signals), then writes the failure line, if any:
// every line that passed its checks is in its file, and the file ends
// where the system refused a write, if it did. A failure met on the way
// (a hand-on the system refused) is reported unless a failure stop was
// under way: the failure of a hand-on handed on before the failing
// statement comes first and wins; one met by the stop's own hand-ons wins
// only over a normal stop, the break and a signal. Once a stop has begun it
// runs to its end, its own writes bounded in time: the break and the
// signals change nothing then.
namespace textio {

inline constexpr std::uint8_t BreakExitCode = 255;

[[noreturn]] void StopProgram(std::uint8_t exitCode) noexcept;
// The failure line goes to standard output, or to the handle given.
[[noreturn]] void FailureStop(
    std::uint16_t error, CodeLocation where,
    platform::Handle lineHandle = platform::StandardOutputHandle) noexcept;

// Turns a pending error into the failure stop at the given location.
inline void CheckIo(CodeLocation where) noexcept {
  if (PendingIoError() != 0) FailureStop(PendingIoError(), where);
}

// How the stop learns that standard output lost text (the error number of
// the first loss, 0 when none), and the site its failure is reported at.
// A loss is a failure of its own, reported on standard error: one met
// before the stop is the first failure of the run; one met by the stop's
// own output replaces only a normal end, the break and a signal.
using OutputLossCheck = std::uint16_t (*)() noexcept;
void SetOutputLossCheck(OutputLossCheck check, CodeLocation where) noexcept;

// Ends the run when the break or an ending signal is pending. Does nothing
// once a stop has begun.
void ActOnBreak() noexcept;
// Ends the run as the break does.
[[noreturn]] void StopOnBreak() noexcept;
// How the break is shown ("^C" and a line end, on the console), once the
// files are written out; by default nothing.
using BreakDisplay = void (*)() noexcept;
void SetBreakDisplay(BreakDisplay display) noexcept;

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
