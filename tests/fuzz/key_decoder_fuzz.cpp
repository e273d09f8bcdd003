// Arbitrary bytes through the key decoder, with silences where the input
// says so: every key is well-formed, no more keys come out than bytes went
// in, a silence ends every escape sequence (after an Esc key, a second one
// ends the window in which a late tail is swallowed).
#include <cstdint>
#include <cstdlib>

#include "console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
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
  return 0;
}
