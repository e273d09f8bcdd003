#pragma once

#include <csignal>

// Between the POSIX signals and the terminal: the break, ending and resize signals
// held back around the test of their flags, so that the wait that follows
// cannot miss one that came in between.
namespace platform::posix {

// False, with nothing held back, when the system refused.
bool HoldWatchedSignals(sigset_t& previous) noexcept;
void LetWatchedSignalsIn(const sigset_t& previous) noexcept;

}  // namespace platform::posix
