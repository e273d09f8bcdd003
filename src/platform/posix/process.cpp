#include "platform/process.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {

void EndProcess(int exitCode) noexcept { ::_exit(exitCode); }

bool LanguageIsHungarian() noexcept {
  // The first of these that is set and not empty decides, as for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return std::strncmp(value, "hu", 2) == 0;
  }
  return false;
}

void EndBySignal(int signal) noexcept {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

SystemHelp HelpOfTheSystem() noexcept { return {}; }

// A terminal stays when the program ends.
void KeepFailureInView(Handle) noexcept {}

// The parent reads the line on the output.
void TellFailure(std::string_view) noexcept {}

}  // namespace platform
