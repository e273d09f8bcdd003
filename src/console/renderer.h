#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/screen_model.h"

// Brings a terminal up to date with the screen model. It keeps what the
// terminal shows and sends only what changed, a scroll of the model as a
// scroll of the terminal, and everything as one string of bytes.
//
// Every sequence the program ever sends to a terminal:
//   ESC [ row ; column H    put the cursor (1-based)
//   ESC [ n C               move the cursor n columns forward
//   BS, CR, LF              move it back, to the row's start, down a row
//   ESC [ H ESC [ 2 J       home and erase the screen, for a full redraw
//   ESC [ 0 m               default colours (attribute 07)
//   ESC [ 0 ; fg ; bg m     other attributes: fg 30-37 or 90-97, bg 40-47,
//                           and ; 5 for blink
//   ESC [ ? 25 l / h        hide and show the cursor around an update in
//                           which it travels
//   LF on the bottom row    scroll the screen up one row
//   BEL                     the bell
// and from the terminal backend, for the whole run: ESC [ ? 7 l (no
// autowrap) at start and ESC [ 0 m ESC [ ? 7 h ESC [ ? 25 h when it ends.
namespace console {

class Renderer {
 public:
  // The bytes that make the terminal show the model, cursor included.
  std::string Render(const ScreenModel& model);
  // What the terminal shows is unknown (start, resize): redraw everything.
  void Invalidate() noexcept { known_ = false; }
  // The terminal's character set (UTF-8 until told otherwise).
  void UseCharset(const Charset& charset) noexcept {
    charset_ = charset;
    known_ = false;
  }

 private:
  void Redraw(const ScreenModel& model, std::string& out);
  void Scroll(const ScreenModel& model, std::uint64_t count, std::string& out);
  void MoveTo(std::uint16_t column, std::uint16_t row, std::string& out);
  bool RewriteUpTo(const ScreenModel& model, std::uint16_t column, std::string& out);
  void SetAttribute(std::uint8_t attribute, std::string& out);

  Charset charset_;
  std::vector<Cell> shown_;
  std::uint16_t columns_ = 0;
  std::uint16_t rows_ = 0;
  bool known_ = false;
  std::uint64_t scrolls_ = 0;
  std::uint64_t bells_ = 0;
  int attribute_ = -1;  // -1: unknown
  Position cursor_;
  bool cursorKnown_ = false;
  bool travelled_ = false;  // the cursor moved in ways that show
};

}  // namespace console
