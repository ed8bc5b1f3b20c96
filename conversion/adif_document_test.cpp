// Re-reads converted documents as ADIF: every field declares its value's length in bytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion/conversion_run.h"
#include "testing/adif_reader.h"

namespace tarvimek {
namespace {

using testing::AdifDocument;
using testing::ReadAdif;
using NameValue = std::pair<std::string, std::string>;

// A line holding each text at its 1-based column, spaces between, ending after the last.
std::string Line(const std::vector<std::pair<std::size_t, std::string>>& cells) {
  std::string line;
  for (const auto& [column, text] : cells) {
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
  }
  return line;
}

struct District {
  std::string rda, state, county;
};

std::vector<NameValue> Fields(std::string date, std::string time, std::string freq,
                              std::string mode, std::string call, std::string sent,
                              std::string received, std::optional<District> district = {}) {
  std::vector<NameValue> fields = {
      {"QSO_DATE", date}, {"TIME_ON", time},  {"FREQ", freq},         {"MODE", mode},
      {"CALL", call},     {"RST_SENT", sent}, {"RST_RCVD", received},
  };
  if (district) {
    fields.insert(fields.end(),
                  {{"RDA", district->rda}, {"STATE", district->state}, {"CNTY", district->county}});
  }
  return fields;
}

struct OddLine {
  const char* name;
  std::string line;
  std::vector<NameValue> fields;
};

const std::string kDate = "          ";  // an untouched date cell of spaces
const std::string kTime = "    ";
const std::string kMode = "  ";

std::vector<OddLine> OddLines() {
  return {
      {"well-formed",
       "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9ZZ         579   MA01",
       Fields("20240115", "1234", "14.025", "CW", "QB9ZZ", "599", "579",
              {{"MA01", "MA", "MA-01"}})},
      {"contact tag only", "QSO:", Fields("", "", ".", "", "", "", "")},
      {"date with slashes",
       Line({{1, "QSO:"},
             {6, "14025"},
             {12, "CW"},
             {15, "2024/01/15"},
             {26, "1234"},
             {45, "599"},
             {56, "QB9ZZ"},
             {70, "579"}}),
       Fields("2024/01/15", "1234", "14.025", "CW", "QB9ZZ", "599", "579")},
      {"line ends inside the date", Line({{1, "QSO:"}, {6, "14025"}, {12, "PH"}, {15, "2024-0"}}),
       Fields("20240", "", "14.025", "SSB", "", "", "")},
      {"line ends inside the time",
       Line({{1, "QSO:"}, {6, " 7025"}, {12, "CW"}, {15, "2024-01-15"}, {26, "12"}}),
       Fields("20240115", "12", "7.025", "CW", "", "", "")},
      {"spaces kept in mode, date and time",
       Line({{1, "QSO:"}, {12, "C "}, {15, "2024 01 15"}, {26, "12 4"}}),
       Fields("2024 01 15", "12 4", ".", "C ", "", "", "")},
      {"three-character district", Line({{1, "QSO:"}, {76, "MA0"}}),
       Fields(kDate, kTime, ".", kMode, "", "", "", {{"MA0", "MA", "MA-0"}})},
      {"one-letter district", Line({{1, "QSO:"}, {76, "M"}}),
       Fields(kDate, kTime, ".", kMode, "", "", "", {{"M", "M-", "M-"}})},
      {"spaced district", Line({{1, "QSO:"}, {76, " M 1"}}),
       Fields(kDate, kTime, ".", kMode, "", "", "", {{"M1", "M1", "M1-"}})},
      {"district starting with a high byte",
       Line({{1, "QSO:"},
             {76,
              "\xC0"
              "A01"}}),
       Fields(kDate, kTime, ".", kMode, "", "", "",
              {{"\xC0"
                "A01",
                "\xC0"
                "A",
                "\xC0"
                "A-01"}})},
      {"district starting with a digit", Line({{1, "QSO:"}, {76, "0123"}}),
       Fields(kDate, kTime, ".", kMode, "", "", "")},
      {"tags inside values", Line({{1, "QSO:"}, {12, "<E"}, {26, "<EOR"}, {56, "<EOR><EOH>QB9"}}),
       Fields(kDate, "<EOR", ".", "<E", "<EOR><EOH>QB9", "", "")},
      {"control bytes in reports", Line({{1, "QSO:"}, {45, "\t9\x01"}, {70, " 5\x7F"}}),
       Fields(kDate, kTime, ".", kMode, "", "\t9\x01", "5\x7F")},
      {"inner spaces in the frequency", Line({{1, "QSO:"}, {6, "1 8 1"}}),
       Fields("", "", ".181", "", "", "", "")},
  };
}

TEST(AdifDocument, EveryFieldDeclaresItsValuesLengthForOddLines) {
  const std::vector<OddLine> cases = OddLines();
  LineList source;
  source.AppendLine("START-OF-LOG: 3.0");
  for (const OddLine& c : cases) source.AppendLine(c.line);
  source.AppendLine("END-OF-LOG:");

  const AdifDocument doc = ReadAdif(RunConversion(source, nullptr));
  EXPECT_EQ(doc.problems, std::vector<std::string>{});
  EXPECT_EQ(doc.header, "Tarvimek   73! QX0QX\r\n");
  ASSERT_EQ(doc.records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::vector<NameValue> read;
    for (const testing::AdifField& field : doc.records[i]) {
      read.emplace_back(field.name, field.value);
      EXPECT_EQ(field.declaredLength, std::to_string(field.value.size())) << field.name;
    }
    EXPECT_EQ(read, cases[i].fields);
  }
}

TEST(AdifDocument, RecordsSpanFiveOrSevenLinesEndingInEor) {
  LineList source;
  for (const OddLine& c : OddLines()) source.AppendLine(c.line);
  const LineList document = RunConversion(source, nullptr);

  std::vector<LineList::Index> recordLengths;
  LineList::Index start = 2;
  for (LineList::Index i = 2; i < document.LineCount(); ++i) {
    if (document.LineAt(i) == "<EOR>") {
      recordLengths.push_back(i - start + 1);
      start = i + 1;
    }
  }
  EXPECT_EQ(start, document.LineCount());
  std::vector<LineList::Index> expected;
  for (const OddLine& c : OddLines()) expected.push_back(c.fields.size() == 10 ? 7 : 5);
  EXPECT_EQ(recordLengths, expected);
}

}  // namespace
}  // namespace tarvimek
