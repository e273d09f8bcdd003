#include "console/charset.h"

#include "console/charsets.h"

namespace console {

namespace {

// Code page 437 as a single-byte set of its own: the Unicode of its glyphs,
// but for the controls, which a terminal takes as controls.
constexpr std::array<char16_t, 256> Cp437Bytes = [] {
  std::array<char16_t, 256> bytes{};
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    bytes[b] =
        b < 0x20 || b == 0x7F ? static_cast<char16_t>(b) : static_cast<char16_t>(CodePageGlyphs[b]);
  }
  return bytes;
}();

const std::array<char16_t, 256>* TableOf(platform::TextEncoding name) noexcept {
  switch (name) {
    case platform::TextEncoding::Latin1: return &charsets::Latin1;
    case platform::TextEncoding::Latin2: return &charsets::Latin2;
    case platform::TextEncoding::Latin9: return &charsets::Latin9;
    case platform::TextEncoding::Cp437: return &Cp437Bytes;
    case platform::TextEncoding::Cp852: return &charsets::Cp852;
    case platform::TextEncoding::Utf8: return nullptr;
  }
  return nullptr;
}

}  // namespace

Charset::Charset(platform::TextEncoding name) noexcept : single_(TableOf(name)) {
  if (single_ == nullptr) return;
  for (std::size_t code = 0; code < byteOfCode_.size(); ++code) {
    const char32_t glyph = CodePageGlyphs[code];
    std::uint8_t byte = ReplacementCode;
    // The controls' glyphs (☺ ♥ ...) are in no single-byte set but 437's;
    // a byte below 0x20 would be a control, never a glyph.
    for (std::size_t b = 0x20; b < single_->size(); ++b) {
      if (b != 0x7F && (*single_)[b] == glyph) {
        byte = static_cast<std::uint8_t>(b);
        break;
      }
    }
    byteOfCode_[code] = byte;
  }
}

std::string Charset::EncodeText(std::string_view utf8) const {
  if (single_ == nullptr) return std::string(utf8);
  std::string text;
  Utf8Decoder decoder;
  const auto byteOf = [this](char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    for (std::size_t b = 0x80; b < single_->size(); ++b) {
      if ((*single_)[b] == c) return static_cast<char>(b);
    }
    return static_cast<char>(ReplacementCode);
  };
  for (const char byte : utf8) {
    const Utf8Decoder::Result decoded = decoder.Feed(static_cast<std::uint8_t>(byte));
    if (decoded.Broken) text += static_cast<char>(ReplacementCode);
    if (decoded.Kind == Utf8Decoder::Step::Invalid) text += static_cast<char>(ReplacementCode);
    if (decoded.Kind == Utf8Decoder::Step::Character) text += byteOf(decoded.Character);
  }
  if (decoder.InSequence()) text += static_cast<char>(ReplacementCode);
  return text;
}

}  // namespace console
