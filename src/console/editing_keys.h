#pragma once

#include <cstdint>

// The control keys that the program acts on, by the code each types: those
// of the line editor (console/line_editor.h), the console's repaint and the
// break. Every other control key types nothing the program acts on. The
// console hands them to the terminal when it takes it, for a system whose
// console must be told which keys typed with Ctrl to let through.
namespace console::keys {

inline constexpr std::uint8_t CtrlA = 1;   // erases the whole line
inline constexpr std::uint8_t CtrlC = 3;   // the break
inline constexpr std::uint8_t CtrlD = 4;   // takes one more character of the previous line
inline constexpr std::uint8_t CtrlF = 6;   // takes the rest of the previous line
inline constexpr std::uint8_t CtrlL = 12;  // draws the whole screen again
inline constexpr std::uint8_t CtrlS = 19;  // erases the last character

inline constexpr std::uint8_t EditingControls[] = {CtrlA, CtrlC, CtrlD, CtrlF, CtrlL, CtrlS};

}  // namespace console::keys
