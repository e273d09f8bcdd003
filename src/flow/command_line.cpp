#include "flow/command_line.h"

#include <string>
#include <string_view>

#include "flow/version.h"
#include "platform/files.h"

namespace flow {

namespace {

constexpr std::string_view Help =
    "Usage: telefonszamla [OPTION]\n"
    "Work out a telephone bill, in Hungarian: ask for one phone number and say\n"
    "whether it is a mobile or a landline number, ask for the start and end time\n"
    "of one call and print its billed minutes, read the call log hivasok.txt in\n"
    "the current directory, write the minutes file percek.txt beside it and print\n"
    "the summary with the amount due for peak-time calls.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status:\n"
    "  0    the run was complete\n"
    "  2-205  a failure, with the line \"Runtime error NNN at SSSS:OOOO.\"\n"
    "  255  Ctrl-C\n"
    "\n"
    "Full documentation: man telefonszamla\n";

constexpr std::string_view Licence =
    "Copyright (C) 2026 The telefonszamla authors.\n"
    "License MIT: see the LICENSE file that comes with the program.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

int Say(std::string_view text) noexcept {
  const platform::WriteOutcome outcome =
      platform::WriteAll(platform::StandardOutputHandle, {text.data(), text.size()});
  if (outcome.Error == 0) return 0;
  constexpr std::string_view Failed = "telefonszamla: write error\n";
  platform::WriteAll(platform::StandardErrorHandle, {Failed.data(), Failed.size()});
  return 1;
}

}  // namespace

std::optional<int> AnswerCommandLine(std::span<char* const> arguments) noexcept {
  bool version = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help") return Say(Help);
    if (argument == "--version") version = true;
  }
  if (!version) return std::nullopt;
  std::string text = "telefonszamla ";
  text += Version;
  text += '\n';
  text += Licence;
  return Say(text);
}

}  // namespace flow
