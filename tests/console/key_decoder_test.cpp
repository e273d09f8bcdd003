#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::KeyDecoder;
using console::KeyPress;
namespace Scan = console::Scan;

// Feeds the byte strings one after the other, as separate reads; "|" in the
// table below marks where a read ends and the caller saw silence (timeout).
std::vector<KeyPress> Decode(const std::vector<std::string>& reads, bool silenceAtEnd = true) {
  KeyDecoder decoder;
  std::vector<KeyPress> keys;
  for (const std::string& read : reads) {
    if (read == "|") {
      decoder.Timeout();
      continue;
    }
    for (char c : read) decoder.Feed(static_cast<std::uint8_t>(c));
  }
  if (silenceAtEnd && decoder.AwaitingSequence()) decoder.Timeout();
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

KeyPress Char(std::uint8_t code) { return {code, 0}; }
KeyPress Ext(std::uint8_t scan) { return {0, scan}; }
const KeyPress Esc{27, Scan::Escape};
const KeyPress Backspace{8, 0x0E};

struct DecodeCase {
  std::string Name;
  std::vector<std::string> Reads;
  std::vector<KeyPress> Keys;
};

TEST(KeyDecoderTest, TableOfByteStrings) {
  const DecodeCase cases[] = {
      {"plain text", {"ab1"}, {Char('a'), Char('b'), Char('1')}},
      {"enter", {"\r"}, {Char(13)}},
      {"both backspaces", {"\x7f\b"}, {Backspace, Backspace}},
      {"controls pass",
       {"\x01\x04\x06\x13\x1a\t\n"},
       {Char(1), Char(4), Char(6), Char(19), Char(26), Char(9), Char(10)}},
      {"arrows",
       {"\x1b[A\x1b[B\x1b[C\x1b[D"},
       {Ext(Scan::Up), Ext(Scan::Down), Ext(Scan::Right), Ext(Scan::Left)}},
      {"application arrows", {"\x1bOA\x1bOD"}, {Ext(Scan::Up), Ext(Scan::Left)}},
      {"home end",
       {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH"},
       {Ext(Scan::Home), Ext(Scan::End), Ext(Scan::Home), Ext(Scan::End), Ext(Scan::Home)}},
      {"insert delete pages",
       {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
       {Ext(Scan::Insert), Ext(Scan::Delete), Ext(Scan::PageUp), Ext(Scan::PageDown)}},
      {"function keys",
       {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~"},
       {Ext(Scan::F1), Ext(Scan::F1 + 3), Ext(Scan::F1 + 4), Ext(Scan::F1 + 9), Ext(Scan::F12)}},
      {"modifiers",
       {"\x1b[1;5A\x1b[3;2~\x1b[1;3P"},
       {Ext(Scan::Up), Ext(Scan::Delete), Ext(Scan::F1)}},
      {"unknown sequences are swallowed whole",
       {"\x1b[?1;2c\x1b[200~x"},
       {Ext(Scan::Other), Ext(Scan::Other), Char('x')}},
      {"lone escape", {"\x1b", "|", "a"}, {Esc, Char('a')}},
      {"escape at the end", {"ab\x1b"}, {Char('a'), Char('b'), Esc}},
      {"escape then quickly a letter is alt", {"\x1bx", "y"}, {Ext(Scan::Other), Char('y')}},
      {"alt with a utf-8 letter", {"\x1b\xc3\xa1z"}, {Ext(Scan::Other), Char('z')}},
      {"two escapes", {"\x1b\x1b", "|"}, {Esc, Esc}},
      {"sequence split across reads", {"\x1b", "[", "1;5", "B", "q"}, {Ext(Scan::Down), Char('q')}},
      {"sequence cut off by silence", {"\x1b[1;", "|", "k"}, {Char('k')}},
      {"utf-8 letters",
       {"\xc3\xa1\xc3\xa9\xc3\xb6\xc5\x91\xc3\xbc"},
       {Char(0xA0), Char(0x82), Char(0x94), Char(0x81)}},  // ő has no glyph in 437
      {"utf-8 split across reads", {"\xc3", "\xa1", "\xe2\x96", "\x88"}, {Char(0xA0), Char(0xDB)}},
      {"control glyphs are not keys", {"\xe2\x98\xba"}, {}},
      {"invalid utf-8 vanishes", {"\xff\xc3(\x80"}, {Char('(')}},
      {"nul is an extended key", {std::string(1, '\0')}, {Ext(0x03)}},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(Decode(c.Reads), c.Keys) << c.Name;
  }
}

// What each family of terminals sends for its keys, and the key it is; a
// sequence that is no key is swallowed. Each case is also fed with an "x"
// behind it, which must come through as typed.
struct FamilyCase {
  const char* Family;
  std::string Bytes;
  std::vector<KeyPress> Keys;
};

TEST(KeyDecoderTest, EveryFamilysSequences) {
  const FamilyCase cases[] = {
      {"xterm", "\x1b[A", {Ext(Scan::Up)}},
      {"xterm", "\x1bOB", {Ext(Scan::Down)}},
      {"xterm", "\x1b[1;2C", {Ext(Scan::Right)}},
      {"xterm", "\x1b[1;5D", {Ext(Scan::Left)}},
      {"xterm", "\x1b[1;3H", {Ext(Scan::Home)}},
      {"xterm", "\x1b[1;6F", {Ext(Scan::End)}},
      {"xterm", "\x1bOP", {Ext(Scan::F1)}},
      {"xterm", "\x1b[1;2P", {Ext(Scan::F1)}},
      {"xterm", "\x1b[15;5~", {Ext(Scan::F1 + 4)}},
      {"xterm", "\x1b[24;8~", {Ext(Scan::F12)}},
      {"xterm", "\x1b[3;3~", {Ext(Scan::Delete)}},
      {"xterm", "\x1b[2~", {Ext(Scan::Insert)}},
      {"xterm", "\x1b[E", {Ext(Scan::Other)}},
      {"xterm", "\x1bO2R", {Ext(Scan::F1 + 2)}},
      {"xterm modifyOtherKeys", "\x1b[27;5;97~", {Char(1)}},
      {"xterm modifyOtherKeys", "\x1b[27;2;13~", {Char(13)}},
      {"xterm modifyOtherKeys", "\x1b[27;3;97~", {Ext(Scan::Other)}},
      {"xterm report", "\x1b[?1;2c", {Ext(Scan::Other)}},
      {"xterm report", "\x1b[12;40R", {Ext(Scan::F1 + 2)}},
      {"rxvt", "\x1b[a", {Ext(Scan::Up)}},
      {"rxvt", "\x1bOd", {Ext(Scan::Left)}},
      {"rxvt", "\x1b[2$", {Ext(Scan::Insert)}},
      {"rxvt", "\x1b[3^", {Ext(Scan::Delete)}},
      {"rxvt", "\x1b[5@", {Ext(Scan::PageUp)}},
      {"rxvt", "\x1b[11^", {Ext(Scan::F1)}},
      {"rxvt", "\x1b[23$", {Ext(Scan::F11)}},
      {"rxvt", "\x1b[7~", {Ext(Scan::Home)}},
      {"rxvt", "\x1b[8~", {Ext(Scan::End)}},
      {"linux console", "\x1b[[A", {Ext(Scan::F1)}},
      {"linux console", "\x1b[[E", {Ext(Scan::F1 + 4)}},
      {"linux console", "\x1b[1~", {Ext(Scan::Home)}},
      {"linux console", "\x1b[4~", {Ext(Scan::End)}},
      {"linux console", "\x1b[G", {Ext(Scan::Other)}},
      {"vt220", "\x1b[17~", {Ext(Scan::F1 + 5)}},
      {"vt220", "\x1b[34~", {Ext(Scan::Other)}},
      {"vt220", "\x1b[29~", {Ext(Scan::Other)}},
      {"screen and tmux", "\x1b[1~\x1b[4~", {Ext(Scan::Home), Ext(Scan::End)}},
      {"screen and tmux", "\x1bOH\x1bOF", {Ext(Scan::Home), Ext(Scan::End)}},
      {"csi-u", "\x1b[97;5u", {Char(1)}},
      {"csi-u", "\x1b[27u", {Esc}},
      {"csi-u", "\x1b[13u", {Char(13)}},
      {"csi-u", "\x1b[127u", {Backspace}},
      {"csi-u", "\x1b[225u", {Char(0xA0)}},
      {"csi-u", "\x1b[97;3u", {Ext(Scan::Other)}},
      {"csi-u", "\x1b[57399u", {Ext(Scan::Other)}},
      {"alt", "\x1b[\x1b[A", {Ext(Scan::Up)}},
      {"alt", "\x1bO\x1b[B", {Ext(Scan::Down)}},
      {"alt", "\x1b[1;\x1b[C", {Ext(Scan::Right)}},
  };
  for (const FamilyCase& c : cases) {
    EXPECT_EQ(Decode({c.Bytes}), c.Keys) << c.Family << " " << testing::PrintToString(c.Bytes);
    std::vector<KeyPress> followed = c.Keys;
    followed.push_back(Char('x'));
    EXPECT_EQ(Decode({c.Bytes + "x"}), followed)
        << c.Family << " " << testing::PrintToString(c.Bytes) << " then x";
  }
}

TEST(KeyDecoderTest, ATailThatArrivesLateIsNeverTyped) {
  // ESC, silence (the Esc key), then the rest of an arrow key.
  EXPECT_EQ(Decode({"\x1b", "|", "[A", "x"}), (std::vector{Esc, Char('x')}));
  EXPECT_EQ(Decode({"\x1b", "|", "[1;5", "B", "y"}), (std::vector{Esc, Char('y')}));
  // Once the late window is over, "[" is a character again.
  EXPECT_EQ(Decode({"\x1b", "|", "|", "[A"}), (std::vector{Esc, Char('['), Char('A')}));
  // An Esc key and then other typing stays as it is.
  EXPECT_EQ(Decode({"\x1b", "|", "12"}), (std::vector{Esc, Char('1'), Char('2')}));
}

TEST(KeyDecoderTest, WaitsLongerThanASlowLinkTakes) {
  KeyDecoder decoder;
  EXPECT_LT(decoder.WaitMs(), 0);
  decoder.Feed(0x1B);
  EXPECT_GE(decoder.WaitMs(), 100);
  EXPECT_LE(decoder.WaitMs(), 500);
  decoder.Timeout();
  EXPECT_EQ(decoder.WaitMs(), console::LateTailMs);
}

TEST(KeyDecoderTest, WaitsForMoreAfterEscape) {
  KeyDecoder decoder;
  decoder.Feed(0x1B);
  EXPECT_TRUE(decoder.AwaitingSequence());
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed('[');
  decoder.Feed('A');
  EXPECT_FALSE(decoder.AwaitingSequence());
  EXPECT_EQ(decoder.TakeKey(), Ext(Scan::Up));
}

TEST(KeyDecoderTest, DiscardForgetsKeysAndSequences) {
  KeyDecoder decoder;
  for (char c : std::string("abc\x1b[")) decoder.Feed(static_cast<std::uint8_t>(c));
  decoder.Discard();
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed('A');
  EXPECT_EQ(decoder.TakeKey(), Char('A'));
}

}  // namespace

namespace console {
void PrintTo(const KeyPress& key, std::ostream* out) {
  *out << "{" << int(key.Code) << ", " << int(key.Scan) << "}";
}
}  // namespace console
