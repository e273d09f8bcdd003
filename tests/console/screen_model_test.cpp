#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The screen as rows of text, top to bottom.
std::vector<std::string> Rows(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (std::uint16_t row = 0; row < screen.Rows(); ++row) rows.push_back(Row(screen, row));
  return rows;
}

TEST(ScreenModelTest, FewerRowsHideThoseBelowTheCursorThenThoseAbove) {
  ScreenModel screen(6, 5);
  Show(screen, "abcde\r\n12\r\nxyz");  // the cursor on the third row
  const std::vector<std::string> before = Rows(screen);
  screen.Resize(6, 3);
  EXPECT_EQ(Rows(screen), (std::vector<std::string>{"abcde ", "12    ", "xyz   "}));
  EXPECT_EQ(screen.Cursor(), (Position{3, 2}));
  EXPECT_EQ(screen.WindowBottomRight(), (Position{5, 2}));
  screen.Resize(6, 1);  // the cursor's row stays in view
  EXPECT_EQ(Rows(screen), (std::vector<std::string>{"xyz   "}));
  EXPECT_EQ(screen.Cursor(), (Position{3, 0}));
  screen.Resize(6, 5);
  EXPECT_EQ(Rows(screen), before);
  EXPECT_EQ(screen.Cursor(), (Position{3, 2}));
  screen.Resize(6, 6);  // then blank rows
  EXPECT_EQ(Row(screen, 5), "      ");
}

TEST(ScreenModelTest, FewerColumnsKeepTheCellsBeyondTheMargin) {
  ScreenModel screen(6, 3);
  Show(screen, "abcde\r\nxyz");
  screen.Resize(4, 3);
  EXPECT_EQ(Row(screen, 0), "abcd");
  EXPECT_EQ(screen.Cursor(), (Position{3, 1}));
  Show(screen, "1");  // and wraps at the new margin
  EXPECT_EQ(Row(screen, 1), "xyz1");
  EXPECT_EQ(screen.Cursor(), (Position{0, 2}));
  screen.Resize(8, 3);
  EXPECT_EQ(Rows(screen), (std::vector<std::string>{"abcde   ", "xyz1    ", "        "}));
}

TEST(ScreenModelTest, OutputWhileSmallThenGrowing) {
  ScreenModel screen(5, 3);
  Show(screen, "a\r\nb\r\nc");
  screen.Resize(5, 2);    // "a" out of view above
  Show(screen, "\r\nd");  // scrolls "b" away
  EXPECT_EQ(Rows(screen), (std::vector<std::string>{"c    ", "d    "}));
  screen.Resize(5, 3);
  EXPECT_EQ(Rows(screen), (std::vector<std::string>{"a    ", "c    ", "d    "}));
  Show(screen, "e");
  EXPECT_EQ(Row(screen, 2), "de   ");
}

}  // namespace
