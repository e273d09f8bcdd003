#pragma once

#include <cstdint>
#include <vector>

#include "console/code_page.h"
#include "console/screen_model.h"

// The screen as cells of a glyph and a PC attribute, row by row, for a
// console that is written cell by cell instead of with sequences, and
// takes the PC's attributes as they are.
namespace console {

struct CellImage {
  std::vector<char16_t> Glyphs;
  std::vector<std::uint8_t> Attributes;
  std::uint16_t Columns = 0;
  std::uint16_t Rows = 0;
  Position Cursor;
};

inline CellImage ImageOf(const ScreenModel& screen) {
  CellImage image;
  image.Columns = screen.Columns();
  image.Rows = screen.Rows();
  image.Cursor = screen.Cursor();
  image.Glyphs.reserve(static_cast<std::size_t>(image.Columns) * image.Rows);
  image.Attributes.reserve(image.Glyphs.capacity());
  for (std::uint16_t row = 0; row < image.Rows; ++row) {
    for (std::uint16_t column = 0; column < image.Columns; ++column) {
      const Cell& cell = screen.At(column, row);
      // Every glyph of code page 437 lies in the basic plane.
      image.Glyphs.push_back(static_cast<char16_t>(CodePageGlyphs[cell.Code]));
      image.Attributes.push_back(cell.Attribute);
    }
  }
  return image;
}

}  // namespace console
