#pragma once

// The program's entry and its whole control flow: start-up, the single-call
// check, the call log, the summary, the final wait for Enter, the stop.
namespace flow {

[[noreturn]] void RunProgram() noexcept;

}  // namespace flow
