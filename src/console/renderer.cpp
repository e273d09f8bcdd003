#include "console/renderer.h"

#include <array>

#include "console/code_page.h"
#include "textio/characters.h"

namespace console {

namespace {

// PC colour numbers (blue 1, green 2, ..., brown 6) to ANSI ones (red 1, ...).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, unsigned n) {
  char digits[8];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (length > 0) out += digits[--length];
}

}  // namespace

void Renderer::BeginDrawing(std::string& out) {
  if (drawing_) return;
  drawing_ = true;
  out += "\x1b[?25l";
}

void Renderer::MoveTo(std::uint16_t column, std::uint16_t row, std::string& out) {
  if (cursorKnown_ && cursor_ == Position{column, row}) return;
  out += "\x1b[";
  AppendNumber(out, row + 1u);
  out += ';';
  AppendNumber(out, column + 1u);
  out += 'H';
  cursor_ = {column, row};
  cursorKnown_ = true;
}

void Renderer::SetAttribute(std::uint8_t attribute, std::string& out) {
  if (attribute_ == attribute) return;
  attribute_ = attribute;
  if (attribute == DefaultAttribute) {
    out += "\x1b[0m";
    return;
  }
  const unsigned foreground = attribute & 0x0F;
  const unsigned background = (attribute >> 4) & 0x07;
  out += "\x1b[0;";
  AppendNumber(out, (foreground < 8 ? 30u : 90u) + AnsiColour[foreground & 7]);
  out += ';';
  AppendNumber(out, 40u + AnsiColour[background]);
  if ((attribute & 0x80) != 0) out += ";5";
  out += 'm';
}

void Renderer::Redraw(const ScreenModel& model, std::string& out) {
  BeginDrawing(out);
  attribute_ = -1;
  SetAttribute(DefaultAttribute, out);
  out += "\x1b[H\x1b[2J";
  columns_ = model.Columns();
  rows_ = model.Rows();
  shown_.assign(static_cast<std::size_t>(columns_) * rows_, Cell{});
  cursor_ = {0, 0};
  cursorKnown_ = true;
  scrolls_ = model.Scrolls();
  known_ = true;
}

void Renderer::Scroll(const ScreenModel& model, std::uint64_t count, std::string& out) {
  BeginDrawing(out);
  // The rows that come in at the bottom are blank in the terminal's colours.
  SetAttribute(DefaultAttribute, out);
  MoveTo(0, static_cast<std::uint16_t>(rows_ - 1), out);
  out.append(count, static_cast<char>(textio::LineFeed));
  const std::size_t moved = count * columns_;
  shown_.erase(shown_.begin(), shown_.begin() + static_cast<std::ptrdiff_t>(moved));
  shown_.resize(static_cast<std::size_t>(columns_) * rows_, Cell{});
  scrolls_ = model.Scrolls();
}

std::string Renderer::Render(const ScreenModel& model) {
  std::string out;
  drawing_ = false;
  if (!known_ || model.Columns() != columns_ || model.Rows() != rows_) {
    Redraw(model, out);
  } else if (const std::uint64_t count = model.Scrolls() - scrolls_; count > 0) {
    if (count >= rows_) {
      Redraw(model, out);
    } else {
      Scroll(model, count, out);
    }
  }

  std::array<char, MaxGlyphBytes> glyph{};
  for (std::uint16_t row = 0; row < rows_; ++row) {
    for (std::uint16_t column = 0; column < columns_; ++column) {
      Cell& shown = shown_[static_cast<std::size_t>(row) * columns_ + column];
      const Cell& wanted = model.At(column, row);
      if (shown == wanted) continue;
      BeginDrawing(out);
      MoveTo(column, row, out);
      SetAttribute(wanted.Attribute, out);
      out.append(glyph.data(), EncodeGlyph(wanted.Code, glyph.data()));
      shown = wanted;
      // Without autowrap the cursor stays on the last column.
      if (column + 1 < columns_) {
        ++cursor_.Column;
      } else {
        cursorKnown_ = false;
      }
    }
  }

  for (; bells_ < model.Bells(); ++bells_) out += '\a';
  if (!cursorKnown_ || cursor_ != model.Cursor()) {
    BeginDrawing(out);
    MoveTo(model.Cursor().Column, model.Cursor().Row, out);
  }
  if (drawing_) out += "\x1b[?25h";
  return out;
}

}  // namespace console
