#pragma once

#include <algorithm>
#include <string>

#include "billing/call_record.h"

// A dialled number from text; like a read, it keeps the first 10 characters.
inline billing::PhoneNumber Number(const std::string& text) {
  billing::PhoneNumber number;
  number.Length =
      static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), billing::PhoneNumber::Capacity));
  std::copy_n(text.begin(), number.Length, number.Characters.begin());
  return number;
}
