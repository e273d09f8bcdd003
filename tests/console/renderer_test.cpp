/*
 * Text goes into a ScreenModel through Show, a Renderer turns the model into bytes, and the checks
 * either compare those bytes exactly or play them into a TerminalScreen and compare it with the
 * model. A Renderer remembers what it sent before, so one renderer has to stay with one screen,
 * and Render answers with the difference since its last call. That is why many tests render once
 * and drop the result: it sets the starting point, and the next Render then holds just the change
 * under test.
 */
#include "console/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>

#include "console/code_page.h"
#include "support/screen_text.h"
#include "support/terminal_screen.h"

namespace {

using console::Renderer;
using console::ScreenModel;

// The terminal shows the model: every cell's glyph; the cells of one
// attribute in one style and those of different ones in different styles,
// the default in the terminal's own; the cursor where the model's is, and
// shown.
void ExpectShows(const TerminalScreen& terminal, const ScreenModel& model) {
  // emplace keeps the entry already there, so the first cell of an attribute sets its style and
  // later cells are compared with that one. The second map runs the other way and catches two
  // attributes that share a style.
  std::map<std::uint8_t, std::string> styles;
  std::map<std::string, std::uint8_t> attributes;
  for (std::uint16_t row = 0; row < model.Rows(); ++row) {
    for (std::uint16_t column = 0; column < model.Columns(); ++column) {
      const console::Cell cell = model.At(column, row);
      std::array<char, console::MaxGlyphBytes> glyph{};
      const std::size_t length = console::EncodeGlyph(cell.Code, glyph.data());
      // A failed ASSERT leaves this function but not its caller, so a caller that loops has to
      // look at HasFailure itself.
      ASSERT_EQ(terminal.Glyph(column, row), std::string(glyph.data(), length))
          << "column " << column << ", row " << row;
      const std::string& style = terminal.Style(column, row);
      EXPECT_EQ(styles.emplace(cell.Attribute, style).first->second, style);
      EXPECT_EQ(attributes.emplace(style, cell.Attribute).first->second, cell.Attribute);
      if (cell.Attribute == console::DefaultAttribute) {
        EXPECT_EQ(style, "");
      }
    }
  }
  EXPECT_EQ(terminal.Column(), model.Cursor().Column);
  EXPECT_EQ(terminal.Row(), model.Cursor().Row);
  EXPECT_TRUE(terminal.CursorShown());
}

TEST(RendererTest, TheTerminalShowsTheModelAfterEveryRender) {
  // The fixed seed and the plain modulo, in place of a library distribution, give the same steps
  // on every platform, so a failure can be repeated. The 15 w's are wider than the 12 columns and
  // force a wrap.
  std::mt19937 random(3);
  const std::string pieces[] = {"a",  "xyz", " ",        "\r",       "\r\n",
                                "\b", "\a",  "\xA0\x82", "\x1b\x01", std::string(15, 'w')};
  for (int run = 0; run < 50; ++run) {
    ScreenModel screen(12, 4, run % 2 == 0 ? console::DefaultAttribute : 0x1E);
    TerminalScreen terminal(12, 4);
    Renderer renderer;
    for (int step = 0; step < 40; ++step) {
      Show(screen, pieces[random() % std::size(pieces)]);
      terminal.Feed(renderer.Render(screen));
      ExpectShows(terminal, screen);
      if (HasFailure()) return;
    }
  }
}

TEST(RendererTest, AfterAResizeEverythingIsDrawnAgain) {
  ScreenModel screen(4, 2);
  Show(screen, "xy\r\nz");
  Renderer renderer;
  renderer.Render(screen);
  screen.Resize(6, 3);
  // The new terminal holds text this renderer never sent. Without Invalidate, the renderer would
  // work from its memory of the 4 by 2 picture and could leave the garbage standing in cells it
  // takes for blank.
  renderer.Invalidate();
  TerminalScreen terminal(6, 3);  // showing whatever it showed: nothing known
  terminal.Feed("garbage\r\nall over\r\nit");
  terminal.Feed(renderer.Render(screen));
  ExpectShows(terminal, screen);
}

TEST(RendererTest, SendsOnlyWhatChanged) {
  ScreenModel screen(10, 3);
  Renderer renderer;
  renderer.Render(screen);
  EXPECT_EQ(renderer.Render(screen), "");
  Show(screen, "\r\n  x");
  // The x lands in column 2 of row 1, counted from 0, which the sequence counts from 1 as 2;3. The
  // cursor is hidden during such a move, while the single backspace below goes out bare.
  EXPECT_EQ(renderer.Render(screen), "\x1b[?25l\x1b[2;3Hx\x1b[?25h");
  Show(screen, "\b");
  EXPECT_EQ(renderer.Render(screen), "\b");
}

TEST(RendererTest, GlyphsGoOutAsUtf8AndNeverAsControlBytes) {
  ScreenModel screen(10, 2);
  Renderer renderer;
  renderer.Render(screen);
  // The model stores ESC, 0x01 and tab as glyphs, so they must reach the terminal as ←, ☺ and ○;
  // sent raw, they would act as controls.
  Show(screen, "\xA0\x82\x93\x1b\x01\t\x7f");
  EXPECT_EQ(renderer.Render(screen), "áéô←☺○⌂");
}

TEST(RendererTest, AScrollIsSentAsAScroll) {
  ScreenModel screen(4, 3);
  Renderer renderer;
  Show(screen, "a\r\nb\r\nc");
  renderer.Render(screen);
  // After c the cursor is in column 1 of the bottom row. One backspace reaches column 0, the line
  // feed scrolls, and d fills the new row; b and c are not sent again.
  Show(screen, "\r\nd");
  // Scroll at the bottom row, then only the new cell.
  EXPECT_EQ(renderer.Render(screen), "\b\nd");
}

TEST(RendererTest, AttributesAndTheLastColumn) {
  ScreenModel screen(3, 2, 0x1E);  // yellow on blue
  TerminalScreen terminal(3, 2);
  Renderer renderer;
  terminal.Feed(renderer.Render(screen));
  ExpectShows(terminal, screen);
  EXPECT_NE(terminal.Style(0, 0), "") << "the screen's colours are sent";
  // Without autowrap the terminal's cursor stays on the last column; the
  // model's went to the next row.
  Show(screen, "abc");
  terminal.Feed(renderer.Render(screen));
  ExpectShows(terminal, screen);
}

// The attribute's colours as the sequence a terminal takes: the PC's
// colour order turned into ANSI's, the bright half (8 to 15) as 90 to 97,
// the background, and blinking.
TEST(RendererTest, EachAttributeAsItsColours) {
  // Take 0x1E: the low half is 14, which is bright 6, and 6 becomes ANSI 3, giving 93; the
  // background 1 becomes ANSI 4, giving 44. In 0xF9 the top bit adds the 5 for blinking, leaving
  // background 7 (47) and colour 9 (94).
  const std::pair<std::uint8_t, std::string> cases[] = {
      {0x01, "\x1b[0;34;40m"},   {0x04, "\x1b[0;31;40m"}, {0x06, "\x1b[0;33;40m"},
      {0x08, "\x1b[0;90;40m"},   {0x0F, "\x1b[0;97;40m"}, {0x1E, "\x1b[0;93;44m"},
      {0x70, "\x1b[0;30;47m"},   {0x4C, "\x1b[0;91;41m"}, {0x8F, "\x1b[0;97;40;5m"},
      {0xF9, "\x1b[0;94;47;5m"},
  };
  for (const auto& [attribute, sequence] : cases) {
    ScreenModel screen(2, 1, attribute);
    Show(screen, "x");
    Renderer renderer;
    // A first Render may send more than the colours, so the sequence is searched for, not compared
    // with the whole output.
    EXPECT_NE(renderer.Render(screen).find(sequence), std::string::npos)
        << "attribute " << int{attribute} << " as " << testing::PrintToString(sequence);
  }
}

TEST(RendererTest, TheCheapestWayToEachCell) {
  struct Case {
    const char* Name;
    std::string Before;
    std::string Shown;
    std::string Sent;
  };
  // The expected bytes follow from length: one blank is shorter than any move sequence, but six
  // blanks are longer than the four bytes of ESC [ 6 C. The prompt's blank changes no cell, yet
  // the cursor must pass it, and rewriting it does that in one byte.
  const Case cases[] = {
      {"a typed character is the character alone", "ab", "c", "c"},
      {"an erased one is backspace, blank, backspace", "abc", "\b \b", "\b \b"},
      {"the next line is CR LF", "ab", "\r\nx", "\r\nx"},
      {"a blank between words is rewritten", "ab", " cd", " cd"},
      {"a gap of many blanks is a move forward", "ab", "      cd", "\x1b[?25l\x1b[6Ccd\x1b[?25h"},
      {"a prompt's last blank is rewritten for the cursor", "ab:", " ", " "},
      {"back to the line's start", "abcdefgh", "\rX", "\rX"},
      {"a cell far away is a move to it", "", "\r\n\r\n     x", "\x1b[?25l\x1b[3;6Hx\x1b[?25h"},
  };
  for (const Case& c : cases) {
    ScreenModel screen(20, 5);
    Renderer renderer;
    Show(screen, c.Before);
    renderer.Render(screen);
    Show(screen, c.Shown);
    EXPECT_EQ(renderer.Render(screen), c.Sent) << c.Name;
  }
}

TEST(RendererTest, BellRingsOnce) {
  ScreenModel screen(4, 2);
  Renderer renderer;
  renderer.Render(screen);
  // A bell changes no cell and leaves the cursor, so it has to be sent even though the picture is
  // the same, and not again by the next Render.
  Show(screen, "\a");
  EXPECT_EQ(renderer.Render(screen), "\a");
  EXPECT_EQ(renderer.Render(screen), "");
}

}  // namespace
