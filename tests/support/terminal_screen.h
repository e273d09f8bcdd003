#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A terminal, as far as the console's renderer speaks to one: it shows the
// bytes it is sent, so that a test can look at the screen they make rather
// than at the bytes. Autowrap is off: a glyph in the last column leaves the
// cursor there. It knows CR, LF (scrolling at the bottom), backspace, bell,
// UTF-8 glyphs, and the sequences ESC [ row ; column H, ESC [ n C,
// ESC [ 2 J, ESC [ ... m and ESC [ ? 25 l / h; anything else fails the test.
class TerminalScreen {
 public:
  TerminalScreen(std::size_t columns, std::size_t rows)
      : columns_(columns), rows_(rows), cells_(columns * rows) {}

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = Take(bytes, i);
  }

  // What a cell shows: its glyph's bytes, and the parameters of the
  // attribute sequence it was written in ("" for the terminal's own).
  const std::string& Glyph(std::size_t column, std::size_t row) const {
    return cells_[row * columns_ + column].Glyph;
  }
  const std::string& Style(std::size_t column, std::size_t row) const {
    return cells_[row * columns_ + column].Style;
  }
  std::size_t Column() const { return column_; }
  std::size_t Row() const { return row_; }
  bool CursorShown() const { return cursorShown_; }
  int Bells() const { return bells_; }

 private:
  struct Cell {
    std::string Glyph = " ";
    std::string Style;
  };

  std::size_t Take(std::string_view bytes, std::size_t i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    switch (byte) {
      case '\r': column_ = 0; return i + 1;
      case '\n': LineFeed(); return i + 1;
      case '\b': column_ -= column_ > 0 ? 1 : 0; return i + 1;
      case '\a': ++bells_; return i + 1;
      case 0x1B: return Sequence(bytes, i);
      default: break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      ADD_FAILURE() << "a control byte sent as it is: " << int{byte};
      return i + 1;
    }
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    cells_[row_ * columns_ + column_] = {std::string(bytes.substr(i, length)), style_};
    if (column_ + 1 < columns_) ++column_;
    return i + length;
  }

  void LineFeed() {
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(columns_));
    cells_.resize(columns_ * rows_, Cell{" ", style_});
  }

  std::size_t Sequence(std::string_view bytes, std::size_t i) {
    std::size_t end = i + 2;
    if (end > bytes.size() || bytes[i + 1] != '[') {
      ADD_FAILURE() << "an escape that is no control sequence";
      return bytes.size();
    }
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    if (end == bytes.size()) {
      ADD_FAILURE() << "a control sequence cut off";
      return end;
    }
    const std::string parameters(bytes.substr(i + 2, end - i - 2));
    const char final = bytes[end];
    const std::vector<int> numbers = Numbers(parameters);
    const auto number = [&numbers](std::size_t n, int otherwise) {
      return n < numbers.size() && numbers[n] > 0 ? numbers[n] : otherwise;
    };
    if (final == 'H') {
      row_ = std::min<std::size_t>(static_cast<std::size_t>(number(0, 1)), rows_) - 1;
      column_ = std::min<std::size_t>(static_cast<std::size_t>(number(1, 1)), columns_) - 1;
    } else if (final == 'C') {
      column_ = std::min(column_ + static_cast<std::size_t>(number(0, 1)), columns_ - 1);
    } else if (final == 'J' && parameters == "2") {
      cells_.assign(columns_ * rows_, Cell{" ", style_});
    } else if (final == 'm') {
      style_ = parameters == "0" || parameters.empty() ? "" : parameters;
    } else if ((final == 'l' || final == 'h') && parameters == "?25") {
      cursorShown_ = final == 'h';
    } else {
      ADD_FAILURE() << "a sequence this terminal does not know: ESC [" << parameters << final;
    }
    return end + 1;
  }

  static std::vector<int> Numbers(const std::string& parameters) {
    std::vector<int> numbers(1, 0);
    for (const char c : parameters) {
      if (c == ';') {
        numbers.push_back(0);
      } else if (c >= '0' && c <= '9') {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    return numbers;
  }

  std::size_t columns_;
  std::size_t rows_;
  std::vector<Cell> cells_;
  std::size_t column_ = 0;
  std::size_t row_ = 0;
  std::string style_;
  bool cursorShown_ = true;
  int bells_ = 0;
};
