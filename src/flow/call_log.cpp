#include "flow/call_log.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "billing/call_rules.h"
#include "flow/check_sites.h"
#include "flow/clock_field.h"
#include "flow/run_state.h"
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

// The minutes lines of calls: each its minutes, a blank, its number, three
// statements, each named when it begins: what it hands on is written out
// later, and a failure then is reported at its site.
void WriteMinutesLines(RunState& run, std::span<const textio::RecordRead> numbers,
                       const std::uint16_t* minutes) noexcept {
  static constexpr std::array<textio::CodeLocation, 3> Sites = {
      LocationOf(CheckSite::MinutesValue), LocationOf(CheckSite::MinutesBlank),
      LocationOf(CheckSite::MinutesNumber)};
  textio::WriteLinesOfStatements(run.MinutesFile, numbers, minutes, Sites);
  textio::CheckIo(run.MinutesFile.Statement);
}

static_assert(billing::PhoneNumber::Capacity <= textio::MaxRecordText,
              "a number read item by item is a record's text");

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

  // Records read whole, as many as lie ahead, go straight into the figures
  // and the minutes file one after another; the blanks in front of one are
  // those the end test would have skipped. The others go through the end
  // test and the time and number variables into the work record, item by
  // item.
  std::array<textio::RecordRead, 64> batch;
  billing::CallColumns calls;
  std::array<std::uint16_t, 64> minutes;
  for (;;) {
    std::size_t count = textio::ReadWholeRecords(run.LogFile, Record, batch);
    if (count == 0) {
      // Blank lines and blanks after the last record make no record.
      textio::SkipBlanks(run.LogFile);
      const bool atEnd = textio::AtEnd(run.LogFile);
      Check(CheckSite::LogAtEnd);
      if (atEnd) break;
      count = textio::ReadWholeRecords(run.LogFile, Record, batch);
      if (count == 0) {
        ReadRecord(run);
        run.WorkRecord = {run.StartTime, run.EndTime, run.Number};
        // The figures and the minutes file take the same billed minutes.
        const billing::PhoneNumber& number = run.WorkRecord.Number;
        textio::RecordRead numberRead;
        numberRead.TextLength = number.Length;
        std::memcpy(numberRead.Text.data(), number.Characters.data(), number.Length);
        const std::uint16_t billed = run.Figures.Add(run.WorkRecord);
        WriteMinutesLines(run, {&numberRead, 1}, &billed);
        continue;
      }
    }
    // The figures and the minutes file take the same billed minutes.
    // Column by column, each part by one store of its own size.
    calls.Count = count;
    for (std::size_t i = 0; i < count; ++i) {
      std::memcpy(&calls.Times[i], batch[i].Fields.data(), sizeof calls.Times[i]);
      std::memcpy(&calls.FirstTwo[i], batch[i].Text.data(), sizeof calls.FirstTwo[i]);
      calls.Lengths[i] = static_cast<std::uint8_t>(batch[i].TextLength);
    }
    run.Figures.AddCalls(calls, minutes.data());
    WriteMinutesLines(run, std::span(batch).first(count), minutes.data());
  }

  textio::CloseStream(run.LogFile);
  Check(CheckSite::LogClose);
  textio::BeginStatement(run.MinutesFile, LocationOf(CheckSite::MinutesClose));
  textio::CloseStream(run.MinutesFile);
  Check(CheckSite::MinutesClose);
}

}  // namespace flow
