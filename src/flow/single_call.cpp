/*
 * Runs the dialogue for one call, keeping the typed number and both times in the shared RunState.
 * Prompts and answers alternate on the standard streams, and each step is checked under its own
 * site, so a failure can be traced to the prompt or read it belongs to. The billed minutes are
 * worked out last, once both times are stored.
 */
#include "flow/single_call.h"

#include "billing/call_rules.h"
#include "flow/check_sites.h"
#include "flow/clock_field.h"
#include "flow/messages.h"
#include "flow/run_state.h"
#include "textio/text_stream.h"

namespace flow {

namespace {

using textio::StandardInput;
using textio::StandardOutput;

// Leaves the line open, so the answer, or the rest of the sentence, follows the text directly.
void Write(std::string_view text, CheckSite site) noexcept {
  textio::WriteText(StandardOutput, text, 0);
  textio::FinishStatement(StandardOutput);
  Check(site);
}

void WriteLine(std::string_view text, CheckSite site) noexcept {
  textio::WriteText(StandardOutput, text, 0);
  textio::EndLine(StandardOutput);
  Check(site);
}

// The rest of the input line is dropped before the check, so the next field starts on a fresh line
// and one check under readSite covers both the read and the skip. The final wait in RunProgram
// also relies on no read leaving its line unfinished.
std::uint8_t AskClockField(std::string_view prompt, std::uint8_t highest, CheckSite promptSite,
                           CheckSite readSite) noexcept {
  Write(prompt, promptSite);
  const std::uint8_t value = ReadClockField(StandardInput, highest);
  textio::SkipLine(StandardInput);
  Check(readSite);
  return value;
}

// The prompt and read sites of a time's three fields.
struct ClockTimeSites {
  CheckSite HourPrompt, HourRead, MinutePrompt, MinuteRead, SecondPrompt, SecondRead;
};
constexpr ClockTimeSites StartSites{CheckSite::StartHourPrompt,   CheckSite::StartHourRead,
                                    CheckSite::StartMinutePrompt, CheckSite::StartMinuteRead,
                                    CheckSite::StartSecondPrompt, CheckSite::StartSecondRead};
constexpr ClockTimeSites FinishSites{CheckSite::FinishHourPrompt,   CheckSite::FinishHourRead,
                                     CheckSite::FinishMinutePrompt, CheckSite::FinishMinuteRead,
                                     CheckSite::FinishSecondPrompt, CheckSite::FinishSecondRead};

// Separate statements fix the order of the questions as hour, minute, second. Each field is
// bounded by its own highest value.
billing::ClockTime AskClockTime(const ClockTimeSites& sites) noexcept {
  billing::ClockTime time;
  time.Hour = AskClockField(Message::Hour, billing::LastHour, sites.HourPrompt, sites.HourRead);
  time.Minute =
      AskClockField(Message::Minute, billing::LastMinute, sites.MinutePrompt, sites.MinuteRead);
  time.Second =
      AskClockField(Message::Second, billing::LastSecond, sites.SecondPrompt, sites.SecondRead);
  return time;
}

}  // namespace

void CheckSingleCall() noexcept {
  RunState& run = TheRunState();

  Write(Message::AskNumber, CheckSite::NumberPrompt);
  // The result of ReadText is narrowed to a byte to become the number's length, so it must stay
  // within 255.
  run.SingleCall.Number.Length =
      static_cast<std::uint8_t>(textio::ReadText(StandardInput, run.SingleCall.Number.Characters));
  textio::SkipLine(StandardInput);
  Check(CheckSite::NumberRead);

  Write(Message::NumberIs, CheckSite::NumberKindLabel);
  WriteLine(billing::IsMobileNumber(run.SingleCall.Number) ? Message::Mobile : Message::Landline,
            CheckSite::NumberKind);

  WriteLine(Message::AskStart, CheckSite::StartHeading);
  run.SingleCall.Start = AskClockTime(StartSites);
  WriteLine(Message::AskFinish, CheckSite::FinishHeading);
  run.SingleCall.Finish = AskClockTime(FinishSites);

  // Label, number and line end share one check, so a failure in any of them is reported under
  // MinutesLine.
  textio::WriteText(StandardOutput, Message::BilledMinutes, 0);
  textio::WriteInteger(StandardOutput,
                       billing::BilledMinutes(run.SingleCall.Start, run.SingleCall.Finish), 0);
  textio::EndLine(StandardOutput);
  Check(CheckSite::MinutesLine);
}

}  // namespace flow
