#pragma once

#include <cstdint>
#include <string>

#include "console/screen_model.h"

// Screens written and read as text, for the console tests.

// Shows every byte of text on the screen, control codes included.
inline void Show(console::ScreenModel& screen, const std::string& text) {
  for (const char c : text) screen.Put(static_cast<std::uint8_t>(c));
}

// The codes of one row, trailing blanks included.
inline std::string Row(const console::ScreenModel& screen, std::uint16_t row) {
  std::string text;
  for (std::uint16_t column = 0; column < screen.Columns(); ++column) {
    text += static_cast<char>(screen.At(column, row).Code);
  }
  return text;
}

// The codes of one row without its trailing blanks.
inline std::string TrimmedRow(const console::ScreenModel& screen, std::uint16_t row) {
  std::string text = Row(screen, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
