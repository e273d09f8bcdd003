// The screen model, the line editor and the renderer on arbitrary output
// bytes, keys and window sizes: the cursor stays inside the window, the
// line stays within its buffer, and what goes to the terminal is glyphs and
// the renderer's own sequences, never a control byte of the input.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/renderer.h"
#include "console/screen_model.h"

namespace {

void CheckCursor(const console::ScreenModel& screen) {
  const console::Position cursor = screen.Cursor();
  if (cursor.Column > screen.WindowBottomRight().Column) std::abort();
  if (cursor.Row > screen.WindowBottomRight().Row) std::abort();
}

// Only the renderer's sequences (ESC [ parameters final), the moves BS, CR
// and LF, BEL and printable UTF-8 may reach the terminal.
void CheckTerminalBytes(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') std::abort();
      i += 2;
      while (i < bytes.size() &&
             ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';' || bytes[i] == '?')) {
        ++i;
      }
      if (i >= bytes.size() || std::string("HJmlhC").find(bytes[i]) == std::string::npos) {
        std::abort();
      }
    } else if (c < 0x20 && c != '\n' && c != '\r' && c != '\b' && c != '\a') {
      std::abort();
    } else if (c == 0x7F) {
      std::abort();
    }
  }
}

// A size of the screen from one byte, from 1 to the most the model takes:
// small ones most often, the largest too.
std::uint16_t SizeOf(std::uint8_t byte, std::uint16_t most) {
  if (byte == 0xFF) return most;
  if (byte >= 0xF0) return static_cast<std::uint16_t>(most - (0xFF - byte) * (most / 16));
  return static_cast<std::uint16_t>(byte % 200 + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  console::ScreenModel screen(SizeOf(data[0], console::MaxColumns),
                              SizeOf(data[1], console::MaxRows), data[2]);
  console::Renderer renderer;
  std::vector<std::uint8_t> buffer(128);  // exactly a stream's buffer: ASan sees any overrun
  std::uint16_t templateEnd = 0;
  auto editor = std::make_unique<console::LineEditor>(buffer, templateEnd, screen);
  // Bytes below 0xF0 are output or keys by turns; from 0xF0 on they act.
  bool typing = false;
  for (std::size_t i = 3; i < size; ++i) {
    const std::uint8_t byte = data[i];
    if (byte == 0xF0) {
      typing = !typing;
    } else if (byte == 0xF1 && i + 2 < size) {
      screen.Resize(SizeOf(data[i + 1], console::MaxColumns),
                    SizeOf(data[i + 2], console::MaxRows));
      i += 2;
    } else if (byte == 0xF2) {
      CheckTerminalBytes(renderer.Render(screen));
    } else if (byte == 0xF3) {
      screen.Clear();
    } else if (typing) {
      if (editor->Feed(byte)) {
        templateEnd = static_cast<std::uint16_t>(editor->Length() + 2);
        editor = std::make_unique<console::LineEditor>(buffer, templateEnd, screen);
      }
      if (editor->Length() > console::MaxLineLength) std::abort();
    } else {
      screen.Put(byte);
    }
    CheckCursor(screen);
  }
  CheckTerminalBytes(renderer.Render(screen));
  return 0;
}
