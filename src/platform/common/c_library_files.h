#pragma once

#include <csignal>
#include <cstdint>
#include <span>

#include "platform/files.h"

// The files as every POSIX-like C library gives them
// (common/c_library_files.cpp), for two families: this system's, and the
// page's, whose WebAssembly C library keeps its files in memory or, under
// node, on the machine's. What they need of the family that builds them,
// each family gives: the signals' hold in its signals.cpp, the way to use
// a pipe and to take a file for the run in its files.cpp.
namespace platform::common {

// The program's error number for an errno value of a failed file call.
std::uint16_t MapSystemError(int systemError) noexcept;

// The break, ending and resize signals held back around the test of their
// flags, so that the wait that follows cannot miss one that came in
// between. False, with nothing held back, when the system refused (or has
// no signals).
bool HoldWatchedSignals(sigset_t& previous) noexcept;
void LetWatchedSignalsIn(const sigset_t& previous) noexcept;

// One read of standard input as the console's input takes it: the bytes,
// nothing and Broken when a signal or a handle that does not block cut it
// short (the wait before it comes again), or the error.
Transfer ReadStandardInput(std::span<std::uint8_t> bytes) noexcept;

// A file opened that is no disk file (a pipe): read from or written to
// where it is rather than at an offset.
void UseWhereItIs(Handle handle) noexcept;

// A disk file opened for writing, taken for the run alone, so that two
// runs never write into one file: 0, or 5 (AccessDenied) when another run
// has it. Where the file system takes no locks, there is nothing to take.
std::uint16_t TakeForTheRun(Handle handle) noexcept;

}  // namespace platform::common
