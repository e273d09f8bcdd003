#include "console/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::Charset;
using platform::TextEncoding;

std::string Encoded(const Charset& charset, std::uint8_t code) {
  char out[console::MaxGlyphBytes];
  return {out, charset.EncodeGlyph(code, out)};
}

// The program's letters (code page 437's á é í ó ú ü ô) in every known set,
// and a glyph a set lacks as "?".
TEST(CharsetTest, TheProgramsLettersInEverySet) {
  struct Case {
    TextEncoding Name;
    std::string Letters;  // á é í ó ú ü ô
  };
  const Case cases[] = {
      {TextEncoding::Utf8, "\xc3\xa1\xc3\xa9\xc3\xad\xc3\xb3\xc3\xba\xc3\xbc\xc3\xb4"},
      {TextEncoding::Latin1, "\xe1\xe9\xed\xf3\xfa\xfc\xf4"},
      {TextEncoding::Latin2, "\xe1\xe9\xed\xf3\xfa\xfc\xf4"},
      {TextEncoding::Latin9, "\xe1\xe9\xed\xf3\xfa\xfc\xf4"},
      {TextEncoding::Cp437, "\xa0\x82\xa1\xa2\xa3\x81\x93"},
      {TextEncoding::Cp852, "\xa0\x82\xa1\xa2\xa3\x81\x93"},
  };
  const std::uint8_t letters[] = {0xA0, 0x82, 0xA1, 0xA2, 0xA3, 0x81, 0x93};
  for (const Case& c : cases) {
    const Charset charset(c.Name);
    std::string encoded;
    for (const std::uint8_t code : letters) encoded += Encoded(charset, code);
    EXPECT_EQ(encoded, c.Letters) << static_cast<int>(c.Name);
    EXPECT_EQ(Encoded(charset, 'A'), "A");
  }
  EXPECT_EQ(Encoded(Charset(TextEncoding::Latin2), 0x01), "?");  // the glyph ☺
  EXPECT_EQ(Encoded(Charset(TextEncoding::Latin1), 0xDB), "?");  // the block █
  EXPECT_EQ(Encoded(Charset(TextEncoding::Cp437), 0xDB), "\xdb");
}

TEST(CharsetTest, TypedBytesAreTheSetsCharacters) {
  const Charset latin2(TextEncoding::Latin2);
  Charset::Decoder decoder(latin2);
  EXPECT_EQ(decoder.Feed(0xE1).Character, U'á');
  EXPECT_EQ(decoder.Feed(0xF5).Character, U'ő');  // which code page 437 lacks
  EXPECT_EQ(console::CodeOfTypedCharacter(decoder.Feed(0xF5).Character), console::ReplacementCode);
  const Charset utf8;
  Charset::Decoder utf8Decoder(utf8);
  EXPECT_EQ(utf8Decoder.Feed(0xC3).Kind, console::Utf8Decoder::Step::Pending);
  EXPECT_EQ(utf8Decoder.Feed(0xA1).Character, U'á');
}

}  // namespace
