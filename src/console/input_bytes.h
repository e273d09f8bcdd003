#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Bytes from standard input, terminal or pipe, that wait to be taken.
namespace console {

struct InputBytes {
  std::array<std::uint8_t, 4096> Bytes{};
  std::size_t Position = 0;
  std::size_t End = 0;
  bool Ended = false;
  std::uint16_t Error = 0;  // of the read that ended the input, if one failed

  bool Empty() const noexcept { return Position == End; }
  // Forgets what is waiting.
  void Drop() noexcept { Position = End; }
};

enum class Fill : std::uint8_t { Ready, Timeout, Ended };

// Makes bytes wait when none do, waiting at most timeoutMs (negative: no
// limit). Acts on the break while it waits; a resize wakes it and runs
// onResize, when there is one. A read that fails ends the input, with its
// error number in Error.
Fill FillInput(InputBytes& input, int timeoutMs, void (*onResize)() noexcept) noexcept;

}  // namespace console
