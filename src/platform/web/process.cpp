#include "platform/process.h"

#include <emscripten.h>

namespace platform {

namespace {

// clang-format off
EM_JS(int, PageLanguageIsHungarian, (), {
  const language = typeof navigator != 'undefined' ? navigator.language || ""
      : (process.env.LC_ALL || process.env.LC_MESSAGES || process.env.LANG || "");
  return language.toLowerCase().startsWith('hu') ? 1 : 0;
});
EM_JS(void, PageTakeFailure, (const char* line, int length), {
  if (Module.telefonszamla && Module.telefonszamla.failure) {
    Module.telefonszamla.failure(UTF8ToString(line, length).trimEnd());
  }
});
// clang-format on

}  // namespace

// The run ends for the page, which learns the exit code.
void EndProcess(int exitCode) noexcept { emscripten_force_exit(exitCode); }

void EndBySignal(int signal) noexcept { emscripten_force_exit(128 + signal); }

void TellFailure(std::string_view line) noexcept {
  PageTakeFailure(line.data(), static_cast<int>(line.size()));
}

bool LanguageIsHungarian() noexcept { return PageLanguageIsHungarian() != 0; }

// Under node, node's signals end it; the manual pages come with the sources.
SystemHelp HelpOfTheSystem() noexcept { return {}; }

// A terminal stays when the program ends.
void KeepFailureInView(Handle) noexcept {}

}  // namespace platform
