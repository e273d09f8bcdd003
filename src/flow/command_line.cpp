#include "flow/command_line.h"

#include <new>
#include <string>
#include <string_view>

#include "console/charset.h"
#include "console/code_page.h"
#include "flow/version.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "textio/digits.h"

namespace flow {

namespace {

// The help, in parts: what the system it runs on has decides which parts
// are said (platform::HelpOfTheSystem).
struct HelpParts {
  std::string_view Head;
  std::string_view Slash;    // "/?", where it asks for help
  std::string_view Status;   // the exit statuses every system has
  std::string_view Signals;  // the statuses of signals, where there are signals
  std::string_view Manual;   // where the manual pages are
  std::string_view ReadMe;   // where the read-me beside the program is
};

constexpr HelpParts EnglishHelp{
    "Usage: telefonszamla [OPTION]\n"
    "Work out a telephone bill, in Hungarian: ask for one phone number and say\n"
    "whether it is a mobile or a landline number, ask for the start and end time\n"
    "of one call and print its billed minutes, read the call log hivasok.txt in\n"
    "the current directory, write the minutes file percek.txt beside it and print\n"
    "the summary with the amount due for peak-time calls.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "  -V, --version  output version information and exit\n",
    "  /?             display this help and exit\n",
    "\n"
    "Exit status:\n"
    "  0      the run was complete\n"
    "  2      an option it does not know, refused before the run\n"
    "  2-205  a failure, with the line \"Runtime error NNN at SSSS:OOOO.\"\n"
    "  255    Ctrl-C\n",
    "  128+n  ended by signal n\n",
    "\n"
    "What each exit status and each failure site means: man telefonszamla,\n"
    "sections EXIT STATUS and FAILURE SITES.\n",
    "\n"
    "What each exit status and each failure site means: README-Windows.txt,\n"
    "beside the program.\n"};

constexpr HelpParts HungarianHelp{
    "Használat: telefonszamla [KAPCSOLÓ]\n"
    "Telefonszámlát számol: bekér egy telefonszámot, és megmondja, mobil vagy\n"
    "vezetékes szám-e; bekéri egy hívás kezdetének és végének idejét, és kiírja\n"
    "a számlázott perceit; beolvassa az aktuális mappa hivasok.txt hívásnaplóját,\n"
    "mellé írja a percek.txt percfájlt, és kiírja az összesítést a csúcsidős\n"
    "hívásokért fizetendő összeggel.\n"
    "\n"
    "  -h, --help     kiírja ezt a súgót, és kilép\n"
    "  -V, --version  kiírja a változat adatait, és kilép\n",
    "  /?             kiírja ezt a súgót, és kilép\n",
    "\n"
    "Kilépési kód:\n"
    "  0      a futás teljes volt\n"
    "  2      ismeretlen kapcsoló, a futás előtt elutasítva\n"
    "  2-205  hiba, a \"Runtime error NNN at SSSS:OOOO.\" sorral\n"
    "  255    Ctrl-C\n",
    "  128+n  az n. jelzés vetett véget a futásnak\n",
    "\n"
    "Mit jelent az egyes kilépési kód és hibahely: man telefonszamla,\n"
    "KILÉPÉSI KÓD és HIBAHELYEK szakasz.\n",
    "\n"
    "Mit jelent az egyes kilépési kód és hibahely: README-Windows.txt,\n"
    "a program mellett.\n"};

constexpr std::string_view Licence =
    "Copyright (C) 2026 The telefonszamla authors.\n"
    "License MIT: see the LICENSE file that comes with the program.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The texts of the command line, in the user's language.
struct Texts {
  const HelpParts& Help;
  std::string_view WriteError;
  std::string_view Unrecognized;  // then the option, quoted
  std::string_view Invalid;       // then the option's character, quoted
  std::string_view TryHelp;
};
constexpr Texts English{EnglishHelp, "telefonszamla: write error\n",
                        "telefonszamla: unrecognized option ", "telefonszamla: invalid option -- ",
                        "Try 'telefonszamla --help' for more information.\n"};
constexpr Texts Hungarian{
    HungarianHelp, "telefonszamla: írási hiba\n",
    "telefonszamla: ismeretlen kapcsoló: ", "telefonszamla: érvénytelen kapcsoló -- ",
    "További tudnivalók: 'telefonszamla --help'.\n"};

// Writes the text, in the terminal's character set where the handle is a
// terminal (pipes and files get UTF-8).
platform::WriteOutcome WriteTo(platform::Handle handle, std::string_view text) noexcept {
  try {
    const std::string bytes = platform::HandleIsTerminal(handle)
                                  ? console::Charset(platform::TerminalEncoding()).EncodeText(text)
                                  : std::string(text);
    return platform::WriteAll(handle, {bytes.data(), bytes.size()});
  } catch (const std::bad_alloc&) {
    return platform::WriteAll(handle, {text.data(), text.size()});
  }
}

int Say(const Texts& texts, std::string_view text) noexcept {
  if (WriteTo(platform::StandardOutputHandle, text).Error == 0) return 0;
  WriteTo(platform::StandardErrorHandle, texts.WriteError);
  return 1;
}

// The help, as much of it as the system it runs on has.
int SayHelp(const Texts& texts) noexcept {
  const platform::SystemHelp system = platform::HelpOfTheSystem();
  const HelpParts& help = texts.Help;
  try {
    std::string text(help.Head);
    if (system.SlashQuestion) text += help.Slash;
    text += help.Status;
    if (system.Signals) text += help.Signals;
    text += system.ManualPages ? help.Manual : help.ReadMe;
    return Say(texts, text);
  } catch (const std::bad_alloc&) {
    return Say(texts, help.Head);
  }
}

// An argument as it may be shown: control bytes and bytes that are no UTF-8
// as \xHH, so that nothing typed on a command line can steer the terminal.
std::string Shown(std::string_view argument) {
  std::string shown;
  console::Utf8Decoder decoder;
  std::string pending;  // the bytes of the character being decoded
  const auto escape = [&](std::string_view bytes) {
    for (const char byte : bytes) {
      const auto value = static_cast<std::uint8_t>(byte);
      char digits[2];
      textio::FormatDigits(value, 16, sizeof digits, digits);
      shown += "\\x";
      shown.append(digits, sizeof digits);
    }
  };
  for (const char byte : argument) {
    const console::Utf8Decoder::Result decoded = decoder.Feed(static_cast<std::uint8_t>(byte));
    if (decoded.Broken) {
      escape(pending);
      pending.clear();
    }
    pending += byte;
    if (decoded.Kind == console::Utf8Decoder::Step::Pending) continue;
    const char32_t c = decoded.Character;
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (decoded.Kind == console::Utf8Decoder::Step::Invalid || control) {
      escape(pending);
    } else {
      shown += pending;
    }
    pending.clear();
  }
  escape(pending);  // cut short by the end
  return shown;
}

// An option the program does not know, as GNU programs say it.
int Refuse(const Texts& texts, std::string_view said, std::string_view option) noexcept {
  try {
    std::string text(said);
    text += '\'';
    text += Shown(option);
    text += "'\n";
    text += texts.TryHelp;
    WriteTo(platform::StandardErrorHandle, text);
  } catch (const std::bad_alloc&) {
    WriteTo(platform::StandardErrorHandle, texts.TryHelp);
  }
  return 2;
}

// The length of the UTF-8 character that the text starts with (1 for a
// byte that starts none; what a byte that is no part of it cut short).
std::size_t CharacterLength(std::string_view text) noexcept {
  console::Utf8Decoder decoder;
  std::size_t taken = 0;
  while (taken < text.size()) {
    const console::Utf8Decoder::Result decoded =
        decoder.Feed(static_cast<std::uint8_t>(text[taken]));
    if (decoded.Broken) break;
    ++taken;
    if (decoded.Kind != console::Utf8Decoder::Step::Pending) break;
  }
  return taken == 0 ? 1 : taken;
}

}  // namespace

std::optional<int> AnswerCommandLine(std::span<char* const> arguments) noexcept {
  const Texts& texts = platform::LanguageIsHungarian() ? Hungarian : English;
  const platform::SystemHelp system = platform::HelpOfTheSystem();
  bool version = false;
  bool help = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || (system.SlashQuestion && argument == "/?")) {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (argument == "--") {
      break;  // what follows is no option
    } else if (argument.starts_with("--")) {
      return Refuse(texts, texts.Unrecognized, argument);
    } else if (argument.size() > 1 && argument[0] == '-') {
      // Short options, one or more together, as getopt takes them.
      for (std::string_view rest = argument.substr(1); !rest.empty();) {
        const std::size_t length = CharacterLength(rest);
        const std::string_view option = rest.substr(0, length);
        if (option == "h") {
          help = true;
        } else if (option == "V") {
          version = true;
        } else {
          return Refuse(texts, texts.Invalid, option);
        }
        rest.remove_prefix(length);
      }
    }
  }
  if (help) return SayHelp(texts);
  if (!version) return std::nullopt;
  std::string text = "telefonszamla ";
  text += Version;
  text += '\n';
  text += Licence;
  return Say(texts, text);
}

}  // namespace flow
