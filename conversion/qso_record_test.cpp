// Tests of fixed-column reading and the layout of one record.
#include "conversion/qso_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvimek {

// Shows every field when a comparison fails.
void PrintTo(const QsoRecord& r, std::ostream* os) {
  *os << "{Freq=" << testing::PrintToString(r.Freq) << " Mode=" << testing::PrintToString(r.Mode)
      << " QsoDate=" << testing::PrintToString(r.QsoDate)
      << " TimeOn=" << testing::PrintToString(r.TimeOn)
      << " RstSent=" << testing::PrintToString(r.RstSent)
      << " Call=" << testing::PrintToString(r.Call)
      << " RstRcvd=" << testing::PrintToString(r.RstRcvd)
      << " District=" << testing::PrintToString(r.District) << "}";
}

namespace {

const std::string kExample1 =
    "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9ZZ         579   MA01";
const std::string kExample2 =
    "QSO:  7085 PH 2024-01-15 1301 QA1XYZ         59 002    QC3WW          57   0123";

std::vector<std::string> Record(std::string_view line) {
  LineList list;
  AppendQsoRecord(line, list);
  std::vector<std::string> lines;
  for (LineList::Index i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.LineAt(i));
  return lines;
}

// `base` with `text` written over it from 1-based `column`, padded with spaces as needed.
std::string Put(std::string base, std::size_t column, std::string_view text) {
  if (base.size() < column - 1 + text.size()) base.resize(column - 1 + text.size(), ' ');
  base.replace(column - 1, text.size(), text);
  return base;
}

TEST(AppendQsoRecord, WorkedExampleWithDistrict) {
  ASSERT_EQ(kExample1.size(), 79u);
  EXPECT_EQ(Record(kExample1), (std::vector<std::string>{
                                   "<QSO_DATE:8>20240115 <TIME_ON:4>1234 <FREQ:6>14.025<MODE:2>CW",
                                   "   <CALL:5>QB9ZZ",
                                   "   <RST_SENT:3>599",
                                   "   <RST_RCVD:3>579",
                                   "   <RDA:4>MA01",
                                   "   <STATE:2>MA <CNTY:5>MA-01",
                                   "<EOR>",
                               }));
}

TEST(AppendQsoRecord, WorkedExamplePhoneWithDigitDistrict) {
  ASSERT_EQ(kExample2.size(), 79u);
  EXPECT_EQ(Record(kExample2), (std::vector<std::string>{
                                   "<QSO_DATE:8>20240115 <TIME_ON:4>1301 <FREQ:5>7.085<MODE:3>SSB",
                                   "   <CALL:5>QC3WW",
                                   "   <RST_SENT:2>59",
                                   "   <RST_RCVD:2>57",
                                   "<EOR>",
                               }));
}

TEST(AppendQsoRecord, ShortestContactLineGivesFiveLinesOfEmptyValues) {
  EXPECT_EQ(Record("QSO:"), (std::vector<std::string>{
                                "<QSO_DATE:0> <TIME_ON:0> <FREQ:1>.<MODE:0>",
                                "   <CALL:0>",
                                "   <RST_SENT:0>",
                                "   <RST_RCVD:0>",
                                "<EOR>",
                            }));
}

TEST(AppendQsoRecord, AppendsAfterExistingLinesWithoutTouchingThem) {
  LineList list;
  list.AppendLine("earlier");
  AppendQsoRecord(kExample2, list);
  ASSERT_EQ(list.LineCount(), 6);
  EXPECT_EQ(list.LineAt(0), "earlier");
  EXPECT_EQ(list.LineAt(5), "<EOR>");
}

TEST(AppendQsoRecord, LineEndingAtReceivedReportGivesCompleteFiveLineRecord) {
  EXPECT_EQ(Record(kExample1.substr(0, 72)),
            (std::vector<std::string>{
                "<QSO_DATE:8>20240115 <TIME_ON:4>1234 <FREQ:6>14.025<MODE:2>CW",
                "   <CALL:5>QB9ZZ",
                "   <RST_SENT:3>599",
                "   <RST_RCVD:3>579",
                "<EOR>",
            }));
}

TEST(AppendQsoRecord, FieldTagsDeclareActualLengthsOfIrregularValues) {
  // A date with slashes, a time cut short by the line's end.
  const std::string line = Put(Put("QSO:", 15, "2024/01/15"), 26, "12");
  const auto lines = Record(line);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "<QSO_DATE:10>2024/01/15 <TIME_ON:2>12 <FREQ:1>.<MODE:2>  ");
}

