#include "flow/command_line.h"

#include <string>
#include <string_view>

#include "flow/version.h"
#include "platform/files.h"
#include "platform/process.h"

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
    "  -h, --help     display this help and exit\n"
    "  -V, --version  output version information and exit\n"
    "\n"
    "Exit status:\n"
    "  0      the run was complete\n"
    "  2-205  a failure, with the line \"Runtime error NNN at SSSS:OOOO.\"\n"
    "  255    Ctrl-C\n"
    "  128+n  ended by signal n\n"
    "\n"
    "What each exit status and each failure site means: man telefonszamla,\n"
    "sections EXIT STATUS and FAILURE SITES.\n";

constexpr std::string_view HungarianHelp =
    "Használat: telefonszamla [KAPCSOLÓ]\n"
    "Telefonszámlát számol: bekér egy telefonszámot, és megmondja, mobil vagy\n"
    "vezetékes szám-e; bekéri egy hívás kezdetének és végének idejét, és kiírja\n"
    "a számlázott perceit; beolvassa az aktuális mappa hivasok.txt hívásnaplóját,\n"
    "mellé írja a percek.txt percfájlt, és kiírja az összesítést a csúcsidős\n"
    "hívásokért fizetendő összeggel.\n"
    "\n"
    "  -h, --help     kiírja ezt a súgót, és kilép\n"
    "  -V, --version  kiírja a változat adatait, és kilép\n"
    "\n"
    "Kilépési kód:\n"
    "  0      a futás teljes volt\n"
    "  2-205  hiba, a \"Runtime error NNN at SSSS:OOOO.\" sorral\n"
    "  255    Ctrl-C\n"
    "  128+n  az n. jelzés vetett véget a futásnak\n"
    "\n"
    "Mit jelent az egyes kilépési kód és hibahely: man telefonszamla,\n"
    "KILÉPÉSI KÓD és HIBAHELYEK szakasz.\n";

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

// An option the program does not know, as GNU programs say it.
int Refuse(std::string_view argument) noexcept {
  std::string text = "telefonszamla: ";
  if (argument.starts_with("--")) {
    text += "unrecognized option '";
    text += argument;
    text += "'\n";
  } else {
    text += "invalid option -- '";
    text += argument.substr(1, 1);
    text += "'\n";
  }
  text += "Try 'telefonszamla --help' for more information.\n";
  platform::WriteAll(platform::StandardErrorHandle, {text.data(), text.size()});
  return 2;
}

}  // namespace

std::optional<int> AnswerCommandLine(std::span<char* const> arguments) noexcept {
  bool version = false;
  bool help = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--version" || argument == "-V") {
      version = true;
    } else if (argument == "--") {
      break;  // what follows is no option
    } else if (argument.size() > 1 && argument[0] == '-') {
      return Refuse(argument);
    }
  }
  if (help) return Say(platform::LanguageIsHungarian() ? HungarianHelp : Help);
  if (!version) return std::nullopt;
  std::string text = "telefonszamla ";
  text += Version;
  text += '\n';
  text += Licence;
  return Say(text);
}

}  // namespace flow
