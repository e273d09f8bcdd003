/*
 * Turns key codes into changes to a line buffer and echoes each change to the screen model. The
 * bytes up to length_ are the line typed so far; those from there to templateEnd_ can still be
 * recalled. Erasing only moves length_ back, so an erased character can be recalled until a typed
 * one overwrites it.
 */
#include "console/line_editor.h"

namespace console {

namespace {

using textio::Blank;
// Above any line length, so the loops of Erase and Recall end at their own bounds.
constexpr std::uint16_t All = 0xFFFF;

}  // namespace

bool LineEditor::Feed(std::uint8_t code) noexcept {
  switch (code) {
    case Key::Backspace:
    case Key::CtrlS: Erase(1); return false;
    case Key::Escape:
    case Key::CtrlA: Erase(All); return false;
    case Key::CtrlD: Recall(1); return false;
    case Key::CtrlF: Recall(All); return false;
    case Key::Enter:
      screen_.Put(textio::CarriageReturn);
      screen_.Put(textio::LineFeed);
      buffer_[length_] = textio::CarriageReturn;
      buffer_[length_ + 1u] = textio::LineFeed;
      return true;
    default:
      if (code >= Blank) Store(code);
      return false;  // other control codes and extended keys change nothing
  }
}

void LineEditor::Erase(std::uint16_t count) noexcept {
  for (; count > 0 && length_ > 0; --count) {
    screen_.Put(Key::Backspace);
    screen_.Put(Blank);
    screen_.Put(Key::Backspace);
    --length_;
  }
}

void LineEditor::Recall(std::uint16_t count) noexcept {
  // With "abc" CR LF as the template, templateEnd_ is 5, but recall stops at index 3, because CR
  // is below Blank.
  for (;
       count > 0 && length_ < templateEnd_ && length_ < MaxLineLength && buffer_[length_] >= Blank;
       --count) {
    screen_.Put(buffer_[length_]);
    ++length_;
  }
}

void LineEditor::Store(std::uint8_t code) noexcept {
  if (length_ >= MaxLineLength) return;
  buffer_[length_++] = code;
  screen_.Put(code);
  if (templateEnd_ < length_) templateEnd_ = length_;
}

}  // namespace console
