#include "billing/call_rules.h"

#include <algorithm>

#include "textio/integer_syntax.h"

namespace billing {

bool IsMobileNumber(const PhoneNumber& number) noexcept {
  // The first two characters go through the program's integer conversion;
  // its error position does not matter, only the value it leaves.
  const std::string_view prefix = number.Text().substr(0, 2);
  const auto value = static_cast<std::uint8_t>(textio::ParseInteger(prefix).Value);
  return std::find(std::begin(MobilePrefixes), std::end(MobilePrefixes), value) !=
         std::end(MobilePrefixes);
}

}  // namespace billing
