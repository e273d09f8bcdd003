#pragma once

#include <cstdint>
#include <vector>

// The text screen as the program sees it: cells of a character code and a
// display attribute, a cursor, and the output window (here always the whole
// screen). It knows the rules of showing characters and nothing of
// terminals: the renderer brings a terminal up to date with it.
namespace console {

inline constexpr std::uint8_t DefaultAttribute = 0x07;  // light grey on black

// The largest screen the model takes; a terminal that reports more is used
// from its top-left corner. Bounds the memory of an absurd reported size.
inline constexpr std::uint16_t MaxColumns = 1000;
inline constexpr std::uint16_t MaxRows = 1000;

struct Cell {
  std::uint8_t Code = ' ';
  std::uint8_t Attribute = DefaultAttribute;
  friend constexpr bool operator==(Cell, Cell) = default;
};

struct Position {
  std::uint16_t Column = 0;
  std::uint16_t Row = 0;
  friend constexpr bool operator==(Position, Position) = default;
};

class ScreenModel {
 public:
  ScreenModel(std::uint16_t columns, std::uint16_t rows, std::uint8_t attribute = DefaultAttribute);

  // Puts one code at the cursor: CR, LF, backspace and bell act, every
  // other code is stored as a glyph; the cursor wraps and the window scrolls.
  void Put(std::uint8_t code);
  // Blanks the window in the current attribute; the cursor to its top left.
  void Clear();
  // A new screen size (1 to the largest in each direction), as a terminal
  // takes it: with fewer rows, those below the cursor go out of view, and
  // then those above it, so that the cursor's row stays in view; with more,
  // they come back in the reverse order, and blank rows follow; fewer columns keep the cells beyond
  // the margin, and more show them again. So shrinking and growing back with no output in between
  // gives the earlier screen exactly. The window becomes the whole screen, the cells keep their
  // place from the top left, the cursor stays inside.
  void Resize(std::uint16_t columns, std::uint16_t rows);

  std::uint16_t Columns() const noexcept { return columns_; }
  std::uint16_t Rows() const noexcept { return rows_; }
  const Cell& At(std::uint16_t column, std::uint16_t row) const noexcept {
    return cells_[static_cast<std::size_t>(row) * width_ + column];
  }
  Position Cursor() const noexcept { return cursor_; }
  Position WindowBottomRight() const noexcept { return bottomRight_; }

  // How often the window has scrolled, and how many bells rang, in all.
  std::uint64_t Scrolls() const noexcept { return scrolls_; }
  std::uint64_t Bells() const noexcept { return bells_; }

 private:
  Cell& CellAt(std::uint16_t column, std::uint16_t row) noexcept {
    return cells_[static_cast<std::size_t>(row) * width_ + column];
  }
  void LineFeed();
  void Widen(std::uint16_t width);
  void Shrink(std::uint16_t rows);
  void Grow(std::uint16_t rows);
  void ScrollUp();

  std::uint16_t columns_;
  std::uint16_t rows_;
  std::uint16_t width_;      // of every stored row: the widest the screen has been
  std::vector<Cell> cells_;  // rows_ rows of width_ cells
  // Rows out of view after a shrink, width_ cells each: above, the topmost
  // first; below, the nearest to the window first.
  std::vector<Cell> above_;
  std::vector<Cell> below_;
  Position cursor_;
  Position topLeft_;
  Position bottomRight_;
  std::uint8_t attribute_;
  std::uint64_t scrolls_ = 0;
  std::uint64_t bells_ = 0;
};

}  // namespace console
