#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/code_page.h"
#include "platform/terminal.h"

// The character set in which a terminal shows and sends text: UTF-8, or a
// single-byte set that holds the program's letters (ISO-8859-1, -2, -15,
// code pages 437 and 852). The program's text is code page 437 throughout;
// this turns its codes into the terminal's bytes and typed bytes back.
namespace console {

class Charset {
 public:
  constexpr Charset() noexcept = default;  // UTF-8
  explicit Charset(platform::TextEncoding name) noexcept;

  // The bytes of a code's glyph (a glyph the set lacks is "?"); gives their
  // count, 1 to MaxGlyphBytes.
  std::size_t EncodeGlyph(std::uint8_t code, char* out) const noexcept {
    if (single_ == nullptr) return console::EncodeGlyph(code, out);
    out[0] = static_cast<char>(byteOfCode_[code]);
    return 1;
  }

  // Text in UTF-8 (a message of the program's own) in the set's bytes: a
  // character that a single-byte set lacks, or a byte that is no UTF-8,
  // as "?". UTF-8 stays as it is.
  std::string EncodeText(std::string_view utf8) const;

  // Turns typed bytes into characters, one byte at a time, as Utf8Decoder
  // does; a byte of a single-byte set is its character at once.
  class Decoder {
   public:
    explicit Decoder(const Charset& charset) noexcept : charset_(&charset) {}
    Utf8Decoder::Result Feed(std::uint8_t byte) noexcept {
      if (charset_->single_ == nullptr) return utf8_.Feed(byte);
      return {Utf8Decoder::Step::Character, (*charset_->single_)[byte], false};
    }
    bool InSequence() const noexcept { return utf8_.InSequence(); }
    void Reset() noexcept { utf8_.Reset(); }

   private:
    const Charset* charset_;
    Utf8Decoder utf8_;
  };

 private:
  const std::array<char16_t, 256>* single_ = nullptr;  // the Unicode of each byte
  std::array<std::uint8_t, 256> byteOfCode_{};         // the byte of each code's glyph
};

}  // namespace console
