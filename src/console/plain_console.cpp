#include "console/plain_console.h"

#include <string>

#include "console/code_page.h"
#include "console/input_bytes.h"
#include "console/line_editor.h"
#include "platform/files.h"

namespace console::plain {

namespace {

using textio::CarriageReturn;
using textio::LineFeed;

struct PlainConsole {
  InputBytes Input;
  bool SkipLineFeed = false;  // the last line ended with CR: an LF after it belongs to it
  Utf8Decoder Utf8;
  std::string Output;
};

PlainConsole& ThePlainConsole() noexcept {
  static PlainConsole console;
  return console;
}

// CR and LF stay line controls, every other code is its glyph in UTF-8.
void AppendText(std::string& out, std::uint8_t code) {
  if (code == CarriageReturn || code == LineFeed) {
    out += static_cast<char>(code);
    return;
  }
  std::array<char, MaxGlyphBytes> glyph{};
  out.append(glyph.data(), EncodeGlyph(code, glyph.data()));
}

void Send(const std::string& out) noexcept {
  platform::WriteAll(platform::StandardOutputHandle, out);
}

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
    if (byte == CarriageReturn || byte == LineFeed) {
      console.SkipLineFeed = byte == CarriageReturn;
      break;
    }
    const Utf8Decoder::Result decoded = console.Utf8.Feed(byte);
    if (decoded.Kind != Utf8Decoder::Step::Character) continue;
    const int code = CodeOfCharacter(decoded.Character);
    if (code >= 0 && length < MaxLineLength)
      stream.Buffer[length++] = static_cast<std::uint8_t>(code);
  }
  stream.BufferPos = 0;
  stream.BufferEnd = 0;
  if (!any) return 0;
  stream.Buffer[length] = CarriageReturn;
  stream.Buffer[length + 1u] = LineFeed;
  stream.BufferEnd = static_cast<std::uint16_t>(length + 2);
  return 0;
}

std::uint16_t Write(textio::TextStream& stream) noexcept {
  const std::uint16_t count = stream.BufferPos;
  stream.BufferPos = 0;
  if (count > 0) {
    std::string& out = ThePlainConsole().Output;
    out.clear();
    for (std::uint16_t i = 0; i < count; ++i) AppendText(out, stream.Buffer[i]);
    Send(out);
  }
  return 0;
}

void ShowCharacter(std::uint8_t code) noexcept {
  std::string& out = ThePlainConsole().Output;
  out.clear();
  AppendText(out, code);
  Send(out);
}

void DropInput() noexcept { ThePlainConsole().Input.Drop(); }

}  // namespace console::plain
