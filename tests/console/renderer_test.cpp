#include "console/renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace {

using console::Renderer;
using console::ScreenModel;

TEST(RendererTest, FirstRenderClearsThenDrawsAndPlacesTheCursor) {
  ScreenModel screen(10, 3);
  Show(screen, "ab");
  Renderer renderer;
  EXPECT_EQ(renderer.Render(screen),
            "\x1b[?25l\x1b[0m\x1b[H\x1b[2J"
            "ab"
            "\x1b[?25h");
}

TEST(RendererTest, SendsOnlyWhatChanged) {
  ScreenModel screen(10, 3);
  Renderer renderer;
  renderer.Render(screen);
  EXPECT_EQ(renderer.Render(screen), "");
  Show(screen, "\r\n  x");
  EXPECT_EQ(renderer.Render(screen), "\x1b[?25l\x1b[2;3Hx\x1b[?25h");
  Show(screen, "\b");
  EXPECT_EQ(renderer.Render(screen), "\b");
}

TEST(RendererTest, GlyphsGoOutAsUtf8AndNeverAsControlBytes) {
  ScreenModel screen(10, 2);
  Renderer renderer;
  renderer.Render(screen);
  Show(screen, "\xA0\x82\x93\x1b\x01\t\x7f");
  EXPECT_EQ(renderer.Render(screen), "áéô←☺○⌂");
}

TEST(RendererTest, AScrollIsSentAsAScroll) {
  ScreenModel screen(4, 3);
  Renderer renderer;
  Show(screen, "a\r\nb\r\nc");
  renderer.Render(screen);
  Show(screen, "\r\nd");
  // Scroll at the bottom row, then only the new cell.
  EXPECT_EQ(renderer.Render(screen), "\b\nd");
}

TEST(RendererTest, AttributesAndTheLastColumn) {
  ScreenModel screen(3, 2, 0x1E);  // yellow on blue
  Renderer renderer;
  EXPECT_EQ(renderer.Render(screen),
            "\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[0;93;44m   \x1b[2;1H   \x1b[1;1H\x1b[?25h");
  // Without autowrap the terminal's cursor stays on the last column, so it
  // is put where the model's went explicitly.
  Show(screen, "abc");
  EXPECT_EQ(renderer.Render(screen), "\x1b[?25labc\x1b[2;1H\x1b[?25h");
}

TEST(RendererTest, TheCheapestWayToEachCell) {
  struct Case {
    const char* Name;
    std::string Before;
    std::string Shown;
    std::string Sent;
  };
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
  Show(screen, "\a");
  EXPECT_EQ(renderer.Render(screen), "\a");
  EXPECT_EQ(renderer.Render(screen), "");
}

TEST(RendererTest, InvalidateRedrawsEverything) {
  ScreenModel screen(4, 2);
  Show(screen, "xy");
  Renderer renderer;
  renderer.Render(screen);
  renderer.Invalidate();
  EXPECT_EQ(renderer.Render(screen),
            "\x1b[?25l\x1b[0m\x1b[H\x1b[2J"
            "xy"
            "\x1b[?25h");
  screen.Resize(6, 3);
  EXPECT_EQ(renderer.Render(screen),
            "\x1b[?25l\x1b[0m\x1b[H\x1b[2J"
            "xy"
            "\x1b[?25h");
}

}  // namespace
