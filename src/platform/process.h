#pragma once

#include <string_view>

#include "platform/files.h"

// Ending the process.
namespace platform {

// Ends the process at once with the exit code, running nothing else.
[[noreturn]] void EndProcess(int exitCode) noexcept;

// Whether the user's language is Hungarian (the locale's on POSIX systems:
// LC_ALL, LC_MESSAGES or LANG; the user's interface language on Windows),
// for the texts that speak English elsewhere.
bool LanguageIsHungarian() noexcept;

// What the program's help tells of the system it runs on: whether a signal
// can end it (exit status 128 + n), whether its manual is the manual pages
// (else the read-me beside the program), and whether "/?" asks for help,
// as it does of a Windows program.
struct SystemHelp {
  bool Signals = true;
  bool ManualPages = true;
  bool SlashQuestion = false;
};
SystemHelp HelpOfTheSystem() noexcept;

// The failure line, for a parent that takes it as a value (the page); the
// line itself is written to the output all the same.
void TellFailure(std::string_view line) noexcept;

// Before a failure ends the process, its line written to lineHandle: where
// that handle is the program's console and the console is its own and
// closes with it (on Windows, a program started by a double click: no
// shell shares its console), says so on that console and waits for Enter
// (or the break, which ends the wait alone), so that the line can be read.
// Elsewhere, from a shell, and where the line went to a file or pipe,
// nothing.
void KeepFailureInView(Handle lineHandle) noexcept;

// Ends the process by the signal, with its default reaction, so that whoever
// waits for it learns which signal it was; 128 + signal where it cannot.
[[noreturn]] void EndBySignal(int signal) noexcept;

}  // namespace platform
