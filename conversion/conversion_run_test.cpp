// Tests of the conversion run: document layout, which lines count, progress reports.
#include "conversion/conversion_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvimek {
namespace {

const char* const kExample1 =
    "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9ZZ         579   MA01";
const char* const kExample2 =
    "QSO:  7085 PH 2024-01-15 1301 QA1XYZ         59 002    QC3WW          57   0123";

LineList ListOf(const std::vector<std::string>& lines) {
  LineList list;
  for (const auto& line : lines) list.AppendLine(line);
  return list;
}

std::vector<std::string> LinesOf(const LineList& list) {
  std::vector<std::string> lines;
  for (LineList::Index i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.LineAt(i));
  return lines;
}

struct Conversion {
  std::vector<std::string> document;
  std::vector<std::int64_t> reported;
};

Conversion Convert(const std::vector<std::string>& source) {
  Conversion run;
  const LineList sourceLines = ListOf(source);
  run.document =
      LinesOf(RunConversion(sourceLines, [&](std::int64_t i) { run.reported.push_back(i); }));
  return run;
}

TEST(RunConversion, EmptyLogGivesHeaderOnlyAndNoProgress) {
  const Conversion run = Convert({});
  EXPECT_EQ(run.document, (std::vector<std::string>{"Tarvimek   73! QX0QX", "<EOH>"}));
  EXPECT_TRUE(run.reported.empty());
}

TEST(RunConversion, WorkedExamplesGiveFourteenLines) {
  const Conversion run = Convert({kExample1, kExample2, "END-OF-LOG:"});
  EXPECT_EQ(run.document, (std::vector<std::string>{
                              "Tarvimek   73! QX0QX",
                              "<EOH>",
                              "<QSO_DATE:8>20240115 <TIME_ON:4>1234 <FREQ:6>14.025<MODE:2>CW",
                              "   <CALL:5>QB9ZZ",
                              "   <RST_SENT:3>599",
                              "   <RST_RCVD:3>579",
                              "   <RDA:4>MA01",
                              "   <STATE:2>MA <CNTY:5>MA-01",
                              "<EOR>",
                              "<QSO_DATE:8>20240115 <TIME_ON:4>1301 <FREQ:5>7.085<MODE:3>SSB",
                              "   <CALL:5>QC3WW",
                              "   <RST_SENT:2>59",
                              "   <RST_RCVD:2>57",
                              "<EOR>",
                          }));
  EXPECT_EQ(run.reported, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(RunConversion, ReportsEveryLineIndexInOrderContactOrNot) {
  std::vector<std::string> source;
  for (int i = 0; i < 1000; ++i) source.push_back(i % 3 == 0 ? kExample2 : "SOAPBOX: x");
  const Conversion run = Convert(source);
  ASSERT_EQ(run.reported.size(), 1000u);
  for (std::size_t i = 0; i < run.reported.size(); ++i) {
    EXPECT_EQ(run.reported[i], static_cast<std::int64_t>(i));
  }
  EXPECT_EQ(run.document.size(), 2u + 334u * 5u);
}

struct SelectionCase {
  const char* name;
  std::vector<std::string> source;
  std::size_t records;
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class ContactLineSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(ContactLineSelection, OnlyLinesHoldingQsoColonGiveRecords) {
  const Conversion run = Convert(GetParam().source);
  std::size_t records = 0;
  for (const auto& line : run.document) records += line == "<EOR>";
  EXPECT_EQ(records, GetParam().records);
  EXPECT_EQ(run.reported.size(), GetParam().source.size());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ContactLineSelection,
    testing::Values(
        SelectionCase{"NoContacts", {"START-OF-LOG: 3.0", "CALLSIGN: QA1XYZ", "END-OF-LOG:"}, 0},
        SelectionCase{"LowerCase", {"qso: 14025 CW"}, 0},
        SelectionCase{"NoColon", {"QSO 14025 CW"}, 0},
        SelectionCase{"Twice", {"QSO: QSO: 14025"}, 1},
        SelectionCase{"NotAtStart", {"X-QSO: 14025 CW"}, 1},
        SelectionCase{"EmptyLines", {"", "", ""}, 0}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST(RunConversion, ShiftedContactLineIsReadAtAbsoluteColumns) {
  const Conversion run = Convert({"X-QSO: 14025 CW"});
  ASSERT_EQ(run.document.size(), 7u);
  // Columns 6-10 now hold ": 140", columns 12-13 "5 ", column 15 "W".
  EXPECT_EQ(run.document[2], "<QSO_DATE:1>W <TIME_ON:0> <FREQ:5>:.140<MODE:2>5 ");
}

TEST(RunConversion, IdenticalContactLinesGiveIdenticalRecordsInSourceOrder) {
  const Conversion run = Convert({kExample2, kExample1, kExample2});
  ASSERT_EQ(run.document.size(), 2u + 5u + 7u + 5u);
  const std::vector<std::string> first(run.document.begin() + 2, run.document.begin() + 7);
  const std::vector<std::string> last(run.document.end() - 5, run.document.end());
  EXPECT_EQ(first, last);
  EXPECT_EQ(run.document[7], "<QSO_DATE:8>20240115 <TIME_ON:4>1234 <FREQ:6>14.025<MODE:2>CW");
}

TEST(RunConversion, ErrorFromProgressLeavesRunAtThatIndex) {
  const LineList source = ListOf({kExample1, kExample1, kExample1});
  std::int64_t last = -1;
  EXPECT_THROW(RunConversion(source,
                             [&](std::int64_t i) {
                               last = i;
                               if (i == 1) throw std::bad_alloc();
                             }),
               std::bad_alloc);
  EXPECT_EQ(last, 1);
}

TEST(RunConversion, OutputFileNameIsBareRelativeName) { EXPECT_EQ(OutputFileName, "U.adi"); }

}  // namespace
}  // namespace tarvimek
