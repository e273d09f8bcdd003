#include "flow/call_log.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <span>

#include "billing/call_record.h"
#include "flow/check_sites.h"
#include "flow/clock_field.h"
#include "flow/minutes_line.h"
#include "flow/run_state.h"
#include "textio/file_device.h"
#include "textio/record_scan.h"
#include "textio/text_stream.h"

namespace flow {

namespace {

// A record of the log: the six clock fields of a call, then its number.
constexpr textio::RecordShape Record{billing::CallFieldHighest, billing::PhoneNumber::Capacity};

// The check site of each field's statement, in the fields' order.
constexpr CheckSite FieldSites[] = {CheckSite::LogStartHour,    CheckSite::LogStartMinute,
                                    CheckSite::LogStartSecond,  CheckSite::LogFinishHour,
                                    CheckSite::LogFinishMinute, CheckSite::LogFinishSecond};
static_assert(std::size(FieldSites) == billing::CallFieldCount);

// A record item by item into record, as a record read whole holds it: each
// field its own statement, the last one ending its line, then the number.
void ReadRecord(textio::TextStream& log, textio::RecordRead& record) noexcept {
  for (std::size_t i = 0; i < billing::CallFieldCount; ++i) {
    record.Fields[i] = ReadClockField(log, Record.Highest[i]);
    if (i + 1 < billing::CallFieldCount) {
      textio::FinishStatement(log);
    } else {
      textio::SkipLine(log);
    }
    Check(FieldSites[i]);
  }
  record.TextLength = textio::ReadText(log, std::span(record.Text).first(Record.TextLength));
  textio::SkipLine(log);
  Check(CheckSite::LogNumber);
}

// The most records read whole at once, and taken by the figures and the
// minutes file in one call.
constexpr std::size_t BatchCapacity = 256;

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
  // test and are read item by item, a batch of one.
  std::array<textio::RecordRead, BatchCapacity> batch;
  std::array<std::uint16_t, BatchCapacity> minutes;
  for (;;) {
    std::size_t count = textio::ReadWholeRecords(run.LogFile, Record, batch);
    if (count == 0) {
      // Blank lines and blanks after the last record make no record.
      textio::SkipToField(run.LogFile);
      const bool atEnd = textio::AtEnd(run.LogFile);
      Check(CheckSite::LogAtEnd);
      if (atEnd) break;
      count = textio::ReadWholeRecords(run.LogFile, Record, batch);
      if (count == 0) {
        ReadRecord(run.LogFile, batch[0]);
        count = 1;
      }
    }
    // The figures and the minutes file take the same billed minutes.
    run.Figures.AddCalls(std::span(batch).first(count), minutes.data());
    WriteMinutesLines(run.MinutesFile, std::span(batch).first(count), minutes.data());
    textio::CheckIo(run.MinutesFile.Statement);
  }

  textio::CloseStream(run.LogFile);
  Check(CheckSite::LogClose);
  textio::BeginStatement(run.MinutesFile, LocationOf(CheckSite::MinutesClose));
  textio::CloseStream(run.MinutesFile);
  Check(CheckSite::MinutesClose);
}

}  // namespace flow
