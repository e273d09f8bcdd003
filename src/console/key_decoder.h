#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/code_page.h"

// Turns the bytes a terminal sends for keys into the keys of a PC keyboard:
// a character code, or code 0 with a scan code for an extended key.
//
// Escape sequences are read by the grammar of their kind and consumed
// whole: CSI (ESC [ parameters intermediates final, with the Linux
// console's ESC [ [ letter and rxvt's keys ending in $), SS3 (ESC O and a
// letter, parameters allowed), and the CSI-u and modifyOtherKeys forms of
// newer terminals. Each known key becomes its PC key; an unknown sequence
// becomes an extended key that does nothing, and never types a character.
// An ESC inside an unfinished sequence begins a new one. ESC followed
// quickly by any other byte is Alt with that key, also extended.
//
// A lone ESC is the Esc key only once the caller has seen no byte follow
// it for EscapeWaitMs (Timeout). The tail of a sequence that arrives later
// than that (a slow link) is swallowed rather than typed: for LateTailMs
// after such an Esc, a "[" begins a sequence.
namespace console {

struct KeyPress {
  std::uint8_t Code = 0;
  std::uint8_t Scan = 0;
  friend constexpr bool operator==(KeyPress, KeyPress) = default;
};

namespace Scan {
inline constexpr std::uint8_t Escape = 0x01;
inline constexpr std::uint8_t CtrlTwo = 0x03;  // also Ctrl-Space, which sends NUL
inline constexpr std::uint8_t Backspace = 0x0E;
inline constexpr std::uint8_t Tab = 0x0F;
inline constexpr std::uint8_t Enter = 0x1C;
inline constexpr std::uint8_t F1 = 0x3B;  // F1 to F10 are 0x3B to 0x44
inline constexpr std::uint8_t Home = 0x47;
inline constexpr std::uint8_t Up = 0x48;
inline constexpr std::uint8_t PageUp = 0x49;
inline constexpr std::uint8_t Left = 0x4B;
inline constexpr std::uint8_t Right = 0x4D;
inline constexpr std::uint8_t End = 0x4F;
inline constexpr std::uint8_t Down = 0x50;
inline constexpr std::uint8_t PageDown = 0x51;
inline constexpr std::uint8_t Insert = 0x52;
inline constexpr std::uint8_t Delete = 0x53;
inline constexpr std::uint8_t F11 = 0x85;
inline constexpr std::uint8_t F12 = 0x86;
inline constexpr std::uint8_t Other = 0xFF;  // a sequence or Alt key with no PC counterpart
}  // namespace Scan

// Silence after ESC that makes it the Esc key: longer than the gaps of a
// slow remote link, short enough not to be felt.
inline constexpr int EscapeWaitMs = 200;
inline constexpr int LateTailMs = 1000;

class KeyDecoder {
 public:
  static constexpr std::size_t Capacity = 256;

  void Feed(std::uint8_t byte) noexcept;
  // No byte came for WaitMs: a pending ESC is the Esc key, a cut-off
  // sequence is dropped.
  void Timeout() noexcept;
  // How long the caller waits for the next byte before Timeout; negative
  // when no time matters.
  int WaitMs() const noexcept;
  // True while bytes of an escape sequence are awaited.
  bool AwaitingSequence() const noexcept { return WaitMs() >= 0; }

  bool HasKey() const noexcept { return count_ > 0; }
  // True when the next byte might not find room for its key; one byte
  // makes one key at most.
  bool Full() const noexcept { return count_ == Capacity; }
  KeyPress TakeKey() noexcept;
  // Forgets keys typed ahead and any sequence begun.
  void Discard() noexcept;

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,    // after ESC
    Csi,       // after ESC [
    LinuxKey,  // after ESC [ [: one letter follows
    Ss3,       // after ESC O
    LateTail,  // right after an Esc that silence made
  };
  static constexpr std::size_t MaxParameters = 4;

  void Emit(KeyPress key) noexcept;  // drops the key when full
  void StartSequence(State state) noexcept;
  void Parameter(std::uint8_t byte) noexcept;
  void FinishCsi(std::uint8_t final) noexcept;
  void FeedGround(std::uint8_t byte) noexcept;

  State state_ = State::Ground;
  Utf8Decoder utf8_;
  // The numeric parameters of the sequence being read.
  std::array<std::uint32_t, MaxParameters> parameters_{};
  std::size_t parameterCount_ = 0;
  bool privateMarker_ = false;  // a "<=>?" parameter byte: not a key
  bool intermediate_ = false;
  bool late_ = false;         // the sequence began after an Esc that silence made
  bool swallowUtf8_ = false;  // the rest of a character typed with Alt

  std::array<KeyPress, Capacity> keys_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace console
