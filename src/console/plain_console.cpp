#include "console/plain_console.h"

#include <array>

#include "console/charset.h"
#include "console/code_page.h"
#include "console/console_output.h"
#include "console/input_bytes.h"
#include "console/line_editor.h"
#include "platform/terminal.h"

namespace console::plain {

namespace {

using textio::CarriageReturn;
using textio::LineFeed;

struct PlainConsole {
  InputBytes Input;
  bool SkipLineFeed = false;  // the last line ended with CR: an LF after it belongs to it
  Utf8Decoder Utf8;
  // A terminal that takes plain lines (a dumb one) is written in its
  // character set, as every terminal is; pipes and files get UTF-8.
  Charset Output{platform::HandleIsTerminal(platform::StandardOutputHandle)
                     ? platform::TerminalEncoding()
                     : platform::TextEncoding::Utf8};
};

PlainConsole& ThePlainConsole() noexcept {
  static PlainConsole console;
  return console;
}

// Room for a whole stream buffer of glyphs: nothing is allocated.
struct PlainText {
  std::array<char, textio::StreamBufferSize * MaxGlyphBytes> Bytes{};
  std::size_t Length = 0;

  // CR and LF stay line controls, every other code is its glyph in UTF-8.
  void Append(std::uint8_t code) noexcept {
    if (code == CarriageReturn || code == LineFeed) {
      Bytes[Length++] = static_cast<char>(code);
    } else {
      Length += ThePlainConsole().Output.EncodeGlyph(code, Bytes.data() + Length);
    }
  }
  void Send() const noexcept { SendOutput({Bytes.data(), Length}); }
};

}  // namespace

std::uint16_t ReadLine(textio::TextStream& stream) noexcept {
  PlainConsole& console = ThePlainConsole();
  InputBytes& input = console.Input;
  std::uint16_t length = 0;
  bool any = false;
  while (FillInput(input, -1, nullptr) == Fill::Ready) {
    const std::uint8_t byte = input.Bytes[input.Position++];
    if (console.SkipLineFeed) {
      console.SkipLineFeed = false;
      if (byte == LineFeed) continue;
    }
    any = true;
    // A byte that is no character stays in the line as one that is no digit.
    const auto put = [&](std::uint8_t code) {
      if (length < MaxLineLength) stream.Data[length++] = code;
    };
    if (byte == CarriageReturn || byte == LineFeed) {
      if (console.Utf8.InSequence()) put(ReplacementCode);  // cut short by the line end
      console.Utf8.Reset();
      console.SkipLineFeed = byte == CarriageReturn;
      break;
    }
    const Utf8Decoder::Result decoded = console.Utf8.Feed(byte);
    if (decoded.Broken) put(ReplacementCode);
    if (decoded.Kind == Utf8Decoder::Step::Invalid) put(ReplacementCode);
    if (decoded.Kind == Utf8Decoder::Step::Character) put(CodeOfTypedCharacter(decoded.Character));
  }
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  // A failed read is the statement's failure; the end of the input is none.
  if (input.Ended && input.Error != 0) return input.Error;
  if (!any) return 0;
  stream.Data[length] = CarriageReturn;
  stream.Data[length + 1u] = LineFeed;
  stream.BufferEnd = static_cast<std::uint32_t>(length + 2);
  return 0;
}

std::uint16_t Write(textio::TextStream& stream) noexcept {
  const std::uint32_t count = stream.BufferPos;
  stream.BufferPos = 0;
  if (count > 0) {
    PlainText text;
    for (std::uint32_t i = 0; i < count; ++i) text.Append(stream.Data[i]);
    text.Send();
  }
  return 0;
}

void WriteCharacter(std::uint8_t code) noexcept {
  PlainText text;
  text.Append(code);
  text.Send();
}

void DropInput() noexcept { ThePlainConsole().Input.Drop(); }

}  // namespace console::plain
