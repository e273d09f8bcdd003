#pragma once

#include <cstdint>
#include <span>

#include "console/editing_keys.h"
#include "console/screen_model.h"
#include "textio/characters.h"

// Edits one typed line in a stream's buffer, fed one key code at a time.
// The buffer still holds the previous line, the template, which Ctrl-D and
// Ctrl-F recall character by character; erased characters stay in the
// buffer as part of the template.
namespace console {

inline constexpr std::uint16_t MaxLineLength = 126;  // the buffer less the line end

namespace Key {
using keys::CtrlA;
using keys::CtrlD;
using keys::CtrlF;
using keys::CtrlS;
inline constexpr std::uint8_t Backspace = textio::Backspace;
inline constexpr std::uint8_t Enter = textio::CarriageReturn;
inline constexpr std::uint8_t Escape = textio::Escape;
}  // namespace Key

class LineEditor {
 public:
  // templateEnd: the length of the previous line with its line end, 0 before
  // the first line.
  LineEditor(std::span<std::uint8_t> buffer, std::uint16_t templateEnd,
             ScreenModel& screen) noexcept
      : buffer_(buffer), templateEnd_(templateEnd), screen_(screen) {}

  // Acts on one key; true once Enter has ended the line, which then stands
  // in the buffer followed by CR LF.
  bool Feed(std::uint8_t code) noexcept;

  std::uint16_t Length() const noexcept { return length_; }

 private:
  void Erase(std::uint16_t count) noexcept;
  void Recall(std::uint16_t count) noexcept;
  void Store(std::uint8_t code) noexcept;

  std::span<std::uint8_t> buffer_;
  std::uint16_t length_ = 0;
  std::uint16_t templateEnd_;
  ScreenModel& screen_;
};

}  // namespace console
