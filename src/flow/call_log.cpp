#include "flow/call_log.h"

#include <algorithm>
#include <array>

#include "billing/call_rules.h"
#include "flow/check_sites.h"
#include "flow/clock_field.h"
#include "flow/run_state.h"
#include "textio/characters.h"
#include "textio/file_device.h"
#include "textio/text_stream.h"

namespace flow {

namespace {

// One time field of a record, as its own statement.
std::uint8_t ReadLogField(textio::TextStream& log, std::uint8_t highest, CheckSite site,
                          bool lastOfLine) noexcept {
  const std::uint8_t value = ReadClockField(log, highest);
  if (lastOfLine) {
    textio::SkipLine(log);
  } else {
    textio::FinishStatement(log);
  }
  Check(site);
  return value;
}

void ReadRecord(RunState& run) noexcept {
  textio::TextStream& log = run.LogFile;
  run.StartTime.Hour = ReadLogField(log, LastHour, CheckSite::LogStartHour, false);
  run.StartTime.Minute = ReadLogField(log, LastMinute, CheckSite::LogStartMinute, false);
  run.StartTime.Second = ReadLogField(log, LastSecond, CheckSite::LogStartSecond, false);
  run.EndTime.Hour = ReadLogField(log, LastHour, CheckSite::LogFinishHour, false);
  run.EndTime.Minute = ReadLogField(log, LastMinute, CheckSite::LogFinishMinute, false);
  run.EndTime.Second = ReadLogField(log, LastSecond, CheckSite::LogFinishSecond, true);

  run.Number.Length = static_cast<std::uint8_t>(textio::ReadText(log, run.Number.Characters));
  textio::SkipLine(log);
  Check(CheckSite::LogNumber);
}

// The shape of a record: the six clock fields, then the number.
constexpr std::uint8_t RecordHighest[] = {LastHour, LastMinute, LastSecond,
                                          LastHour, LastMinute, LastSecond};
constexpr textio::RecordShape Record{RecordHighest, billing::PhoneNumber::Capacity};

// A record read whole, into the work record.
bool TakeWholeRecord(RunState& run) noexcept {
  textio::RecordRead read;
  if (!textio::ReadWholeRecord(run.LogFile, Record, read)) return false;
  run.WorkRecord.Start = {read.Fields[0], read.Fields[1], read.Fields[2]};
  run.WorkRecord.Finish = {read.Fields[3], read.Fields[4], read.Fields[5]};
  run.WorkRecord.Number.Length = static_cast<std::uint8_t>(read.TextLength);
  std::copy_n(read.Text.begin(), billing::PhoneNumber::Capacity,
              run.WorkRecord.Number.Characters.begin());
  return true;
}

// One statement on the minutes file, named when it begins: what it hands
// on is written out later, and a failure then is reported at its site.
void BeginMinutesStatement(RunState& run, CheckSite site) noexcept {
  textio::BeginStatement(run.MinutesFile, LocationOf(site));
}

// The minutes line of the work record: its minutes, a blank, its number,
// three statements. Most lines go into the buffer whole, with nothing
// handed on: then they are written at once.
void WriteMinutesLine(RunState& run, std::uint16_t minutes) noexcept {
  textio::TextStream& file = run.MinutesFile;
  const billing::PhoneNumber& number = run.WorkRecord.Number;
  const std::span<const std::uint8_t> text(number.Characters.data(), number.Length);
  if (textio::WriteLineAtOnce(file, minutes, text)) return;
  BeginMinutesStatement(run, CheckSite::MinutesValue);
  textio::WriteInteger(file, minutes, 0);
  textio::FinishStatement(file);
  Check(CheckSite::MinutesValue);
  BeginMinutesStatement(run, CheckSite::MinutesBlank);
  textio::WriteCharacter(file, textio::Blank, 0);
  textio::FinishStatement(file);
  Check(CheckSite::MinutesBlank);
  BeginMinutesStatement(run, CheckSite::MinutesNumber);
  textio::WriteBytes(file, text, 0);
  textio::EndLine(file);
  Check(CheckSite::MinutesNumber);
}

}  // namespace

void ProcessCallLog() noexcept {
  RunState& run = TheRunState();
  textio::BindFile(run.LogFile, LogName);
  textio::BindFile(run.MinutesFile, MinutesName);
  // The log is opened first, so a missing log leaves the old minutes file.
  textio::OpenRead(run.LogFile);
  Check(CheckSite::LogOpen);
  textio::OpenWrite(run.MinutesFile);
  Check(CheckSite::MinutesOpen);
  // The stop closes the minutes file in the call log's place when it ends
  // the run halfway.
  textio::NameClose(run.MinutesFile, LocationOf(CheckSite::MinutesClose));

  for (;;) {
    // A record read whole goes straight into the work record; the blanks in
    // front of it are those the end test would have skipped. The others go
    // through the end test and the time and number variables, item by item.
    if (!TakeWholeRecord(run)) {
      // Blank lines and blanks after the last record make no record.
      textio::SkipBlanks(run.LogFile);
      const bool atEnd = textio::AtEnd(run.LogFile);
      Check(CheckSite::LogAtEnd);
      if (atEnd) break;
      if (!TakeWholeRecord(run)) {
        ReadRecord(run);
        run.WorkRecord = {run.StartTime, run.EndTime, run.Number};
      }
    }
    // The figures and the minutes file take the same billed minutes.
    WriteMinutesLine(run, run.Figures.Add(run.WorkRecord));
  }

  textio::CloseStream(run.LogFile);
  Check(CheckSite::LogClose);
  BeginMinutesStatement(run, CheckSite::MinutesClose);
  textio::CloseStream(run.MinutesFile);
  Check(CheckSite::MinutesClose);
}

}  // namespace flow
