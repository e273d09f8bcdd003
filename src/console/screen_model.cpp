/*
 * Keeps a grid of character cells and applies output codes and size changes to it. Put writes at
 * the cursor and goes through LineFeed to ScrollUp when the bottom row is passed. Resize first
 * widens the stored rows if needed, then moves rows between the grid and the two stores of hidden
 * rows. Scrolls and bells are only counted here, and the renderer compares the counts with its own
 * to catch up.
 */
#include "console/screen_model.h"

#include <algorithm>

#include "textio/characters.h"

namespace console {

namespace {

using textio::Backspace;
using textio::Bell;

// A size of 0 becomes 1, so the "- 1" in the bottom right corner cannot wrap around.
std::uint16_t Bounded(std::uint16_t size, std::uint16_t largest) noexcept {
  return std::clamp<std::uint16_t>(size, 1, largest);
}

}  // namespace

ScreenModel::ScreenModel(std::uint16_t columns, std::uint16_t rows, std::uint8_t attribute)
    : columns_(Bounded(columns, MaxColumns)),
      rows_(Bounded(rows, MaxRows)),
      width_(columns_),
      cells_(static_cast<std::size_t>(width_) * rows_, Cell{' ', attribute}),
      bottomRight_{static_cast<std::uint16_t>(columns_ - 1), static_cast<std::uint16_t>(rows_ - 1)},
      attribute_(attribute) {}

void ScreenModel::Put(std::uint8_t code) {
  switch (code) {
    case textio::CarriageReturn: cursor_.Column = topLeft_.Column; return;
    case textio::LineFeed: LineFeed(); return;
    case Backspace:
      if (cursor_.Column > topLeft_.Column) --cursor_.Column;
      return;
    case Bell: ++bells_; return;
    default:
      CellAt(cursor_.Column, cursor_.Row) = Cell{code, attribute_};
      // The wrap happens at once, not at the next character: on 80 columns a glyph in column 79
      // leaves the cursor in column 0 of the next row, and on the bottom row it scrolls.
      if (++cursor_.Column > bottomRight_.Column) {
        cursor_.Column = topLeft_.Column;
        LineFeed();
      }
      return;
  }
}

void ScreenModel::LineFeed() {
  if (cursor_.Row >= bottomRight_.Row) {
    ScrollUp();
  } else {
    ++cursor_.Row;
  }
}

void ScreenModel::ScrollUp() {
  // Whole stored rows move, the cells beyond the margin with them.
  const auto row = static_cast<std::ptrdiff_t>(width_);
  // The ranges overlap, which std::copy allows because the destination starts before the source.
  // With a single row nothing is copied and the fill blanks it.
  std::copy(cells_.begin() + row, cells_.end(), cells_.begin());
  std::fill(cells_.end() - row, cells_.end(), Cell{' ', attribute_});
  ++scrolls_;
}

void ScreenModel::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', attribute_});
  cursor_ = topLeft_;
}

void ScreenModel::Widen(std::uint16_t width) {
  const auto relaid = [&](const std::vector<Cell>& rows) {
    std::vector<Cell> wide(rows.size() / width_ * width, Cell{' ', attribute_});
    for (std::size_t row = 0; row < rows.size() / width_; ++row) {
      std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(row * width_), width_,
                  wide.begin() + static_cast<std::ptrdiff_t>(row * width));
    }
    return wide;
  };
  // All three are laid out with the old width_, which must not change before the last is done.
  // Going from 80 to 100, row 2 moves from index 160 to 200.
  std::vector<Cell> cells = relaid(cells_);
  std::vector<Cell> above = relaid(above_);
  std::vector<Cell> below = relaid(below_);
  cells_ = std::move(cells);
  above_ = std::move(above);
  below_ = std::move(below);
  width_ = width;
}

// From 25 rows to 20 with the cursor on row 22, drop is 5: two rows go from the bottom, three from
// the top, and the cursor lands on row 19.
void ScreenModel::Shrink(std::uint16_t rows) {
  const std::uint16_t drop = rows_ - rows;
  // The rows below the cursor first, then those above it: the cursor's row
  // stays in view.
  const auto fromBottom = static_cast<std::ptrdiff_t>(std::min<int>(drop, rows_ - 1 - cursor_.Row));
  const std::ptrdiff_t fromTop = drop - fromBottom;
  const auto width = static_cast<std::ptrdiff_t>(width_);
  below_.insert(below_.begin(), cells_.end() - fromBottom * width, cells_.end());
  cells_.erase(cells_.end() - fromBottom * width, cells_.end());
  above_.insert(above_.end(), cells_.begin(), cells_.begin() + fromTop * width);
  cells_.erase(cells_.begin(), cells_.begin() + fromTop * width);
  cursor_.Row = static_cast<std::uint16_t>(cursor_.Row - fromTop);
  // Out of view for good beyond the largest screen.
  const auto most = static_cast<std::ptrdiff_t>(std::size_t{MaxRows} * width_);
  // The rows farthest from the window are given up: the front of above_, the end of below_.
  if (static_cast<std::ptrdiff_t>(above_.size()) > most) {
    above_.erase(above_.begin(), above_.end() - most);
  }
  if (static_cast<std::ptrdiff_t>(below_.size()) > most) {
    below_.erase(below_.begin() + most, below_.end());
  }
}

void ScreenModel::Grow(std::uint16_t rows) {
  // The reverse of shrinking: the rows above come back first, then those
  // below, then blank ones.
  const auto width = static_cast<std::ptrdiff_t>(width_);
  std::ptrdiff_t add = rows - rows_;
  // Undoing the shrink from 25 to 20 takes three rows from the end of above_, which puts the
  // cursor back from row 19 to 22, then two from the front of below_.
  const std::ptrdiff_t fromAbove =
      std::min<std::ptrdiff_t>(add, static_cast<std::ptrdiff_t>(above_.size()) / width);
  cells_.insert(cells_.begin(), above_.end() - fromAbove * width, above_.end());
  above_.erase(above_.end() - fromAbove * width, above_.end());
  cursor_.Row = static_cast<std::uint16_t>(cursor_.Row + fromAbove);
  add -= fromAbove;
  const std::ptrdiff_t fromBelow =
      std::min<std::ptrdiff_t>(add, static_cast<std::ptrdiff_t>(below_.size()) / width);
  cells_.insert(cells_.end(), below_.begin(), below_.begin() + fromBelow * width);
  below_.erase(below_.begin(), below_.begin() + fromBelow * width);
  add -= fromBelow;
  cells_.insert(cells_.end(), static_cast<std::size_t>(add * width), Cell{' ', attribute_});
}

void ScreenModel::Resize(std::uint16_t columns, std::uint16_t rows) {
  columns = Bounded(columns, MaxColumns);
  rows = Bounded(rows, MaxRows);
  // Widening comes first so that rows moved in or out have the same width as the stored ones.
  // rows_ keeps the old count until both tests are done, so at most one of Shrink and Grow runs.
  // Fewer columns leave width_ alone, which is why cells past the margin survive.
  if (columns > width_) Widen(columns);
  if (rows < rows_) Shrink(rows);
  if (rows > rows_) Grow(rows);
  columns_ = columns;
  rows_ = rows;
  topLeft_ = {0, 0};
  bottomRight_ = {static_cast<std::uint16_t>(columns - 1), static_cast<std::uint16_t>(rows - 1)};
  cursor_.Column = std::min(cursor_.Column, bottomRight_.Column);
  cursor_.Row = std::min(cursor_.Row, bottomRight_.Row);
}

}  // namespace console
