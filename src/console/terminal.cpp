/*
 * Switches standard input to unedited, byte-by-byte keys and back, and lets a caller sleep until
 * input, a timeout or a signal. EnterProgramMode saves the old modes and marks them as changed;
 * Restore, called directly or from the handler of a terminating signal, acts only while that mark
 * is set. InstallSignals likewise saves the old signal reactions for RestoreSignals. WaitForInput
 * holds back the two watched signals around its flag check, and ReadInput then fetches the bytes.
 */
#include "console/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "textio/file_device.h"

namespace console::terminal {

namespace {

constexpr int InputHandle = 0;
constexpr int OutputHandle = 1;
constexpr char ProgramModeSequence[] = "\x1b[?7l";
constexpr char RestoreSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h";

struct termios SavedModes {};
volatile std::sig_atomic_t ModesChanged = 0;

constexpr int WatchedSignals[] = {SIGINT, SIGWINCH};
constexpr int RestoringSignals[] = {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
// Slot i keeps the old reaction to entry i of the matching signal list, so a signal added to a
// list needs a larger array here.
struct sigaction SavedWatched[2]{};
struct sigaction SavedRestoring[6]{};
bool SignalsInstalled = false;
bool RestoringInstalled = false;

extern "C" void RestoreAndRaise(int signal) {
  Restore();
  // The handler was reset to the default and the signal is not blocked in
  // here, so raising it again ends the process as the signal would have.
  ::raise(signal);
}

}  // namespace

bool StandardStreamsAreTerminal() noexcept {
  return ::isatty(InputHandle) == 1 && ::isatty(OutputHandle) == 1;
}

void EnterProgramMode() noexcept {
  // A second call must not read the modes again, or the changed ones would replace those that
  // Restore puts back. When tcgetattr fails, as on input that is no terminal, nothing is changed.
  if (ModesChanged != 0 || ::tcgetattr(InputHandle, &SavedModes) != 0) return;
  struct termios modes = SavedModes;
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_lflag |= ISIG;
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  // ISIG stays on for Ctrl-C, so the suspend and quit keys have to be disabled one by one.
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  // Marked before the modes change, so a terminating signal that arrives between the two steps
  // still has them put back.
  ModesChanged = 1;
  ::tcsetattr(InputHandle, TCSANOW, &modes);
  WriteAll(ProgramModeSequence, sizeof ProgramModeSequence - 1);
}

void Restore() noexcept {
  if (ModesChanged == 0) return;
  ModesChanged = 0;
  ::tcsetattr(InputHandle, TCSANOW, &SavedModes);
  WriteAll(RestoreSequence, sizeof RestoreSequence - 1);
}

Size QuerySize() noexcept {
  struct winsize size {};
  Size result;
  // A terminal can answer with zero columns or rows; the defaults of Size stand then.
  if (::ioctl(OutputHandle, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    result.Columns = size.ws_col;
    result.Rows = size.ws_row;
  }
  return result;
}

void WriteAll(const char* bytes, std::size_t length) noexcept {
  textio::WriteToHandle(OutputHandle, bytes, length);
}

Wait WaitForInput(int timeoutMs, const volatile std::sig_atomic_t& flagA,
                  const volatile std::sig_atomic_t& flagB) noexcept {
  sigset_t watched, previous;
  sigemptyset(&watched);
  for (int signal : WatchedSignals) sigaddset(&watched, signal);
  // With the signals held back, a flag checked here cannot be set unseen
  // before the wait starts: ppoll lets them in only while it waits.
  sigprocmask(SIG_BLOCK, &watched, &previous);
  Wait result = Wait::Interrupted;
  if (flagA == 0 && flagB == 0) {
    struct pollfd input {
      InputHandle, POLLIN, 0
    };
    // 1500 ms becomes 1 s and 500000000 ns. For a negative timeout this value goes unused, since
    // ppoll gets a null limit and waits without end.
    struct timespec limit {
      timeoutMs / 1000, (timeoutMs % 1000) * 1000000L
    };
    const int ready = ::ppoll(&input, 1, timeoutMs < 0 ? nullptr : &limit, &previous);
    // A hangup or an error on the input also counts as ready; the read that follows shows which it
    // was.
    result = ready > 0 ? Wait::Ready : ready == 0 ? Wait::Timeout : Wait::Interrupted;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

long ReadInput(std::uint8_t* bytes, std::size_t capacity) noexcept {
  const ssize_t count = ::read(InputHandle, bytes, capacity);
  if (count >= 0) return static_cast<long>(count);
  return errno == EINTR || errno == EAGAIN ? ReadInterrupted : ReadFailed;
}

void DiscardInput() noexcept { ::tcflush(InputHandle, TCIFLUSH); }

void InstallSignals(SignalHandler onBreak, SignalHandler onResize, bool restoreOnSignals) noexcept {
  // Installing twice would save the handlers set here as the old reactions.
  if (SignalsInstalled) return;
  SignalsInstalled = true;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // file calls go on; only the key wait wakes up
  action.sa_handler = onBreak;
  sigaction(SIGINT, &action, &SavedWatched[0]);
  action.sa_handler = onResize;
  sigaction(SIGWINCH, &action, &SavedWatched[1]);
  if (!restoreOnSignals) return;
  RestoringInstalled = true;
  struct sigaction restoring {};
  sigemptyset(&restoring.sa_mask);
  restoring.sa_flags = SA_RESETHAND | SA_NODEFER;
  restoring.sa_handler = RestoreAndRaise;
  for (std::size_t i = 0; i < std::size(RestoringSignals); ++i) {
    sigaction(RestoringSignals[i], &restoring, &SavedRestoring[i]);
  }
}

void RestoreSignals() noexcept {
  if (!SignalsInstalled) return;
  SignalsInstalled = false;
  sigaction(SIGINT, &SavedWatched[0], nullptr);
  sigaction(SIGWINCH, &SavedWatched[1], nullptr);
  if (!RestoringInstalled) return;
  RestoringInstalled = false;
  for (std::size_t i = 0; i < std::size(RestoringSignals); ++i) {
    sigaction(RestoringSignals[i], &SavedRestoring[i], nullptr);
  }
}

}  // namespace console::terminal
