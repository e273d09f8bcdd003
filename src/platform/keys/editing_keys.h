#pragma once

#include <cstdint>

// The control keys that the program acts on, by the code each types: those
// of the line editor (console/line_editor.h), the console's repaint and the
// break. Every other control key types nothing the program acts on.
namespace platform::keys {

inline constexpr std::uint8_t CtrlA = 1;   // erases the whole line
inline constexpr std::uint8_t CtrlC = 3;   // the break
inline constexpr std::uint8_t CtrlD = 4;   // takes one more character of the previous line
inline constexpr std::uint8_t CtrlF = 6;   // takes the rest of the previous line
inline constexpr std::uint8_t CtrlL = 12;  // draws the whole screen again
inline constexpr std::uint8_t CtrlS = 19;  // erases the last character

inline constexpr std::uint8_t EditingControls[] = {CtrlA, CtrlC, CtrlD, CtrlF, CtrlL, CtrlS};

// Whether a control character typed with Ctrl is one the program acts on.
constexpr bool IsEditingControl(char16_t unit) noexcept {
  for (const std::uint8_t control : EditingControls) {
    if (unit == control) return true;
  }
  return false;
}

}  // namespace platform::keys
