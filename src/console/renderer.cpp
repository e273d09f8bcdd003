#include "console/renderer.h"

#include <array>
#include <string>

#include "console/code_page.h"
#include "textio/characters.h"
#include "textio/digits.h"

namespace console {

namespace {

// PC colour numbers (blue 1, green 2, ..., brown 6) to ANSI ones (red 1, ...).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, unsigned n) {
  std::array<char, textio::MaxDecimalDigits> digits;
  char* const end = digits.data() + digits.size();
  const char* start = textio::FormatDecimal(n, end);
  out.append(start, static_cast<std::size_t>(end - start));
}

}  // namespace

// The cheapest way from where the terminal's cursor is to a cell: a few
// backspaces, CR, CR LF or LF, a move forward, or a move to the row and
// column. Only the last two make the cursor travel visibly.
void Renderer::MoveTo(std::uint16_t column, std::uint16_t row, std::string& out) {
  if (cursorKnown_ && cursor_ == Position{column, row}) return;
  std::string move = "\x1b[";
  AppendNumber(move, row + 1u);
  move += ';';
  AppendNumber(move, column + 1u);
  move += 'H';
  bool travels = true;
  if (cursorKnown_) {
    const auto consider = [&](std::string shorter, bool visible) {
      if (shorter.size() < move.size()) {
        move = std::move(shorter);
        travels = visible;
      }
    };
    if (row == cursor_.Row && column < cursor_.Column) {
      consider(std::string(cursor_.Column - column, '\b'), false);
      if (column == 0) consider("\r", false);
    }
    if (row == cursor_.Row && column > cursor_.Column) {
      std::string forward = "\x1b[";
      if (column - cursor_.Column > 1) AppendNumber(forward, column - cursor_.Column);
      consider(forward + 'C', true);
    }
    if (row == cursor_.Row + 1) {
      if (column == cursor_.Column) consider("\n", false);
      if (column == 0) consider("\r\n", false);
    }
  }
  out += move;
  travelled_ = travelled_ || travels;
  cursor_ = {column, row};
  cursorKnown_ = true;
}

// The bytes that rewrite cells from the cursor up to the given column of
// its row, when they are shown already in the current colours: often
// fewer than a move over them (a blank between words).
bool Renderer::RewriteUpTo(const ScreenModel& model, std::uint16_t column, std::string& out) {
  if (!cursorKnown_ || cursor_.Column >= column) return false;
  std::string text;
  std::array<char, MaxGlyphBytes> glyph{};
  for (std::uint16_t at = cursor_.Column; at < column; ++at) {
    const Cell& cell = model.At(at, cursor_.Row);
    if (cell.Attribute != attribute_) return false;
    text.append(glyph.data(), charset_.EncodeGlyph(cell.Code, glyph.data()));
    if (text.size() > 3) return false;  // a move forward is never longer than that by much
  }
  std::string forward = "\x1b[";
  if (column - cursor_.Column > 1) AppendNumber(forward, column - cursor_.Column);
  if (text.size() > forward.size() + 1) return false;
  out += text;
  cursor_.Column = column;
  return true;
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
  travelled_ = true;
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
  travelled_ = false;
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
      if (!(cursorKnown_ && cursor_.Row == row && RewriteUpTo(model, column, out))) {
        MoveTo(column, row, out);
      }
      SetAttribute(wanted.Attribute, out);
      out.append(glyph.data(), charset_.EncodeGlyph(wanted.Code, glyph.data()));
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
  const Position target = model.Cursor();
  if (!cursorKnown_ || cursor_ != target) {
    if (!(cursorKnown_ && cursor_.Row == target.Row && RewriteUpTo(model, target.Column, out))) {
      MoveTo(target.Column, target.Row, out);
    }
  }
  // The cursor is hidden while it travels, so that it is never seen
  // jumping about; text written where it stands needs nothing of the kind.
  if (travelled_) out = "\x1b[?25l" + out + "\x1b[?25h";
  return out;
}

}  // namespace console
