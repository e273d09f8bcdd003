#pragma once

// Ending the process.
namespace platform {

// Ends the process at once with the exit code, running nothing else.
[[noreturn]] void EndProcess(int exitCode) noexcept;

// Whether the user's language is Hungarian (the locale's on POSIX systems:
// LC_ALL, LC_MESSAGES or LANG; the user's interface language on Windows),
// for the texts that speak English elsewhere.
bool LanguageIsHungarian() noexcept;

// Ends the process by the signal, with its default reaction, so that whoever
// waits for it learns which signal it was; 128 + signal where it cannot.
[[noreturn]] void EndBySignal(int signal) noexcept;

}  // namespace platform
