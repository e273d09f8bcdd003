#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

// The only code that touches the terminal device: its modes, its size,
// waiting for and reading typed bytes, and the signals of the run.
namespace console::terminal {

struct Size {
  std::uint16_t Columns = 80;
  std::uint16_t Rows = 25;
};

// True when both standard input and standard output are a terminal.
bool StandardStreamsAreTerminal() noexcept;

// Keys come raw (no line editing, no echo, no translation, no flow control,
// no quit or suspend key; Ctrl-C still sends SIGINT) and the terminal does
// not wrap at the right margin. Put back by Restore.
void EnterProgramMode() noexcept;
// Puts back the terminal modes, autowrap, default colours and a visible
// cursor. Idempotent and safe in a signal handler.
void Restore() noexcept;

// The terminal's size; 80 x 25 when it gives none.
Size QuerySize() noexcept;

// Writes every byte to standard output; a failed write is dropped.
void WriteAll(const char* bytes, std::size_t length) noexcept;

enum class Wait : std::uint8_t { Ready, Timeout, Interrupted };
// Waits for standard input to have bytes, at most timeoutMs (negative: no
// limit). Returns Interrupted at once when a watched flag is set already or
// a signal came meanwhile, so a flag set just before the wait is not missed.
Wait WaitForInput(int timeoutMs, const volatile std::sig_atomic_t& flagA,
                  const volatile std::sig_atomic_t& flagB) noexcept;

// Reads what is there, at most capacity bytes: the count, 0 at the end of
// the input, or one of these.
inline constexpr long ReadFailed = -1;
inline constexpr long ReadInterrupted = -2;
long ReadInput(std::uint8_t* bytes, std::size_t capacity) noexcept;

// Drops bytes typed ahead that nobody has read yet.
void DiscardInput() noexcept;

using SignalHandler = void (*)(int);
// The break key (SIGINT) and resizes (SIGWINCH) call the given handlers;
// terminating signals (SIGTERM, SIGHUP) and crashes (SIGSEGV, SIGBUS,
// SIGFPE, SIGABRT) restore the terminal first when restoreOnSignals holds.
void InstallSignals(SignalHandler onBreak, SignalHandler onResize, bool restoreOnSignals) noexcept;
// Puts back the signal reactions that were in force before InstallSignals.
void RestoreSignals() noexcept;

}  // namespace console::terminal
