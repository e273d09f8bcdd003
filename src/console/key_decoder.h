#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/charset.h"
#include "console/code_page.h"

// Turns the bytes a terminal sends for keys into the keys the line editor
// takes: a character code, or IgnoredKey for every key that types nothing
// and edits nothing (cursor and function keys, Alt with a key, sequences
// the program does not know).
//
// Escape sequences are read by the grammar of their kind and consumed
// whole: CSI (ESC [ parameters intermediates final, with the Linux
// console's ESC [ [ letter and rxvt's keys ending in $), SS3 (ESC O and a
// letter, parameters allowed), the CSI-u and modifyOtherKeys forms of
// newer terminals, in which Enter, Esc, Tab, Backspace and the Ctrl letters
// keep their codes (a key's release, which the kitty protocol reports, is
// no key), an X10 mouse report (ESC [ M and three bytes), and the strings
// that terminals send as replies (OSC, DCS, APC, PM and SOS: ESC ], P, _, ^
// or X, up to ESC \ or BEL, however long: nothing of them is kept). Every
// other sequence is one ignored key and never types a character. An ESC
// inside an unfinished sequence begins a new one. ESC followed quickly by
// any other byte is Alt with that key: ignored; so is ESC ESC followed by
// a sequence (rxvt's Meta with a cursor or function key).
//
// A lone ESC is the Esc key only once the caller has seen no byte follow
// it for EscapeWaitMs (Timeout). The tail of a sequence that arrives later
// than that (a slow link) is swallowed rather than typed: for LateTailMs
// after such an Esc, a "[" or a string's introducer begins a sequence ("O"
// is typed: an Esc and then an O is as likely); and silence inside a
// sequence leaves it open for LateTailMs more, its rest read by its
// grammar and swallowed. A second silence drops what is still open.
namespace console {

struct KeyPress {
  std::uint8_t Code = 0;
  friend constexpr bool operator==(KeyPress, KeyPress) = default;
};

// A key that the line editor ignores, as the code it ignores.
inline constexpr KeyPress IgnoredKey{0};

// Silence after ESC that makes it the Esc key: longer than the gaps of a
// slow remote link, short enough not to be felt.
inline constexpr int EscapeWaitMs = 200;
inline constexpr int LateTailMs = 1000;

class KeyDecoder {
 public:
  static constexpr std::size_t Capacity = 256;

  KeyDecoder() = default;
  // The decoder of typed characters refers to the decoder's own set.
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  void Feed(std::uint8_t byte) noexcept;
  // No byte came for WaitMs: a pending ESC is the Esc key, a cut-off
  // sequence is dropped.
  void Timeout() noexcept;
  // How long the caller waits for the next byte before Timeout; negative
  // when no time matters.
  int WaitMs() const noexcept;

  bool HasKey() const noexcept { return count_ > 0; }
  // True when the next byte might not find room for its key; one byte
  // makes one key at most.
  bool Full() const noexcept { return count_ == Capacity; }
  KeyPress TakeKey() noexcept;
  // Forgets keys typed ahead and any sequence begun.
  void Discard() noexcept;
  // The character set the terminal types in (UTF-8 until told otherwise).
  void UseCharset(const Charset& charset) noexcept {
    charset_ = charset;
    typed_ = Charset::Decoder(charset_);
  }

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,        // after ESC
    MetaEscape,    // after ESC ESC: Meta with a sequence, or two Esc keys
    Csi,           // after ESC [
    LinuxKey,      // after ESC [ [: one letter follows
    Ss3,           // after ESC O
    Mouse,         // after ESC [ M: the bytes of a mouse report
    String,        // inside a reply string (OSC, DCS, APC, PM, SOS)
    StringEscape,  // after an ESC inside a string: "\\" ends it
    LateTail,      // right after an Esc that silence made
  };
  static constexpr std::size_t StateCount = 10;
  struct StateRow;
  static const StateRow States[StateCount];
  static constexpr std::size_t MaxParameters = 4;

  void Emit(KeyPress key) noexcept;  // drops the key when full
  void StartSequence(State state) noexcept;
  void Parameter(std::uint8_t byte) noexcept;
  void FinishCsi(std::uint8_t final) noexcept;
  // The next byte, in each state.
  void FeedGround(std::uint8_t byte) noexcept;
  void FeedEscape(std::uint8_t byte) noexcept;
  void FeedMetaEscape(std::uint8_t byte) noexcept;
  void FeedCsi(std::uint8_t byte) noexcept;
  void FeedLinuxKey(std::uint8_t byte) noexcept;
  void FeedSs3(std::uint8_t byte) noexcept;
  void FeedMouse(std::uint8_t byte) noexcept;
  void FeedString(std::uint8_t byte) noexcept;
  void FeedStringEnd(std::uint8_t byte) noexcept;
  void FeedLateTail(std::uint8_t byte) noexcept;
  // The end of a sequence that is no key: one ignored key, none for a late
  // tail.
  void FinishIgnored() noexcept;

  State state_ = State::Ground;
  Charset charset_;
  Charset::Decoder typed_{charset_};  // the typed characters, in the terminal's set
  // The numeric parameters of the sequence being read.
  std::array<std::uint32_t, MaxParameters> parameters_{};
  std::size_t parameterCount_ = 0;
  bool privateMarker_ = false;  // a "<=>?" parameter byte: not a key
  bool intermediate_ = false;
  bool meta_ = false;  // the sequence came after ESC ESC: Meta with its key
  // The digits being read belong to a sub-parameter (after ":"); the first
  // one of the modifiers is the kitty protocol's event (3: a release).
  bool subParameter_ = false;
  std::uint32_t event_ = 0;
  std::size_t remaining_ = 0;  // the mouse report's bytes
  bool late_ = false;          // the sequence began after an Esc that silence made
  bool swallowUtf8_ = false;   // the rest of a character typed with Alt

  std::array<KeyPress, Capacity> keys_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace console
