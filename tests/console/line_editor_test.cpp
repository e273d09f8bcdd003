#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/screen_text.h"

namespace {

using console::LineEditor;
using console::ScreenModel;
namespace Key = console::Key;

constexpr std::uint8_t Extended = 0;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t CtrlZ = 26;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t CtrlC = 3;

// A stream buffer and a screen, with lines typed as key scripts.
struct Typing {
  std::array<std::uint8_t, 128> Buffer{};
  std::uint16_t TemplateEnd = 0;
  ScreenModel Screen{20, 5};

  std::vector<std::uint8_t> Keys(const std::string& text) { return {text.begin(), text.end()}; }

  // Types the keys and Enter; gives the line that was entered.
  std::string Line(const std::vector<std::uint8_t>& keys) {
    LineEditor editor(Buffer, TemplateEnd, Screen);
    for (std::uint8_t key : keys) EXPECT_FALSE(editor.Feed(key));
    EXPECT_TRUE(editor.Feed(Key::Enter));
    TemplateEnd = static_cast<std::uint16_t>(editor.Length() + 2);
    EXPECT_EQ(Buffer[editor.Length()], 13);
    EXPECT_EQ(Buffer[editor.Length() + 1u], 10);
    return {Buffer.begin(), Buffer.begin() + editor.Length()};
  }
};

TEST(LineEditorTest, TypedCharactersAreStoredAndEchoed) {
  Typing typing;
  EXPECT_EQ(typing.Line(typing.Keys("39 12\xA0")), "39 12\xA0");
  EXPECT_EQ(TrimmedRow(typing.Screen, 0), "39 12\xA0");
  EXPECT_EQ(typing.Screen.Cursor(), (console::Position{0, 1}));
}

TEST(LineEditorTest, TheCharacterAfterThe126thIsNeitherStoredNorEchoed) {
  Typing typing;
  typing.Screen = ScreenModel(200, 5);
  const std::string line = typing.Line(typing.Keys(std::string(126, 'a') + "b"));
  EXPECT_EQ(line, std::string(126, 'a'));
  EXPECT_EQ(TrimmedRow(typing.Screen, 0), std::string(126, 'a'));
}

TEST(LineEditorTest, EraseKeys) {
  Typing typing;
  EXPECT_EQ(typing.Line({'a', 'b', 'c', Key::Backspace, 'd', 19 /* Ctrl-S */}), "ab");
  EXPECT_EQ(TrimmedRow(typing.Screen, 0), "ab");
  EXPECT_EQ(typing.Line({'x', 'y', Key::Escape, 'z'}), "z");
  EXPECT_EQ(typing.Line({'x', 'y', Key::CtrlA}), "");
  EXPECT_EQ(typing.Line({Key::Backspace, Key::Escape, 'q'}), "q");
}

TEST(LineEditorTest, BackspaceThenCtrlDBringsTheCharacterBack) {
  Typing typing;
  EXPECT_EQ(typing.Line({'4', '1', Key::Backspace, Key::CtrlD}), "41");
  EXPECT_EQ(TrimmedRow(typing.Screen, 0), "41");
}

TEST(LineEditorTest, CtrlFRecallsThePreviousLineWithoutItsLineEnd) {
  Typing typing;
  typing.Line(typing.Keys("0612345678"));
  EXPECT_EQ(typing.Line({Key::CtrlF}), "0612345678");
  // Typing over the first characters, then Ctrl-F completes from the template.
  EXPECT_EQ(typing.Line({'3', '9', Key::CtrlF}), "3912345678");
  EXPECT_EQ(typing.Line({Key::CtrlD, Key::CtrlD, Key::CtrlD}), "391");
  // The template is now the shorter line; recall stops at its end.
  EXPECT_EQ(typing.Line({Key::CtrlF, Key::CtrlD}), "391");
}

TEST(LineEditorTest, TheTemplateEndsWhereTheTypingEnded) {
  // Whatever the buffer holds beyond the longest line typed is no template.
  Typing typing;
  typing.Buffer.fill('4');
  EXPECT_EQ(typing.Line({'0', '0', '0', '0', '0', Key::Backspace, Key::Backspace, Key::Backspace,
                         Key::Backspace, Key::Backspace, Key::CtrlF}),
            "00000");
  Typing first;
  first.Buffer.fill('4');
  EXPECT_EQ(first.Line({Key::CtrlF, Key::CtrlD}), "");  // no line before: nothing to take
}

TEST(LineEditorTest, ErasedCharactersStayInTheTemplate) {
  Typing typing;
  EXPECT_EQ(typing.Line({'a', 'b', 'c', 'd', Key::Escape, 'x'}), "x");
  EXPECT_EQ(typing.Line({Key::CtrlF}), "x");  // the CR after x ends the recall
  Typing fresh;
  LineEditor editor(fresh.Buffer, 0, fresh.Screen);
  for (std::uint8_t key :
       std::vector<std::uint8_t>{'a', 'b', 'c', Key::Backspace, Key::Backspace, Key::CtrlF}) {
    editor.Feed(key);
  }
  EXPECT_EQ(editor.Length(), 3);  // recalled from the erased characters
}

TEST(LineEditorTest, ErasingAfterAWrapStopsAtTheLeftColumn) {
  Typing typing;
  typing.Screen = ScreenModel(5, 4);
  typing.Screen.Put('>');
  LineEditor editor(typing.Buffer, 0, typing.Screen);
  for (char c : std::string("abcd")) editor.Feed(static_cast<std::uint8_t>(c));
  EXPECT_EQ(typing.Screen.Cursor(), (console::Position{0, 1}));
  editor.Feed(Key::Backspace);
  EXPECT_EQ(editor.Length(), 3);
  EXPECT_EQ(typing.Screen.Cursor(), (console::Position{0, 1}));
  EXPECT_EQ(TrimmedRow(typing.Screen, 0), ">abcd");  // the erased d stays visible above
}

TEST(LineEditorTest, OtherKeysChangeNothing) {
  Typing typing;
  typing.Line(typing.Keys("12"));
  EXPECT_EQ(typing.Line({Extended, Extended, Tab, CtrlZ, LineFeed, CtrlC, 2, 31, '5'}), "5");
  EXPECT_EQ(TrimmedRow(typing.Screen, 1), "5");
}

}  // namespace
