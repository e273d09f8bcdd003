#pragma once

// Ending the process.
namespace platform {

// Ends the process at once with the exit code, running nothing else.
[[noreturn]] void EndProcess(int exitCode) noexcept;

}  // namespace platform
