// The streamed contest-aware reading against the reading of whole lists: the same document and
// the same bad lines for any log, whatever the size of the pieces it is read and written in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cabrillo/cabrillo_log.h"
#include "linefiles/line_files.h"
#include "linefiles/test_support.h"
#include "testing/random_logs.h"
#include "testing/streams.h"

namespace tarvimek::cabrillo {
namespace {

struct Reading {
  std::string document;
  std::vector<std::string> badLines;  // "LINE: message"
  std::int64_t contactLines = 0;
  std::int64_t records = 0;

  friend bool operator==(const Reading&, const Reading&) = default;
};

std::string BadLineText(const BadLine& bad) {
  return std::to_string(bad.lineNumber) + ": " + bad.message;
}

Reading WholeReading(std::string_view log, const ReadOptions& options) {
  LineList lines;
  SplitLines(log, lines);
  const LogConversion conversion = ConvertLog(lines, options);
  Reading reading{
      testing::TextOf(conversion.document), {}, conversion.contactLines, conversion.records};
  for (const BadLine& bad : conversion.badLines) reading.badLines.push_back(BadLineText(bad));
  return reading;
}

Reading StreamedReading(std::string_view log, const ReadOptions& options, std::size_t pieceSize) {
  MemoryBytes bytes(log);
  const TextLines lines(bytes, pieceSize);
  testing::StringSink sink;
  TextWriter document(sink, 97);
  Reading reading;
  const LogSummary summary = ConvertLog(lines, options, document, [&](const BadLine& bad) {
    reading.badLines.push_back(BadLineText(bad));
  });
  document.Flush();
  reading.document = sink.text;
  reading.contactLines = summary.contactLines;
  reading.records = summary.records;
  EXPECT_EQ(summary.badLines, static_cast<std::int64_t>(reading.badLines.size()));
  EXPECT_EQ(summary.contactLines, summary.records + summary.badLines);
  return reading;
}

const ReadOptions kOptions[] = {{},
                                {"RDAC", "FT8", ""},
                                {"CQ-WW", "MFSK/FT4", ""},
                                {"", "auto", "RST SERIAL|CQZ / RST DISTRICT|NAME|TEXT"}};

TEST(StreamedReading, RandomLogsGiveTheDocumentAndBadLinesOfAWholeReading) {
  std::int64_t records = 0;
  std::size_t badLines = 0;
  for (std::uint32_t seed = 0; seed < 600; ++seed) {
    const std::string log = testing::RandomLog(seed);
    for (const ReadOptions& options : kOptions) {
      const Reading whole = WholeReading(log, options);
      records += whole.records;
      badLines += whole.badLines.size();
      for (const std::size_t piece : {std::size_t{2}, std::size_t{13}, LineReader::kPieceSize}) {
        EXPECT_EQ(StreamedReading(log, options, piece), whole)
            << "seed " << seed << ", contest " << options.contest << ", pieces of " << piece;
      }
    }
  }
  // The logs hold both kinds of contact line in numbers.
  EXPECT_GT(records, 1000);
  EXPECT_GT(badLines, 1000u);
}

TEST(StreamedReading, LogsInLoggersLayoutsGiveTheDocumentOfAWholeReading) {
  int logs = 0;
  const std::filesystem::path folder = std::filesystem::path(TARVIMEK_FUZZ_CORPUS) / "cabrillo";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string log = test_support::ReadFileBytes(entry.path().string());
    for (const ReadOptions& options : kOptions) {
      EXPECT_EQ(StreamedReading(log, options, 7), WholeReading(log, options)) << entry.path();
    }
    ++logs;
  }
  EXPECT_GE(logs, 8);
}

TEST(StreamedReading, SummaryNamesTheContestAndTheStation) {
  const std::string log =
      "START-OF-LOG: 3.0\r\nCONTEST: rdac\r\nCALLSIGN: UA9ABC\r\n"
      "QSO:  7080 PH 2019-08-17 1310 UA9ABC 59 SV12 RW3DEF 59 MO45\r\n";
  MemoryBytes bytes(log);
  LineList document;
  const LogSummary summary = ConvertLog(TextLines(bytes), {}, document, {});
  EXPECT_EQ(summary.contest, "RDAC");
  EXPECT_EQ(summary.stationCall, "UA9ABC");
  EXPECT_EQ(summary.records, 1);
}

}  // namespace
}  // namespace tarvimek::cabrillo
