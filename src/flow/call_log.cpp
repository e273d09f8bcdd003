#include "flow/call_log.h"

#include "billing/call_rules.h"
#include "flow/check_sites.h"
#include "flow/clock_field.h"
#include "flow/run_state.h"
#include "flow/whole_record.h"
#include "textio/file_device.h"
#include "textio/program_stop.h"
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

void WriteMinutesLine(RunState& run) noexcept {
  textio::TextStream& minutes = run.MinutesFile;
  const billing::CallRecord& call = run.WorkRecord;
  textio::WriteInteger(minutes, billing::BilledMinutes(call.Start, call.Finish), 0);
  textio::FinishStatement(minutes);
  Check(CheckSite::MinutesValue);
  textio::WriteCharacter(minutes, ' ', 0);
  textio::FinishStatement(minutes);
  Check(CheckSite::MinutesBlank);
  textio::WriteText(minutes, call.Number.Text(), 0);
  textio::EndLine(minutes);
  Check(CheckSite::MinutesNumber);
}

bool TakeWholeRecord(RunState& run) noexcept {
  const std::size_t length = ScanWholeRecord(textio::ReadAhead(run.LogFile), run.WorkRecord);
  if (length == 0) return false;
  textio::TakeAhead(run.LogFile, length);
  return true;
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
    run.Figures.Add(run.WorkRecord);
    const std::size_t length =
        FormatMinutesLine(run.WorkRecord, textio::QuietRoom(run.MinutesFile));
    if (length > 0) {
      textio::FillQuietRoom(run.MinutesFile, length);
    } else {
      WriteMinutesLine(run);
    }
  }

  textio::CloseStream(run.LogFile);
  Check(CheckSite::LogClose);
  textio::CloseStream(run.MinutesFile);
  Check(CheckSite::MinutesClose);
}

}  // namespace flow
