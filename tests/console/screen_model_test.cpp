#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace {

using console::Position;
using console::ScreenModel;

TEST(ScreenModelTest, LineAsWideAsTheWindowLeavesAnEmptyRow) {
  ScreenModel screen(10, 4);
  Show(screen, "0123456789\r\nx");
  EXPECT_EQ(Row(screen, 0), "0123456789");
  EXPECT_EQ(Row(screen, 1), "          ");
  EXPECT_EQ(Row(screen, 2), "x         ");
  EXPECT_EQ(screen.Cursor(), (Position{1, 2}));
}

TEST(ScreenModelTest, ScrollsAtTheBottomRow) {
  ScreenModel screen(5, 3);
  Show(screen, "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(Row(screen, 0), "b    ");
  EXPECT_EQ(Row(screen, 1), "c    ");
  EXPECT_EQ(Row(screen, 2), "d    ");
  EXPECT_EQ(screen.Scrolls(), 1u);
  Show(screen, "efghij");  // wraps on the bottom row: scrolls again
  EXPECT_EQ(Row(screen, 1), "defgh");
  EXPECT_EQ(Row(screen, 2), "ij   ");
  EXPECT_EQ(screen.Scrolls(), 2u);
}

TEST(ScreenModelTest, ControlCodes) {
  ScreenModel screen(8, 3);
  Show(screen, "ab\bc");  // backspace moves, erases nothing
  EXPECT_EQ(Row(screen, 0), "ac      ");
  Show(screen, "\b\b\b\b");  // never past the left column
  EXPECT_EQ(screen.Cursor(), (Position{0, 0}));
  Show(screen, "\a");  // the bell leaves the cursor
  EXPECT_EQ(screen.Cursor(), (Position{0, 0}));
  EXPECT_EQ(screen.Bells(), 1u);
  Show(screen, "\n");  // LF keeps the column
  Show(screen, "xy\rz");
  EXPECT_EQ(Row(screen, 1), "zy      ");
  Show(screen, "\t\x1b\x01");  // tab and other control codes are glyphs
  EXPECT_EQ(Row(screen, 1), "z\t\x1b\x01    ");
  EXPECT_EQ(screen.Cursor(), (Position{4, 1}));
}

TEST(ScreenModelTest, ClearBlanksInTheAttributeAndHomesTheCursor) {
  ScreenModel screen(4, 2, 0x1E);
  Show(screen, "abcdef");
  screen.Clear();
  EXPECT_EQ(Row(screen, 0), "    ");
  EXPECT_EQ(screen.At(3, 1).Attribute, 0x1E);
  EXPECT_EQ(screen.Cursor(), (Position{0, 0}));
}

TEST(ScreenModelTest, ResizeKeepsCellsFromTheTopLeftAndTheCursorInside) {
  ScreenModel screen(6, 3);
  Show(screen, "abcde\r\n\r\nxyz");
  screen.Resize(4, 2);
  EXPECT_EQ(Row(screen, 0), "abcd");
  EXPECT_EQ(screen.Cursor(), (Position{3, 1}));
  EXPECT_EQ(screen.WindowBottomRight(), (Position{3, 1}));
  screen.Resize(8, 4);
  EXPECT_EQ(Row(screen, 0), "abcd    ");
  EXPECT_EQ(Row(screen, 3), "        ");
  Show(screen, "12345");  // the window is the whole new screen
  EXPECT_EQ(Row(screen, 1), "   12345");
}

}  // namespace
