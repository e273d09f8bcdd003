#include "console/key_decoder.h"

#include "textio/characters.h"

namespace console {

namespace {

using textio::Backspace;
using textio::Bell;
using textio::CarriageReturn;
using textio::Delete;
using textio::Escape;
using textio::Tab;

constexpr KeyPress EscapeKey{Escape};
constexpr KeyPress BackspaceKey{Backspace};

// The modifier bits of a key's parameter (1 + bits); shift (1) changes
// nothing here, the character already is the shifted one.
constexpr std::uint32_t AltBit = 2;
constexpr std::uint32_t ControlBit = 4;
constexpr std::uint32_t MetaBit = 8;
// The kitty protocol's event of a key: 1 pressed, 2 repeated, 3 released.
constexpr std::uint32_t ReleaseEvent = 3;
constexpr std::size_t MouseReportBytes = 3;

// The introducers of the strings that terminals send as replies: OSC, DCS,
// APC, PM and SOS.
constexpr bool IntroducesString(std::uint8_t byte) noexcept {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// A key that a terminal sends as its Unicode code and modifiers (CSI-u and
// xterm's modifyOtherKeys): what the PC keyboard gives for it.
KeyPress KeyOfCode(std::uint32_t code, std::uint32_t modifiers) noexcept {
  if ((modifiers & (AltBit | MetaBit)) != 0) return IgnoredKey;
  switch (code) {
    case CarriageReturn: return {CarriageReturn};
    case Escape: return EscapeKey;
    case Tab: return {Tab};
    case Backspace:
    case Delete: return BackspaceKey;
    default: break;
  }
  if ((modifiers & ControlBit) != 0) {
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) {
      return {static_cast<std::uint8_t>(code & 0x1F)};
    }
    return IgnoredKey;
  }
  const int character = CodeOfCharacter(static_cast<char32_t>(code));
  if (character < 0x20 || character == Delete) return IgnoredKey;
  return {static_cast<std::uint8_t>(character)};
}

}  // namespace

void KeyDecoder::Emit(KeyPress key) noexcept {
  if (count_ == Capacity) return;
  keys_[(first_ + count_) % Capacity] = key;
  ++count_;
}

KeyPress KeyDecoder::TakeKey() noexcept {
  const KeyPress key = keys_[first_];
  first_ = (first_ + 1) % Capacity;
  --count_;
  return key;
}

void KeyDecoder::Discard() noexcept {
  count_ = 0;
  state_ = State::Ground;
  typed_.Reset();
}

int KeyDecoder::WaitMs() const noexcept {
  switch (state_) {
    case State::Ground: return -1;
    case State::LateTail: return LateTailMs;
    case State::Escape:
    case State::MetaEscape: return EscapeWaitMs;
    default: return late_ ? LateTailMs : EscapeWaitMs;
  }
}

void KeyDecoder::Timeout() noexcept {
  if (state_ == State::Escape || state_ == State::MetaEscape) {
    if (state_ == State::MetaEscape) Emit(EscapeKey);
    Emit(EscapeKey);
    state_ = State::LateTail;
    return;
  }
  // Silence inside a sequence: its rest may still come over a slow link,
  // and is swallowed; a second silence drops it.
  if (state_ != State::Ground && state_ != State::LateTail && !late_) {
    late_ = true;
    return;
  }
  state_ = State::Ground;
  late_ = false;
}

void KeyDecoder::StartSequence(State state) noexcept {
  state_ = state;
  parameters_.fill(0);
  parameterCount_ = 0;
  privateMarker_ = false;
  intermediate_ = false;
  subParameter_ = false;
  event_ = 0;
  meta_ = false;
}

void KeyDecoder::FinishIgnored() noexcept {
  state_ = State::Ground;
  if (!late_) Emit(IgnoredKey);
  late_ = false;
}

void KeyDecoder::Parameter(std::uint8_t byte) noexcept {
  if (byte >= '0' && byte <= '9') {
    if (parameterCount_ == 0) parameterCount_ = 1;
    // Of the sub-parameters, only the event of the modifiers counts.
    std::uint32_t& value = !subParameter_ ? parameters_[parameterCount_ - 1] : event_;
    if (subParameter_ && parameterCount_ != 2) return;
    if (value < 1'000'000) value = value * 10 + (byte - unsigned{'0'});
  } else if (byte == ';') {
    if (parameterCount_ == 0) parameterCount_ = 1;
    if (parameterCount_ < MaxParameters) ++parameterCount_;
    subParameter_ = false;
  } else if (byte == ':') {
    if (parameterCount_ == 0) parameterCount_ = 1;
    // The event is the first sub-parameter of the modifiers; any other
    // stands for nothing here.
    if (subParameter_ && parameterCount_ == 2) event_ = 1'000'000;
    subParameter_ = true;
  } else {
    privateMarker_ = true;  // "<=>?": a report, not a key
  }
}

void KeyDecoder::FinishCsi(std::uint8_t final) noexcept {
  const bool late = late_;
  state_ = State::Ground;
  late_ = false;
  if (late) return;                    // its Esc has been delivered already: swallowed
  if (event_ == ReleaseEvent) return;  // a key let go is no key
  if (privateMarker_ || intermediate_ || meta_) {
    Emit(IgnoredKey);
    return;
  }
  const std::uint32_t first = parameters_[0];
  const std::uint32_t modifiers =
      parameterCount_ >= 2 && parameters_[1] > 0 ? parameters_[1] - 1 : 0;
  const bool numbered = final == '~' || final == '$' || final == '^' || final == '@';
  if (numbered && first == 27 && parameterCount_ >= 3) {
    Emit(KeyOfCode(parameters_[2], modifiers));  // modifyOtherKeys
  } else if (final == 'u') {
    Emit(KeyOfCode(first, modifiers));
  } else {
    Emit(IgnoredKey);  // a cursor, editing or function key
  }
}

// What each state does with the next byte, in the order of State, and
// whether an ESC there drops the sequence under way and begins a new one
// (the others see the ESC themselves).
struct KeyDecoder::StateRow {
  void (KeyDecoder::*OnByte)(std::uint8_t) noexcept;
  bool EscapeBeginsAnew;
};
constexpr KeyDecoder::StateRow KeyDecoder::States[] = {
    {&KeyDecoder::FeedGround, false},      // Ground
    {&KeyDecoder::FeedEscape, false},      // Escape
    {&KeyDecoder::FeedMetaEscape, false},  // MetaEscape
    {&KeyDecoder::FeedCsi, true},          // Csi
    {&KeyDecoder::FeedLinuxKey, true},     // LinuxKey
    {&KeyDecoder::FeedSs3, true},          // Ss3
    {&KeyDecoder::FeedMouse, true},        // Mouse
    {&KeyDecoder::FeedString, false},      // String
    {&KeyDecoder::FeedStringEnd, false},   // StringEscape
    {&KeyDecoder::FeedLateTail, false},    // LateTail
};

void KeyDecoder::Feed(std::uint8_t byte) noexcept {
  static_assert(
      StateCount == static_cast<std::size_t>(State::LateTail) + 1 &&
          [] {
            for (const StateRow& row : States) {
              if (row.OnByte == nullptr) return false;
            }
            return true;
          }(),
      "a row for every state");
  const StateRow& row = States[static_cast<std::size_t>(state_)];
  if (byte == Escape && row.EscapeBeginsAnew) {
    late_ = false;
    state_ = State::Escape;
    return;
  }
  (this->*row.OnByte)(byte);
}

void KeyDecoder::FeedEscape(std::uint8_t byte) noexcept {
  if (byte == '[') {
    StartSequence(State::Csi);
  } else if (byte == 'O') {
    StartSequence(State::Ss3);
  } else if (IntroducesString(byte)) {
    StartSequence(State::String);
  } else if (byte == Escape) {
    state_ = State::MetaEscape;
  } else {
    // Alt with a key: one ignored key, also for a character of several
    // UTF-8 bytes, whose rest is swallowed.
    state_ = State::Ground;
    Emit(IgnoredKey);
    typed_.Reset();
    if (typed_.Feed(byte).Kind == Utf8Decoder::Step::Pending) swallowUtf8_ = true;
  }
}

// ESC ESC and a sequence: rxvt's Meta with a cursor or function key, one
// ignored key. Anything else: the first ESC was the Esc key, and the
// second begins anew.
void KeyDecoder::FeedMetaEscape(std::uint8_t byte) noexcept {
  if (byte == '[' || byte == 'O') {
    StartSequence(byte == '[' ? State::Csi : State::Ss3);
    meta_ = true;
    return;
  }
  Emit(EscapeKey);
  state_ = State::Escape;
  if (byte != Escape) FeedEscape(byte);
}

// Right after an Esc that silence made, the rest of a sequence or reply
// that came late is swallowed: "[" and the introducers of strings begin
// one. An "O" is typed, as after any Esc key.
void KeyDecoder::FeedLateTail(std::uint8_t byte) noexcept {
  state_ = State::Ground;
  if (byte == '[' || IntroducesString(byte)) {
    StartSequence(byte == '[' ? State::Csi : State::String);
    late_ = true;
    return;
  }
  FeedGround(byte);
}

void KeyDecoder::FeedCsi(std::uint8_t byte) noexcept {
  const bool bare = parameterCount_ == 0 && !privateMarker_ && !intermediate_;
  if (byte == '[' && bare) {
    state_ = State::LinuxKey;
  } else if (byte >= 0x30 && byte <= 0x3F) {
    Parameter(byte);
  } else if (byte == 'M' && bare) {
    state_ = State::Mouse;  // an X10 mouse report: three bytes follow
    remaining_ = MouseReportBytes;
  } else if ((byte >= 0x40 && byte <= 0x7E) || (byte == '$' && !intermediate_)) {
    FinishCsi(byte);  // a final byte, or the "$" that ends rxvt's shifted keys
  } else if (byte >= 0x20 && byte <= 0x2F) {
    intermediate_ = true;
  } else {
    state_ = State::Ground;  // not a sequence after all
    late_ = false;
    if (byte < 0x20) FeedGround(byte);
  }
}

void KeyDecoder::FeedLinuxKey(std::uint8_t) noexcept {
  FinishIgnored();  // the Linux console's F1 to F5
}

void KeyDecoder::FeedSs3(std::uint8_t byte) noexcept {
  if (byte >= 0x30 && byte <= 0x3F) {
    Parameter(byte);
  } else {
    FinishIgnored();
  }
}

void KeyDecoder::FeedMouse(std::uint8_t) noexcept {
  if (--remaining_ == 0) FinishIgnored();
}

void KeyDecoder::FeedString(std::uint8_t byte) noexcept {
  if (byte == Escape) {
    state_ = State::StringEscape;  // perhaps the first half of its end
  } else if (byte == Bell) {
    FinishIgnored();
  }
}

void KeyDecoder::FeedStringEnd(std::uint8_t byte) noexcept {
  if (byte == '\\') {
    FinishIgnored();
    return;
  }
  if (byte == Escape) {  // the string is over; this ESC begins anew
    FinishIgnored();
    state_ = State::Escape;
    return;
  }
  // The ESC ended the string and begins a sequence of its own.
  if (!late_) Emit(IgnoredKey);
  late_ = false;
  state_ = State::Escape;
  Feed(byte);
}

void KeyDecoder::FeedGround(std::uint8_t byte) noexcept {
  if (byte == Escape) {
    typed_.Reset();
    swallowUtf8_ = false;
    state_ = State::Escape;
    return;
  }
  const Utf8Decoder::Result decoded = typed_.Feed(byte);
  // A byte that is no character is typed as one that is no digit.
  if (decoded.Broken && !swallowUtf8_) Emit({ReplacementCode});
  if (decoded.Kind == Utf8Decoder::Step::Pending) return;
  if (swallowUtf8_) {
    swallowUtf8_ = false;
    // The byte that cut the character typed with Alt short is one of its own.
    if (!decoded.Broken) return;
  }
  if (decoded.Kind == Utf8Decoder::Step::Invalid) {
    Emit({ReplacementCode});
    return;
  }
  if (decoded.Character == Delete || decoded.Character == Backspace) {
    Emit(BackspaceKey);
    return;
  }
  if (decoded.Character == 0) {  // Ctrl-Space or Ctrl-2: an extended key on a PC
    Emit(IgnoredKey);
    return;
  }
  Emit({CodeOfTypedCharacter(decoded.Character)});
}

}  // namespace console
