#include "platform/terminal.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/common/c_library_files.h"
#include "platform/common/terminal_sequences.h"
#include "platform/files.h"
#include "platform/posix/break_key.h"
#include "platform/signals.h"

namespace platform {

namespace {

struct termios SavedModes {};
volatile std::sig_atomic_t ModesChanged = 0;

// A call into the terminal's modes, made again when a signal interrupted
// it: true when it succeeded.
template <typename Call>
bool RepeatWhileInterrupted(Call call) noexcept {
  for (;;) {
    if (call() == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

TextEncoding TerminalEncoding() noexcept {
  // The locale is taken only to be asked, and put back: the rest of the
  // program runs in the C locale.
  if (std::setlocale(LC_CTYPE, "") == nullptr) return TextEncoding::Utf8;
  const std::string_view codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, "C");
  struct Known {
    std::string_view Name;
    TextEncoding Encoding;
  };
  constexpr Known known[] = {
      {"ISO-8859-1", TextEncoding::Latin1},  {"ISO-8859-2", TextEncoding::Latin2},
      {"ISO-8859-15", TextEncoding::Latin9}, {"CP437", TextEncoding::Cp437},
      {"IBM437", TextEncoding::Cp437},       {"CP852", TextEncoding::Cp852},
      {"IBM852", TextEncoding::Cp852},
  };
  for (const Known& set : known) {
    if (codeset == set.Name) return set.Encoding;
  }
  return TextEncoding::Utf8;
}

bool HandleIsTerminal(Handle handle) noexcept { return ::isatty(handle) == 1; }

bool StandardStreamsAreTerminal() noexcept {
  // A dumb terminal (an editor's shell buffer, a driving script) shows no
  // sequences and sends a line feed for Enter: it gets plain lines.
  const char* type = std::getenv("TERM");
  if (type != nullptr && std::strcmp(type, "dumb") == 0) return false;
  return ::isatty(StandardInputHandle) == 1 && ::isatty(StandardOutputHandle) == 1;
}

// Nothing to let through: a raw terminal sends every key typed with Ctrl.
ScreenWriting EnterProgramMode(std::span<const std::uint8_t>) noexcept {
  if (ModesChanged != 0) return ScreenWriting::Sequences;
  if (!RepeatWhileInterrupted([] { return ::tcgetattr(StandardInputHandle, &SavedModes); })) {
    return ScreenWriting::Refused;
  }
  struct termios modes = SavedModes;
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  // With the break's signal ignored, the break key comes as a byte.
  if (posix::BreakSignalIgnored()) modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  if (!RepeatWhileInterrupted([&] { return ::tcsetattr(StandardInputHandle, TCSANOW, &modes); })) {
    return ScreenWriting::Refused;
  }
  ModesChanged = 1;
  common::SendSequence(common::ProgramModeSequence);
  return ScreenWriting::Sequences;
}

std::uint16_t RestoreTerminal() noexcept {
  if (ModesChanged == 0) return 0;
  ModesChanged = 0;
  const std::uint16_t sent = common::SendSequence(common::RestoreSequence);
  // A stop of the whole job may have made the program a background job
  // already: the modes are put back all the same, without stopping it.
  sigset_t hangOn;
  sigset_t previous;
  sigemptyset(&hangOn);
  sigaddset(&hangOn, SIGTTOU);
  const bool held = sigprocmask(SIG_BLOCK, &hangOn, &previous) == 0;
  RepeatWhileInterrupted([] { return ::tcsetattr(StandardInputHandle, TCSANOW, &SavedModes); });
  // Only what was held here is let in: a mask set whole through the C
  // library would let in the signals it keeps, which the run holds blocked.
  if (held && sigismember(&previous, SIGTTOU) == 0) sigprocmask(SIG_UNBLOCK, &hangOn, nullptr);
  return sent;
}

TerminalSize QueryTerminalSize() noexcept {
  struct winsize size {};
  TerminalSize result;
  if (::ioctl(StandardOutputHandle, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    result.Columns = size.ws_col;
    result.Rows = size.ws_row;
  }
  return result;
}

Wait WaitForInput(int timeoutMs) noexcept {
  sigset_t previous;
  // With the signals held back, a flag tested here cannot be set unseen
  // before the wait starts: pselect lets them in only while it waits.
  // Should the system refuse to hold them, the wait runs with the signals
  // let in as they are.
  const bool held = common::HoldWatchedSignals(previous);
  Wait result = Wait::Interrupted;
  if (!BreakPending() && !ResizePending()) {
    fd_set input;
    FD_ZERO(&input);
    FD_SET(StandardInputHandle, &input);
    struct timespec limit {
      timeoutMs / 1000, (timeoutMs % 1000) * 1000000L
    };
    const int ready = ::pselect(StandardInputHandle + 1, &input, nullptr, nullptr,
                                timeoutMs < 0 ? nullptr : &limit, held ? &previous : nullptr);
    if (ready == 0) {
      result = Wait::Timeout;
    } else if (ready > 0 || errno != EINTR) {
      result = Wait::Ready;  // after a failure, the read that follows meets it
    }
  }
  if (held) common::LetWatchedSignalsIn(previous);
  return result;
}

Transfer ReadInput(std::span<std::uint8_t> bytes) noexcept {
  const Transfer read = common::ReadStandardInput(bytes);
  const cc_t breakKey = SavedModes.c_cc[VINTR];
  if (read.Count > 0 && ModesChanged != 0 && posix::BreakSignalIgnored() &&
      breakKey != _POSIX_VDISABLE) {
    // What was typed after the break no longer matters.
    for (std::size_t i = 0; i < read.Count; ++i) {
      if (bytes[i] != breakKey) continue;
      posix::NoteBreakKey();
      return {i, 0, i == 0};
    }
  }
  return read;
}

void DiscardInput() noexcept { ::tcflush(StandardInputHandle, TCIFLUSH); }

bool TerminalShowedTheBreak() noexcept {
  struct termios modes {};
  if (!BreakFromTheKeyboard() || ::tcgetattr(StandardOutputHandle, &modes) != 0) return false;
#ifdef ECHOCTL
  return (modes.c_lflag & ECHO) != 0 && (modes.c_lflag & ECHOCTL) != 0;
#else
  return false;
#endif
}

}  // namespace platform
