/*
 * Checks that a screen's image lists its cells row by row, blanks included, as UTF-16 glyphs
 * beside one attribute byte each, and carries the cursor's position.
 */
#include "console/cell_image.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace {

TEST(CellImageTest, EveryCellAsItsGlyphAndAttribute) {
  console::ScreenModel screen(3, 2, 0x1E);
  Show(screen, "\xA0\x01\r\nx");
  const console::CellImage image = console::ImageOf(screen);
  EXPECT_EQ(image.Columns, 3);
  EXPECT_EQ(image.Rows, 2);
  EXPECT_EQ(image.Glyphs, (std::vector<char16_t>{u'á', u'☺', u' ', u'x', u' ', u' '}));
  EXPECT_EQ(image.Attributes, std::vector<std::uint8_t>(6, 0x1E));
  EXPECT_EQ(image.Cursor, (console::Position{1, 1}));
}

}  // namespace
