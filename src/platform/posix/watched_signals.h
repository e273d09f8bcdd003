#pragma once

#include <csignal>

// Between the POSIX signals and the terminal: the break and resize signals
// held back around the test of their flags, so that the wait that follows
// cannot miss one that came in between.
namespace platform::posix {

void HoldWatchedSignals(sigset_t& previous) noexcept;
void LetWatchedSignalsIn(const sigset_t& previous) noexcept;

}  // namespace platform::posix
