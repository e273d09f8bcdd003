/*
 * Checks how a Windows key event becomes the bytes a terminal would send, and which event ends the
 * wait after a failure. Single events run through a table, each with its own empty pending half,
 * so no row depends on the one before. Characters outside the 16-bit range arrive as two events,
 * so their test passes one pending half through successive calls, and the order of those calls
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/editing_keys.h"
#include "platform/windows/key_event.h"

namespace {

using platform::windows::KeyEvent;
namespace VirtualKey = platform::windows::VirtualKey;
namespace Modifier = platform::windows::Modifier;

constexpr std::uint32_t Ctrl = Modifier::LeftCtrl;
constexpr std::uint32_t Alt = Modifier::LeftAlt;
// Shares the LeftCtrl bit with Ctrl, so a test for Ctrl alone would also match AltGr. The right
// Alt bit tells them apart: AltGr+Q types a backslash, while left Ctrl with left Alt types
// nothing.
constexpr std::uint32_t AltGr = Modifier::RightAlt | Modifier::LeftCtrl;  // as Windows reports it

std::string BytesOf(const KeyEvent& event) {
  platform::windows::PendingHalf pending;
  std::uint8_t out[64];
  const std::size_t n = platform::windows::BytesOfKey(
      event, pending, console::keys::EditingControls, out, sizeof out);
  // Built from the count, since the buffer has no terminator; a count of 0 gives the empty string
  // that ignored keys expect.
  return {reinterpret_cast<const char*>(out), n};
}

struct KeyCase {
  const char* Name;
  // In order: pressed or let go, virtual key, UTF-16 unit, modifiers, repeat count.
  KeyEvent Event;
  std::string Bytes;  // empty: ignored
};

TEST(KeyEventTest, EveryModifierOfTheKeysTheEditorKnows) {
  // Expected text is UTF-8: U+00E1 splits into 3 and 0x21, giving C3 A1. Esc is expected as the
  // five bytes ESC [ 2 7 u, never as a lone 0x1B. Letting a key go types nothing except for Alt,
  // whose release delivers the character composed on the keypad.
  const KeyCase cases[] = {
      {"enter", {true, VirtualKey::Enter, u'\r', 0, 1}, "\r"},
      {"ctrl+enter (ctrl-j)", {true, VirtualKey::Enter, u'\n', Ctrl, 1}, ""},
      {"alt+enter", {true, VirtualKey::Enter, u'\r', Alt, 1}, ""},
      {"backspace", {true, VirtualKey::Backspace, u'\b', 0, 1}, "\x7f"},
      {"alt+backspace", {true, VirtualKey::Backspace, u'\b', Alt, 1}, ""},
      {"ctrl+backspace", {true, VirtualKey::Backspace, 0x7F, Ctrl, 1}, ""},
      {"esc", {true, VirtualKey::Escape, 0x1B, 0, 1}, "\x1b[27u"},
      {"alt+esc", {true, VirtualKey::Escape, 0x1B, Alt, 1}, ""},
      {"tab", {true, VirtualKey::Tab, u'\t', 0, 1}, "\t"},
      {"a letter", {true, 'A', u'a', 0, 1}, "a"},
      {"a letter, repeated", {true, 'A', u'a', 0, 3}, "aaa"},
      {"an accented letter", {true, 0xDE, u'á', 0, 1}, "\xc3\xa1"},
      {"alt+letter", {true, 'A', u'a', Alt, 1}, ""},
      {"ctrl+a", {true, 'A', 0x01, Ctrl, 1}, "\x01"},
      {"ctrl+s", {true, 'S', 0x13, Ctrl, 1}, "\x13"},
      {"ctrl+d", {true, 'D', 0x04, Ctrl, 1}, "\x04"},
      {"ctrl+f", {true, 'F', 0x06, Ctrl, 1}, "\x06"},
      {"ctrl+l", {true, 'L', 0x0C, Ctrl, 1}, "\x0c"},
      {"ctrl+c", {true, 'C', 0x03, Ctrl, 1}, "\x03"},
      {"ctrl+b", {true, 'B', 0x02, Ctrl, 1}, ""},
      {"ctrl+alt+a", {true, 'A', 0x01, Ctrl | Alt, 1}, ""},
      {"altgr+q types a backslash", {true, 'Q', u'\\', AltGr, 1}, "\\"},
      {"altgr+v types an at sign", {true, 'V', u'@', AltGr, 1}, "@"},
      {"altgr with no character", {true, 'K', 0, AltGr, 1}, ""},
      {"altgr with the last control character", {true, 0xBD, 0x1F, AltGr, 1}, ""},
      {"a cursor key", {true, 0x26, 0, 0, 1}, ""},
      {"a function key", {true, 0x70, 0, 0, 1}, ""},
      {"shift alone", {true, 0x10, 0, 0, 1}, ""},
      {"a letter let go", {false, 'A', u'a', 0, 1}, ""},
      {"alt let go after 0225 on the keypad", {false, VirtualKey::Alt, u'á', 0, 1}, "\xc3\xa1"},
      {"alt let go with nothing typed", {false, VirtualKey::Alt, 0, 0, 1}, ""},
      {"a keypad digit while alt is held", {true, 0x61, 0, Alt, 1}, ""},
      {"alt let go after 027 on the keypad: the esc key",
       {false, VirtualKey::Alt, 0x1B, 0, 1},
       "\x1b[27u"},
      {"an escape typed by a key of no name", {true, 0, 0x1B, 0, 1}, "\x1b[27u"},
      {"a repeat count of 0 types once", {true, 'A', u'a', 0, 0}, "a"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(BytesOf(c.Event), c.Bytes) << c.Name;
  }
}

TEST(KeyEventTest, ACharacterOfTwoHalvesComesWhole) {
  platform::windows::PendingHalf pending;
  std::uint8_t out[16];
  EXPECT_EQ(platform::windows::BytesOfKey({true, 0, 0xD83D, 0, 1}, pending, {}, out, sizeof out),
            0u);
  // The halves combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, four bytes in UTF-8.
  const std::size_t n =
      platform::windows::BytesOfKey({true, 0, 0xDE00, 0, 1}, pending, {}, out, sizeof out);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), n), "\xf0\x9f\x98\x80");
  // The lowest second half, U+DC00, is a second half too.
  EXPECT_EQ(platform::windows::BytesOfKey({true, 0, 0xD83D, 0, 1}, pending, {}, out, sizeof out),
            0u);
  const std::size_t lowest =
      platform::windows::BytesOfKey({true, 0, 0xDC00, 0, 1}, pending, {}, out, sizeof out);
  // Here the sum is 0x1F400. This pair must also use up the kept half, or the lone 0xDE00 sent
  // next would join it and type something.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), lowest), "\xf0\x9f\x90\x80");
  // A second half without its first is nothing.
  EXPECT_EQ(platform::windows::BytesOfKey({true, 0, 0xDE00, 0, 1}, pending, {}, out, sizeof out),
            0u);
}

// The failure's wait ends at Enter pressed, not at the Enter of the last
// answer let go, nor at any other key.
TEST(KeyEventTest, OnlyEnterPressedEndsTheWait) {
  EXPECT_TRUE(platform::windows::IsEnterPressed({true, VirtualKey::Enter, u'\r', 0, 1}));
  EXPECT_FALSE(platform::windows::IsEnterPressed({false, VirtualKey::Enter, u'\r', 0, 1}));
  EXPECT_FALSE(platform::windows::IsEnterPressed({true, VirtualKey::Escape, 0x1B, 0, 1}));
}

}  // namespace
