// Two properties of the key decoder, the first byte choosing which.
//
// Arbitrary bytes, with silences where the input says so: every key is
// well-formed, no more keys come out than bytes went in, a silence ends
// every escape sequence (after an Esc key, a second one ends the window in
// which a late tail is swallowed).
//
// A typed text with whole sequences between its characters (keys that
// type nothing, mouse reports, reply strings), fed in pieces of any size
// with a silence at chosen places, at most one inside a sequence: what is
// typed is exactly the text. Silence right after a sequence's ESC makes
// that ESC the Esc key, which is allowed; nothing of a sequence is typed.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

void ArbitraryBytes(const std::uint8_t* data, std::size_t size) {
  // The first byte picks where silences fall: after every n-th byte.
  const std::size_t silenceEvery = data[0] % 8 + 1;
  console::KeyDecoder decoder;
  std::size_t keys = 0;
  std::size_t escapes = 0;
  for (std::size_t i = 1; i < size; ++i) {
    decoder.Feed(data[i]);
    if (data[i] == 0x1B) ++escapes;
    if (i % silenceEvery == 0) {
      decoder.Timeout();
      if (decoder.WaitMs() >= 0 && decoder.WaitMs() != console::LateTailMs) std::abort();
      if (decoder.WaitMs() >= 0 && (decoder.Timeout(), decoder.WaitMs() >= 0)) {
        std::abort();
      }
    }
    while (decoder.HasKey()) {
      const console::KeyPress key = decoder.TakeKey();
      ++keys;
      if (key.Code == 0x1B && escapes == 0) std::abort();
      if (key.Code == 0x7F) std::abort();  // the delete byte is Backspace
    }
  }
  decoder.Timeout();
  while (decoder.HasKey()) {
    decoder.TakeKey();
    ++keys;
  }
  if (keys > size - 1) std::abort();
}

// Sequences that type nothing, of every family the decoder reads.
constexpr std::string_view Sequences[] = {
    "\x1b[A",          "\x1b[1;5B",        "\x1b[15~",
    "\x1bOP",          "\x1bO2Q",          "\x1b[[A",
    "\x1b[2$",         "\x1b[M !!",        "\x1b[<0;12;5M",
    "\x1b[97;1:3u",    "\x1b[?1;2c",       "\x1b[200~",
    "\x1b\x1b[A",      "\x1b\x1bOA",       "\x1b]11;rgb:0000/0000/0000\x07",
    "\x1b]10;x\x1b\\", "\x1bP1$r0m\x1b\\", "\x1b_Gi=1;OK\x1b\\",
    "\x1b^pm\x1b\\",   "\x1bXsos\x07",
};

void TextBetweenSequences(const std::uint8_t* data, std::size_t size) {
  console::KeyDecoder decoder;
  std::vector<std::uint8_t> typed;
  std::vector<std::uint8_t> text;
  const auto takeKeys = [&] {
    while (decoder.HasKey()) {
      const console::KeyPress key = decoder.TakeKey();
      if (key != console::IgnoredKey && key.Code != 0x1B) typed.push_back(key.Code);
    }
  };
  for (std::size_t i = 1; i < size; ++i) {
    const std::uint8_t choice = data[i];
    if (choice < 0x80) {
      // A character of the text: printable ASCII or Enter.
      const std::uint8_t character = choice % 0x60 == 0x5F ? 0x0D : 0x20 + choice % 0x60;
      text.push_back(character);
      decoder.Feed(character);
    } else {
      // A sequence, with one silence after its byte at (choice >> 5) & 3
      // (none for 0), but never between the ESC and the O of SS3, where
      // the O is typed by design.
      const std::string_view sequence = Sequences[(choice & 0x1F) % std::size(Sequences)];
      const std::size_t pauseAfter = (choice >> 5) & 3;
      for (std::size_t b = 0; b < sequence.size(); ++b) {
        decoder.Feed(static_cast<std::uint8_t>(sequence[b]));
        const bool beforeO = b + 1 < sequence.size() && sequence[b + 1] == 'O';
        if (b + 1 == pauseAfter && b + 1 < sequence.size() && !beforeO) decoder.Timeout();
      }
    }
    if (i % 5 == 0) decoder.Timeout();  // between the text's characters and sequences
    takeKeys();
  }
  decoder.Timeout();
  takeKeys();
  if (typed != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 0x80) != 0) {
    TextBetweenSequences(data, size);
  } else {
    ArbitraryBytes(data, size);
  }
  return 0;
}
