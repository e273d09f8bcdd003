#include "billing/call_rules.h"

namespace billing {

bool IsMobileNumber(const PhoneNumber& number) noexcept {
  // The rule: the low byte of the value that the program's integer
  // conversion leaves for the first two characters is a mobile prefix.
  // Of all two-character texts only two plain digits can leave 39, 41 or
  // 71 (a sign, a blank or "$" leave at most one digit, a negative value
  // leaves 247 and above, an invalid text 0), so the digits are looked at
  // directly.
  if (number.Length < 2) return false;
  const unsigned tens = number.Characters[0] - unsigned{'0'};
  const unsigned ones = number.Characters[1] - unsigned{'0'};
  if (tens > 9 || ones > 9) return false;
  const unsigned value = tens * 10 + ones;
  for (const std::uint8_t prefix : MobilePrefixes) {
    if (value == prefix) return true;
  }
  return false;
}

}  // namespace billing
