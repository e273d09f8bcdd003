#include "console/screen_model.h"

#include <algorithm>

#include "textio/characters.h"

namespace console {

namespace {

constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Bell = 7;

std::uint16_t Bounded(std::uint16_t size, std::uint16_t largest) noexcept {
  return std::clamp<std::uint16_t>(size, 1, largest);
}

}  // namespace

ScreenModel::ScreenModel(std::uint16_t columns, std::uint16_t rows, std::uint8_t attribute)
    : columns_(Bounded(columns, MaxColumns)),
      rows_(Bounded(rows, MaxRows)),
      cells_(static_cast<std::size_t>(columns_) * rows_, Cell{' ', attribute}),
      bottomRight_{static_cast<std::uint16_t>(columns_ - 1), static_cast<std::uint16_t>(rows_ - 1)},
      attribute_(attribute) {}

void ScreenModel::Show(std::uint8_t code) {
  switch (code) {
    case textio::CarriageReturn: cursor_.Column = topLeft_.Column; return;
    case textio::LineFeed: LineFeed(); return;
    case Backspace:
      if (cursor_.Column > topLeft_.Column) --cursor_.Column;
      return;
    case Bell: ++bells_; return;
    default:
      CellAt(cursor_.Column, cursor_.Row) = Cell{code, attribute_};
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
  for (std::uint16_t row = topLeft_.Row; row < bottomRight_.Row; ++row) {
    for (std::uint16_t column = topLeft_.Column; column <= bottomRight_.Column; ++column) {
      CellAt(column, row) = CellAt(column, static_cast<std::uint16_t>(row + 1));
    }
  }
  for (std::uint16_t column = topLeft_.Column; column <= bottomRight_.Column; ++column) {
    CellAt(column, bottomRight_.Row) = Cell{' ', attribute_};
  }
  ++scrolls_;
}

void ScreenModel::Clear() {
  for (std::uint16_t row = topLeft_.Row; row <= bottomRight_.Row; ++row) {
    for (std::uint16_t column = topLeft_.Column; column <= bottomRight_.Column; ++column) {
      CellAt(column, row) = Cell{' ', attribute_};
    }
  }
  cursor_ = topLeft_;
}

void ScreenModel::Resize(std::uint16_t columns, std::uint16_t rows) {
  columns = Bounded(columns, MaxColumns);
  rows = Bounded(rows, MaxRows);
  std::vector<Cell> cells(static_cast<std::size_t>(columns) * rows, Cell{' ', attribute_});
  for (std::uint16_t row = 0; row < std::min(rows, rows_); ++row) {
    for (std::uint16_t column = 0; column < std::min(columns, columns_); ++column) {
      cells[static_cast<std::size_t>(row) * columns + column] = At(column, row);
    }
  }
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
  topLeft_ = {0, 0};
  bottomRight_ = {static_cast<std::uint16_t>(columns - 1), static_cast<std::uint16_t>(rows - 1)};
  cursor_.Column = std::min(cursor_.Column, bottomRight_.Column);
  cursor_.Row = std::min(cursor_.Row, bottomRight_.Row);
}

}  // namespace console