TEST(AppendQsoRecord, ValuesKeepEveryByteButTheCleanedOnes) {
  // Tab, 0xA0 and a "<" pass through; only spaces leave the call.
  const std::string line = Put(kExample1, 56, "Q\tB\xA0<9 Z  ");
  EXPECT_EQ(Record(line)[1], "   <CALL:7>Q\tB\xA0<9Z");
}

struct CellCase {
  const char* name;
  std::string line;
  QsoRecord expected;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class TakeQsoRecordTest : public testing::TestWithParam<CellCase> {};

TEST_P(TakeQsoRecordTest, TakesAndCleansCells) {
  EXPECT_EQ(TakeQsoRecord(GetParam().line), GetParam().expected);
}

QsoRecord WithFreq(std::string freq) {
  QsoRecord r;
  r.Freq = std::move(freq);
  return r;
}

QsoRecord FromExample1() {
  return {"14.025", "CW", "20240115", "1234", "599", "QB9ZZ", "579", "MA01"};
}

QsoRecord Example1With(std::string QsoRecord::*field, std::string value) {
  QsoRecord r = FromExample1();
  r.*field = std::move(value);
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, TakeQsoRecordTest,
    testing::Values(
        CellCase{"Example1", kExample1, FromExample1()},
        CellCase{"Freq5", Put("QSO:", 6, "14025"), WithFreq("14.025")},
        CellCase{"Freq4", Put("QSO:", 6, " 7025"), WithFreq("7.025")},
        CellCase{"Freq3", Put("QSO:", 6, "  144"), WithFreq(".144")},
        CellCase{"Freq2", Put("QSO:", 6, "   50"), WithFreq(".50")},
        CellCase{"Freq1", Put("QSO:", 6, "    7"), WithFreq(".7")},
        CellCase{"FreqSpacesOnly", Put("QSO:", 6, "     "), WithFreq(".")},
        CellCase{"FreqInnerSpaces", Put("QSO:", 6, "1 8 1"), WithFreq(".181")},
        CellCase{"FreqDotInserted", Put("QSO:", 6, "1.2G"), WithFreq("1..2G")},
        CellCase{"FreqLineEndsInside", "QSO: 140", WithFreq(".140")},
        CellCase{"ModePh", Put(kExample1, 12, "PH"), Example1With(&QsoRecord::Mode, "SSB")},
        CellCase{"ModeLowerPh", Put(kExample1, 12, "ph"), Example1With(&QsoRecord::Mode, "ph")},
        CellCase{"ModeRy", Put(kExample1, 12, "RY"), Example1With(&QsoRecord::Mode, "RY")},
        CellCase{"ModeWithSpace", Put(kExample1, 12, "C "), Example1With(&QsoRecord::Mode, "C ")},
        CellCase{"ModeCutShort", "QSO: 14025 C",
                 [] {
                   QsoRecord r = WithFreq("14.025");
                   r.Mode = "C";
                   return r;
                 }()},
        CellCase{"DateKeepsSpacesAndOtherSeparators", Put(kExample1, 15, "2024 01/15"),
                 Example1With(&QsoRecord::QsoDate, "2024 01/15")},
        CellCase{"TimeKeepsSpaces", Put(kExample1, 26, " 9 5"),
                 Example1With(&QsoRecord::TimeOn, " 9 5")},
        CellCase{"RstSentLeadingSpace", Put(kExample1, 45, " 59"),
                 Example1With(&QsoRecord::RstSent, "59")},
        CellCase{"CallInnerSpace", Put(kExample1, 56, "QB9 ZZ       "),
                 Example1With(&QsoRecord::Call, "QB9ZZ")},
        CellCase{"RstRcvdOneCharacterAtColumn70", kExample1.substr(0, 70),
                 [] {
                   QsoRecord r = FromExample1();
                   r.RstRcvd = "5";
                   r.District = "";
                   return r;
                 }()},
        CellCase{"DistrictFromSpacedCell", Put(kExample1, 76, " M 1"),
                 Example1With(&QsoRecord::District, "M1")},
        CellCase{"ColumnsBeyond79Ignored", kExample1 + "XYZ 123", FromExample1()},
        CellCase{
            "UnreadColumnsIgnored",
            Put(Put(Put(Put(kExample1, 1, "ABCDE"), 11, "#"), 30, "###############"), 73, "###"),
            FromExample1()}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

struct DistrictCase {
  const char* name;
  std::string cell;                // written at column 76; may be shorter than four characters
  std::vector<std::string> block;  // the RDA and STATE/CNTY lines, or none
};

void PrintTo(const DistrictCase& c, std::ostream* os) { *os << c.name; }

class DistrictBlockTest : public testing::TestWithParam<DistrictCase> {};

TEST_P(DistrictBlockTest, WritesBlockOnlyForFirstByteAboveAt) {
  const auto lines = Record(Put(kExample1.substr(0, 75), 76, GetParam().cell));
  std::vector<std::string> expected = {
      "<QSO_DATE:8>20240115 <TIME_ON:4>1234 <FREQ:6>14.025<MODE:2>CW", "   <CALL:5>QB9ZZ",
      "   <RST_SENT:3>599", "   <RST_RCVD:3>579"};
  expected.insert(expected.end(), GetParam().block.begin(), GetParam().block.end());
  expected.push_back("<EOR>");
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Districts, DistrictBlockTest,
    testing::Values(
        DistrictCase{"Upper", "MA01", {"   <RDA:4>MA01", "   <STATE:2>MA <CNTY:5>MA-01"}},
        DistrictCase{"Lower", "ma01", {"   <RDA:4>ma01", "   <STATE:2>ma <CNTY:5>ma-01"}},
        DistrictCase{"ThreeCharacters", "MA0", {"   <RDA:3>MA0", "   <STATE:2>MA <CNTY:4>MA-0"}},
        DistrictCase{"SpacedTwo", " M 1", {"   <RDA:2>M1", "   <STATE:2>M1 <CNTY:3>M1-"}},
        DistrictCase{"One", "M", {"   <RDA:1>M", "   <STATE:2>M- <CNTY:2>M-"}},
        DistrictCase{"HighByte",
                     "\xC0"
                     "A01",
                     {"   <RDA:4>\xC0"
                      "A01",
                      "   <STATE:2>\xC0"
                      "A <CNTY:5>\xC0"
                      "A-01"}},
        DistrictCase{"Bracket", "[A01", {"   <RDA:4>[A01", "   <STATE:2>[A <CNTY:5>[A-01"}},
        DistrictCase{"Delete",
                     "\x7F"
                     "A01",
                     {"   <RDA:4>\x7F"
                      "A01",
                      "   <STATE:2>\x7F"
                      "A <CNTY:5>\x7F"
                      "A-01"}},
        DistrictCase{"Digit", "0123", {}}, DistrictCase{"At", "@A01", {}},
        DistrictCase{"Question", "?A01", {}}, DistrictCase{"Tab", "\tA01", {}},
        DistrictCase{"SpacesOnly", "    ", {}}, DistrictCase{"LineEndsBefore", "", {}}),
    [](const testing::TestParamInfo<DistrictCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tarvimek
