#include "console/plain_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "textio/text_stream.h"

namespace {

// Standard input is a pipe that holds the bytes, for the test's life.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(const std::string& bytes) {
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    ::close(ends[1]);
    saved_ = ::dup(0);
    ::dup2(ends[0], 0);
    ::close(ends[0]);
  }
  ~StandardInputFrom() {
    ::dup2(saved_, 0);
    ::close(saved_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
  int saved_ = -1;
};

std::uint16_t NoDevice(textio::TextStream&) { return 0; }

// The line that one read takes, without its line end; nothing at the end
// of the input.
std::optional<std::string> ReadOneLine(textio::TextStream& stream) {
  console::plain::ReadLine(stream);
  if (stream.BufferEnd == 0) return std::nullopt;
  const std::string line(stream.Buffer.begin(), stream.Buffer.begin() + stream.BufferEnd);
  EXPECT_TRUE(line.ends_with("\r\n")) << line;
  return line.substr(0, line.size() - 2);
}

// Lines as a pipe brings them, one read each: CR, LF and CR LF end a line
// (an LF right after a CR belongs to it, also in the next read), characters
// are taken in code page 437, and what it lacks is "?".
TEST(PlainConsoleTest, LinesAsAPipeBringsThem) {
  struct Line {
    const char* Name;
    std::string Expected;
  };
  const Line lines[] = {
      {"ended by CR LF", "ab"},
      {"ended by LF", "cd"},
      {"ended by CR", "ef"},
      {"ended by CR, its LF after it", "gh"},
      {"empty", ""},
      {"á in UTF-8, code page 437's 0xA0", "\xA0"},
      {"ő, which code page 437 lacks, and a byte that is no UTF-8", "??"},
      {"a character cut short by the line end", "x?"},
      {"200 characters, cut at 126", std::string(126, 'y')},
      {"the last, with no line end", "end"},
  };
  const std::string input =
      "ab\r\ncd\nef\rgh\r\n\n\xc3\xa1\n\xc5\x91\xff\nx\xc3\r\n" + std::string(200, 'y') + "\nend";
  const StandardInputFrom piped(input);
  textio::TextStream stream;
  textio::BindStream(stream, "", NoDevice);
  for (const Line& line : lines) {
    EXPECT_EQ(ReadOneLine(stream), line.Expected) << line.Name;
  }
  EXPECT_EQ(ReadOneLine(stream), std::nullopt) << "the input ended";
}

}  // namespace
