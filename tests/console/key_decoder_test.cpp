#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::KeyDecoder;
using console::KeyPress;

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
  if (silenceAtEnd && decoder.WaitMs() >= 0) decoder.Timeout();
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

KeyPress Char(std::uint8_t code) { return {code}; }
const KeyPress Ignored = console::IgnoredKey;
const KeyPress Esc{27};
const KeyPress Backspace{8};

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
      {"arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {Ignored, Ignored, Ignored, Ignored}},
      {"application arrows", {"\x1bOA\x1bOD"}, {Ignored, Ignored}},
      {"home end",
       {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH"},
       {Ignored, Ignored, Ignored, Ignored, Ignored}},
      {"insert delete pages",
       {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
       {Ignored, Ignored, Ignored, Ignored}},
      {"function keys",
       {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~"},
       {Ignored, Ignored, Ignored, Ignored, Ignored}},
      {"modifiers", {"\x1b[1;5A\x1b[3;2~\x1b[1;3P"}, {Ignored, Ignored, Ignored}},
      {"unknown sequences are swallowed whole",
       {"\x1b[?1;2c\x1b[200~x"},
       {Ignored, Ignored, Char('x')}},
      {"lone escape", {"\x1b", "|", "a"}, {Esc, Char('a')}},
      {"escape at the end", {"ab\x1b"}, {Char('a'), Char('b'), Esc}},
      {"escape then quickly a letter is alt", {"\x1bx", "y"}, {Ignored, Char('y')}},
      {"alt with a utf-8 letter", {"\x1b\xc3\xa1z"}, {Ignored, Char('z')}},
      {"alt with a utf-8 letter cut short", {"\x1b\xc3z"}, {Ignored, Char('z')}},
      {"two escapes", {"\x1b\x1b", "|"}, {Esc, Esc}},
      {"sequence split across reads", {"\x1b", "[", "1;5", "B", "q"}, {Ignored, Char('q')}},
      {"the rest of a sequence after silence is swallowed", {"\x1b[1;", "|", "k"}, {}},
      {"a sequence cut off by two silences is dropped", {"\x1b[1;", "|", "|", "k"}, {Char('k')}},
      {"utf-8 letters",
       {"\xc3\xa1\xc3\xa9\xc3\xb6\xc5\x91\xc3\xbc"},
       {Char(0xA0), Char(0x82), Char(0x94), Char('?'), Char(0x81)}},  // ő has no glyph in 437
      {"utf-8 split across reads", {"\xc3", "\xa1", "\xe2\x96", "\x88"}, {Char(0xA0), Char(0xDB)}},
      // What is no character of code page 437 is typed as one that is no
      // digit: a control code's glyph, a byte that is no UTF-8, a sequence
      // cut short.
      {"control glyphs are no characters", {"\xe2\x98\xba"}, {Char('?')}},
      {"invalid utf-8 is no character",
       {"\xff\xc3(\x80"},
       {Char('?'), Char('?'), Char('('), Char('?')}},
      {"nul is an ignored key", {std::string(1, '\0')}, {Ignored}},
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
      {"xterm", "\x1b[A", {Ignored}},
      {"xterm", "\x1bOB", {Ignored}},
      {"xterm", "\x1b[1;2C", {Ignored}},
      {"xterm", "\x1b[1;5D", {Ignored}},
      {"xterm", "\x1b[1;3H", {Ignored}},
      {"xterm", "\x1b[1;6F", {Ignored}},
      {"xterm", "\x1bOP", {Ignored}},
      {"xterm", "\x1b[1;2P", {Ignored}},
      {"xterm", "\x1b[15;5~", {Ignored}},
      {"xterm", "\x1b[24;8~", {Ignored}},
      {"xterm", "\x1b[3;3~", {Ignored}},
      {"xterm", "\x1b[2~", {Ignored}},
      {"xterm", "\x1b[E", {Ignored}},
      {"xterm", "\x1bO2R", {Ignored}},
      {"xterm modifyOtherKeys", "\x1b[27;5;97~", {Char(1)}},
      {"xterm modifyOtherKeys", "\x1b[27;2;13~", {Char(13)}},
      {"xterm modifyOtherKeys", "\x1b[27;3;97~", {Ignored}},
      {"xterm report", "\x1b[?1;2c", {Ignored}},
      {"xterm report", "\x1b[12;40R", {Ignored}},
      {"rxvt", "\x1b[a", {Ignored}},
      {"rxvt", "\x1bOd", {Ignored}},
      {"rxvt", "\x1b[2$", {Ignored}},
      {"rxvt", "\x1b[3^", {Ignored}},
      {"rxvt", "\x1b[5@", {Ignored}},
      {"rxvt", "\x1b[11^", {Ignored}},
      {"rxvt", "\x1b[23$", {Ignored}},
      {"rxvt", "\x1b[7~", {Ignored}},
      {"rxvt", "\x1b[8~", {Ignored}},
      {"linux console", "\x1b[[A", {Ignored}},
      {"linux console", "\x1b[[E", {Ignored}},
      {"linux console", "\x1b[1~", {Ignored}},
      {"linux console", "\x1b[4~", {Ignored}},
      {"linux console", "\x1b[G", {Ignored}},
      {"vt220", "\x1b[17~", {Ignored}},
      {"vt220", "\x1b[34~", {Ignored}},
      {"vt220", "\x1b[29~", {Ignored}},
      {"screen and tmux", "\x1b[1~\x1b[4~", {Ignored, Ignored}},
      {"screen and tmux", "\x1bOH\x1bOF", {Ignored, Ignored}},
      {"csi-u", "\x1b[97;5u", {Char(1)}},
      {"csi-u", "\x1b[27u", {Esc}},
      {"csi-u", "\x1b[13u", {Char(13)}},
      {"csi-u", "\x1b[127u", {Backspace}},
      {"csi-u", "\x1b[225u", {Char(0xA0)}},
      {"csi-u", "\x1b[97;3u", {Ignored}},
      {"csi-u", "\x1b[57399u", {Ignored}},
      {"alt", "\x1b[\x1b[A", {Ignored}},
      {"alt", "\x1bO\x1b[B", {Ignored}},
      {"alt", "\x1b[1;\x1b[C", {Ignored}},
      {"csi-u with meta", "\x1b[97;9u", {Ignored}},
      // A code past 2^32 that would come back round to 'a' is no key.
      {"csi-u, a code beyond every character", "\x1b[4294967393u", {Ignored}},
      // The house, code page 437's 0x7F, is the code of the delete key there.
      {"csi-u, the character of code 0x7F", "\x1b[8962u", {Ignored}},
      {"kitty, a key pressed", "\x1b[97;1:1u", {Char('a')}},
      {"kitty, a key repeated", "\x1b[97;1:2u", {Char('a')}},
      {"kitty, a key let go", "\x1b[97;1:3u", {}},
      {"kitty, an arrow let go", "\x1b[1;1:3A", {}},
      {"kitty, the shifted and base keys", "\x1b[97:65;2u", {Char('a')}},
      {"x10 mouse report", "\x1b[M !!", {Ignored}},
      {"x10 mouse report with bytes past ascii", "\x1b[M\x20\xc3\xa1", {Ignored}},
      {"sgr mouse report", "\x1b[<0;12;5M", {Ignored}},
      {"osc reply ended by st", "\x1b]11;rgb:0000/0000/0000\x1b\\", {Ignored}},
      {"osc reply ended by bel", "\x1b]10;rgb:ffff/ffff/ffff\x07", {Ignored}},
      {"dcs reply", "\x1bP1$r0m\x1b\\", {Ignored}},
      {"apc", "\x1b_Gi=1;OK\x1b\\", {Ignored}},
      {"pm and sos", "\x1b^private\x1b\\\x1bXstring\x1b\\", {Ignored, Ignored}},
      {"a string cut by another sequence", "\x1b]11;rgb\x1b[A", {Ignored, Ignored}},
      // rxvt's Meta: ESC before the key's own sequence, one key with Alt.
      {"rxvt meta+up", "\x1b\x1b[A", {Ignored}},
      {"rxvt meta+home", "\x1b\x1b[7~", {Ignored}},
      {"rxvt meta+shift+up", "\x1b\x1b[a", {Ignored}},
      {"rxvt meta+f1", "\x1b\x1b[11~", {Ignored}},
      {"rxvt meta+keypad", "\x1b\x1bOA", {Ignored}},
      {"esc, then alt+a",
       "\x1b\x1b"
       "a",
       {Esc, Ignored}},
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
  // A reply string split after its ESC types none of its body, whatever
  // its introducer; after its ESC, an "O" is typed (an Esc and an O).
  for (const std::string string : {"]11;rgb:0000/0000/0000\x07", "P1$r0m\x1b\\", "_Gi=1;OK\x1b\\",
                                   "^private\x1b\\", "Xstring\x1b\\"}) {
    EXPECT_EQ(Decode({"\x1b", "|", string, "x"}), (std::vector{Esc, Char('x')}))
        << testing::PrintToString(string);
  }
  EXPECT_EQ(Decode({"\x1b", "|", "Olga"}),
            (std::vector{Esc, Char('O'), Char('l'), Char('g'), Char('a')}));
}

TEST(KeyDecoderTest, SilenceInsideASequenceTypesNoneOfItsRest) {
  // The pause of a slow link after the introducer, or inside the
  // parameters, leaves the sequence open: its rest is swallowed.
  const std::vector<std::vector<std::string>> pieces = {
      {"\x1b[", "|", "1;5A"}, {"\x1b[1", "|", ";5A"}, {"\x1b[1;5", "|", "A"},
      {"\x1bO", "|", "P"},    {"\x1b[1", "|", "5~"},  {"\x1b]11;rgb:0", "|", "/0\x07"},
      {"\x1b[M", "|", " !!"}, {"\x1b[M ", "|", "!!"}};
  for (const auto& reads : pieces) {
    std::vector<std::string> then = reads;
    then.push_back("x");
    EXPECT_EQ(Decode(then), (std::vector{Char('x')})) << testing::PrintToString(reads);
  }
}

TEST(KeyDecoderTest, AStringOfAnyLengthIsSwallowedToItsEnd) {
  // A reply far longer than any terminal sends types none of itself...
  const std::string title = "\x1b]0;" + std::string(100'000, '1');
  EXPECT_EQ(Decode({title + "\x07x"}), (std::vector{Ignored, Char('x')}));
  EXPECT_EQ(Decode({title, "|", "1\x1b\\x"}), (std::vector{Char('x')}));
  // ...and one whose end never comes is dropped by silence, the second.
  EXPECT_EQ(Decode({title, "|", "|", "x"}), (std::vector{Char('x')}));
}

TEST(KeyDecoderTest, OnACodePage437TerminalDeleteIsBackspace) {
  // 0x7F is the delete control there too, not the glyph of code 0x7F.
  KeyDecoder decoder;
  const console::Charset cp437(platform::TextEncoding::Cp437);
  decoder.UseCharset(cp437);
  decoder.Feed(0x7F);
  decoder.Feed(0x41);
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey(), Backspace);
  EXPECT_EQ(decoder.TakeKey(), Char('A'));
}

TEST(KeyDecoderTest, WaitsForMoreAfterEscape) {
  KeyDecoder decoder;
  decoder.Feed(0x1B);
  EXPECT_GE(decoder.WaitMs(), 0);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed('[');
  decoder.Feed('A');
  EXPECT_LT(decoder.WaitMs(), 0);
  EXPECT_EQ(decoder.TakeKey(), Ignored);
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
void PrintTo(const KeyPress& key, std::ostream* out) { *out << "{" << int(key.Code) << "}"; }
}  // namespace console
