#pragma once

#include <string_view>

// Reads the call log into the call table, record by record, and writes one
// line of billed minutes and number per call to the minutes file.
namespace flow {

inline constexpr std::string_view LogName = "hivasok.txt";
inline constexpr std::string_view MinutesName = "percek.txt";

void ProcessCallLog() noexcept;

}  // namespace flow
