#pragma once

#include <string_view>

// The texts of the dialogue and the summary, in code page 437
// (a0 = á, 82 = é, a1 = í, a2 = ó, a3 = ú, 81 = ü, 93 = ô).
namespace flow::Message {

inline constexpr std::string_view AskNumber = "Adjon meg egy telefonsz\xA0mot!: ";
inline constexpr std::string_view NumberIs = "A telefonsz\xA0m ";
inline constexpr std::string_view Mobile = "mobil";
inline constexpr std::string_view Landline = "vezet\x82kes";
inline constexpr std::string_view AskStart = "Adja meg a h\xA1v\xA0s kezdet\x82nek idej\x82t!";
inline constexpr std::string_view AskFinish =
    "Adja meg a h\xA1v\xA0s v\x82g\x82nek id\x93pontj\xA0nak idej\x82t!";
inline constexpr std::string_view Hour = "\xA2ra: ";
inline constexpr std::string_view Minute = "perc: ";
inline constexpr std::string_view Second = "mperc: ";
inline constexpr std::string_view BilledMinutes = "A sz\xA0ml\xA0zott percek sz\xA0ma: ";

inline constexpr std::string_view PeakCalls =
    "A cs\xA3"
    "csid\x93s h\xA1v\xA0sok sz\xA0ma: ";
inline constexpr std::string_view OffPeakCalls =
    "A cs\xA3"
    "csid\x93n k\xA1v\x81li h\xA1v\xA0sok sz\xA0ma: ";
inline constexpr std::string_view MobileMinutes =
    "A mobil sz\xA0mos h\xA1v\xA0sok sz\xA0ml\xA0zott percei: ";
// This label ends in the colon itself: the number follows it directly.
inline constexpr std::string_view LandlineMinutes =
    "A vezet\x82kes h\xA1v\xA0sok sz\xA0ml\xA0zott percei:";
inline constexpr std::string_view PeakCharge =
    "A cs\xA3"
    "csd\xA1jas h\xA1v\xA0sok\x82rt fizetend\x93 : ";

}  // namespace flow::Message
