#include "console/key_decoder.h"

namespace console {

namespace {

constexpr std::uint8_t EscapeByte = 0x1B;
constexpr std::uint8_t DeleteByte = 0x7F;
constexpr std::uint8_t BackspaceCode = 8;

constexpr KeyPress Extended(std::uint8_t scan) { return {0, scan}; }

// The extended key of a CSI sequence ending in a letter (ESC [ A, ESC [ 1;5 A, ...).
std::uint8_t ScanOfLetter(std::uint8_t final) noexcept {
  switch (final) {
    case 'A': return Scan::Up;
    case 'B': return Scan::Down;
    case 'C': return Scan::Right;
    case 'D': return Scan::Left;
    case 'H': return Scan::Home;
    case 'F': return Scan::End;
    case 'P': return Scan::F1;
    case 'Q': return Scan::F1 + 1;
    case 'R': return Scan::F1 + 2;
    case 'S': return Scan::F1 + 3;
    default: return Scan::Other;
  }
}

// The extended key of ESC [ n ~.
std::uint8_t ScanOfNumber(int n) noexcept {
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

void KeyDecoder::Timeout() noexcept {
  if (state_ == State::Escape) Emit({EscapeByte, Scan::Escape});
  state_ = State::Ground;
}

void KeyDecoder::FinishCsi(std::uint8_t final) noexcept {
  if (final == '~') {
    int n = 0;
    for (std::size_t i = 0; i < parameterLength_; ++i) n = n * 10 + (parameter_[i] - '0');
    Emit(Extended(ScanOfNumber(n)));
  } else {
    Emit(Extended(ScanOfLetter(final)));
  }
  state_ = State::Ground;
}

void KeyDecoder::Feed(std::uint8_t byte) noexcept {
  switch (state_) {
    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        parameterLength_ = 0;
        parameterDone_ = false;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == EscapeByte) {
        Emit({EscapeByte, Scan::Escape});  // the first ESC was the key; the second starts anew
      } else {
        // Alt with a key: one extended key, also for a character of
        // several UTF-8 bytes, whose rest is swallowed.
        state_ = State::Ground;
        Emit(Extended(Scan::Other));
        if (utf8_.Feed(byte).Kind == Utf8Decoder::Step::Pending) swallowUtf8_ = true;
      }
      return;
    case State::Csi:
      if (byte >= 0x30 && byte <= 0x3F) {  // parameter bytes
        if (byte >= '0' && byte <= '9' && !parameterDone_) {
          if (parameterLength_ < parameter_.size()) parameter_[parameterLength_++] = byte;
        } else {
          parameterDone_ = true;
        }
      } else if (byte >= 0x20 && byte <= 0x2F) {  // intermediate bytes
        parameterDone_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishCsi(byte);
      } else {
        state_ = State::Ground;  // not a sequence after all: drop it
      }
      return;
    case State::Ss3:
      Emit(Extended(ScanOfLetter(byte)));
      state_ = State::Ground;
      return;
    case State::Ground: break;
  }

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
    Emit({BackspaceCode, Scan::Backspace});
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
