// The benchmark's I/O floor: what no run of the program can do without.
// It reads hivasok.txt in blocks of the program's size and writes a
// percek.txt of the length given, in blocks of the same size, and nothing
// else: the time the system takes to move the bytes.
//   io_floor MINUTES_FILE_LENGTH
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "textio/write_behind.h"

namespace {

constexpr std::size_t BlockSize = textio::FileBlockSize;
std::array<char, BlockSize> Block{};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::uint64_t left = std::strtoull(argv[1], nullptr, 10);
  const int log = ::open("hivasok.txt", O_RDONLY);
  const int minutes = ::open("percek.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (log < 0 || minutes < 0) return 1;
  while (::read(log, Block.data(), Block.size()) > 0) {
  }
  while (left > 0) {
    const std::size_t size = left < BlockSize ? static_cast<std::size_t>(left) : BlockSize;
    const ssize_t written = ::write(minutes, Block.data(), size);
    if (written <= 0) return 1;
    left -= static_cast<std::uint64_t>(written);
  }
  return ::close(log) == 0 && ::close(minutes) == 0 ? 0 : 1;
}
