#pragma once

#include <cstdint>

namespace textio {

// Names one check site of the program; each site has its own fixed pair.
struct CodeLocation {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;
  friend constexpr bool operator==(CodeLocation, CodeLocation) = default;
};

}  // namespace textio
