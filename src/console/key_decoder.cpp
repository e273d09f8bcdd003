#include "console/key_decoder.h"

namespace console {

namespace {

constexpr std::uint8_t EscapeByte = 0x1B;
constexpr std::uint8_t DeleteByte = 0x7F;
constexpr std::uint8_t BackspaceCode = 8;
constexpr std::uint8_t TabCode = 9;
constexpr std::uint8_t EnterCode = 13;
constexpr std::uint32_t EscapeCode = 27;

constexpr KeyPress Extended(std::uint8_t scan) { return {0, scan}; }
constexpr KeyPress EscapeKey{EscapeByte, Scan::Escape};
constexpr KeyPress BackspaceKey{BackspaceCode, Scan::Backspace};

// The modifier bits of a key's parameter (1 + bits); shift (1) changes
// nothing here, the character already is the shifted one.
constexpr std::uint32_t AltBit = 2;
constexpr std::uint32_t ControlBit = 4;
constexpr std::uint32_t MetaBit = 8;

// The extended key of a sequence ending in a letter: CSI (ESC [ A,
// ESC [ 1;5 A), SS3 (ESC O A) and rxvt's shifted and controlled arrows
// (ESC [ a, ESC O a).
std::uint8_t ScanOfLetter(std::uint8_t final) noexcept {
  switch (final) {
    case 'A':
    case 'a': return Scan::Up;
    case 'B':
    case 'b': return Scan::Down;
    case 'C':
    case 'c': return Scan::Right;
    case 'D':
    case 'd': return Scan::Left;
    case 'H': return Scan::Home;
    case 'F': return Scan::End;
    case 'P': return Scan::F1;
    case 'Q': return Scan::F1 + 1;
    case 'R': return Scan::F1 + 2;
    case 'S': return Scan::F1 + 3;
    default: return Scan::Other;
  }
}

// The extended key of ESC [ n ~ (and of rxvt's ESC [ n $, ^ and @).
std::uint8_t ScanOfNumber(std::uint32_t n) noexcept {
  switch (n) {
    case 1:
    case 7: return Scan::Home;
    case 2: return Scan::Insert;
    case 3: return Scan::Delete;
    case 4:
    case 8: return Scan::End;
    case 5: return Scan::PageUp;
    case 6: return Scan::PageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<std::uint8_t>(Scan::F1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<std::uint8_t>(Scan::F1 + 5 + (n - 17));
    case 23: return Scan::F11;
    case 24: return Scan::F12;
    default: return Scan::Other;
  }
}

// A key that a terminal sends as its Unicode code and modifiers (CSI-u and
// xterm's modifyOtherKeys): what the PC keyboard gives for it.
KeyPress KeyOfCode(std::uint32_t code, std::uint32_t modifiers) noexcept {
  if ((modifiers & (AltBit | MetaBit)) != 0) return Extended(Scan::Other);
  switch (code) {
    case EnterCode: return {EnterCode, 0};
    case EscapeCode: return EscapeKey;
    case TabCode: return {TabCode, 0};
    case BackspaceCode:
    case DeleteByte: return BackspaceKey;
    default: break;
  }
  if ((modifiers & ControlBit) != 0) {
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) {
      return {static_cast<std::uint8_t>(code & 0x1F), 0};
    }
    if (code == '2' || code == '@' || code == ' ') return Extended(Scan::CtrlTwo);
    return Extended(Scan::Other);
  }
  const int character = CodeOfCharacter(static_cast<char32_t>(code));
  if (character < 0x20 || character == DeleteByte) return Extended(Scan::Other);
  return {static_cast<std::uint8_t>(character), 0};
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
  utf8_.Reset();
}

int KeyDecoder::WaitMs() const noexcept {
  switch (state_) {
    case State::Ground: return -1;
    case State::LateTail: return LateTailMs;
    default: return EscapeWaitMs;
  }
}

void KeyDecoder::Timeout() noexcept {
  if (state_ == State::Escape) {
    Emit(EscapeKey);
    state_ = State::LateTail;
    return;
  }
  state_ = State::Ground;  // a sequence cut off by silence is dropped
}

void KeyDecoder::StartSequence(State state) noexcept {
  state_ = state;
  parameters_.fill(0);
  parameterCount_ = 0;
  privateMarker_ = false;
  intermediate_ = false;
}

void KeyDecoder::Parameter(std::uint8_t byte) noexcept {
  if (byte >= '0' && byte <= '9') {
    if (parameterCount_ == 0) parameterCount_ = 1;
    std::uint32_t& value = parameters_[parameterCount_ - 1];
    if (value < 1'000'000) value = value * 10 + (byte - unsigned{'0'});
  } else if (byte == ';' || byte == ':') {
    if (parameterCount_ == 0) parameterCount_ = 1;
    if (parameterCount_ < MaxParameters) ++parameterCount_;
  } else {
    privateMarker_ = true;  // "<=>?": a report, not a key
  }
}

void KeyDecoder::FinishCsi(std::uint8_t final) noexcept {
  const bool late = late_;
  state_ = State::Ground;
  late_ = false;
  if (late) return;  // its Esc has been delivered already: swallowed
  if (privateMarker_ || intermediate_) {
    Emit(Extended(Scan::Other));
    return;
  }
  const std::uint32_t first = parameters_[0];
  const std::uint32_t modifiers =
      parameterCount_ >= 2 && parameters_[1] > 0 ? parameters_[1] - 1 : 0;
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@':
      if (first == 27 && parameterCount_ >= 3) {
        Emit(KeyOfCode(parameters_[2], modifiers));  // modifyOtherKeys
      } else {
        Emit(Extended(ScanOfNumber(first)));
      }
      return;
    case 'u': Emit(KeyOfCode(first, modifiers)); return;
    default: Emit(Extended(ScanOfLetter(final))); return;
  }
}

void KeyDecoder::Feed(std::uint8_t byte) noexcept {
  // An ESC always begins a new sequence; one that was unfinished is dropped.
  if (byte == EscapeByte && state_ != State::Ground && state_ != State::LateTail &&
      state_ != State::Escape) {
    late_ = false;
    state_ = State::Escape;
    return;
  }
  switch (state_) {
    case State::Escape:
      if (byte == '[') {
        StartSequence(State::Csi);
      } else if (byte == 'O') {
        StartSequence(State::Ss3);
      } else if (byte == EscapeByte) {
        Emit(EscapeKey);  // the first ESC was the key; the second starts anew
      } else {
        // Alt with a key: one extended key, also for a character of
        // several UTF-8 bytes, whose rest is swallowed.
        state_ = State::Ground;
        Emit(Extended(Scan::Other));
        utf8_.Reset();
        if (utf8_.Feed(byte).Kind == Utf8Decoder::Step::Pending) swallowUtf8_ = true;
      }
      return;
    case State::LateTail:
      state_ = State::Ground;
      if (byte == '[') {
        StartSequence(State::Csi);
        late_ = true;
        return;
      }
      break;
    case State::Csi:
      if (byte == '[' && parameterCount_ == 0 && !privateMarker_ && !intermediate_) {
        state_ = State::LinuxKey;
      } else if (byte >= 0x30 && byte <= 0x3F) {
        Parameter(byte);
      } else if ((byte >= 0x40 && byte <= 0x7E) || (byte == '$' && !intermediate_)) {
        FinishCsi(byte);  // a final byte, or the "$" that ends rxvt's shifted keys
      } else if (byte >= 0x20 && byte <= 0x2F) {
        intermediate_ = true;
      } else {
        state_ = State::Ground;  // not a sequence after all
        late_ = false;
        if (byte < 0x20) FeedGround(byte);
      }
      return;
    case State::LinuxKey:
      state_ = State::Ground;
      if (late_) {
        late_ = false;
        return;
      }
      // The Linux console's F1 to F5.
      Emit(Extended(byte >= 'A' && byte <= 'E' ? static_cast<std::uint8_t>(Scan::F1 + (byte - 'A'))
                                               : Scan::Other));
      return;
    case State::Ss3:
      if (byte >= 0x30 && byte <= 0x3F) {
        Parameter(byte);
      } else {
        state_ = State::Ground;
        Emit(Extended(ScanOfLetter(byte)));
      }
      return;
    case State::Ground: break;
  }
  FeedGround(byte);
}

void KeyDecoder::FeedGround(std::uint8_t byte) noexcept {
  if (byte == EscapeByte) {
    utf8_.Reset();
    swallowUtf8_ = false;
    state_ = State::Escape;
    return;
  }
  const Utf8Decoder::Result decoded = utf8_.Feed(byte);
  if (decoded.Kind == Utf8Decoder::Step::Pending) return;
  if (swallowUtf8_) {
    swallowUtf8_ = false;
    return;
  }
  if (decoded.Kind != Utf8Decoder::Step::Character) return;
  if (decoded.Character == DeleteByte || decoded.Character == BackspaceCode) {
    Emit(BackspaceKey);
    return;
  }
  if (decoded.Character == 0) {  // Ctrl-Space or Ctrl-2: an extended key on a PC
    Emit(Extended(Scan::CtrlTwo));
    return;
  }
  const int code = CodeOfCharacter(decoded.Character);
  if (code >= 0) Emit({static_cast<std::uint8_t>(code), 0});
}

}  // namespace console
