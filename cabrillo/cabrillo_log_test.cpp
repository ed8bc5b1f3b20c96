// Tests of reading whole logs: where the worked call stands, exchanges, header fields,
// district and oblast codes, bad lines, and the documents re-read as ADIF.
#include "cabrillo/cabrillo_log.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "linefiles/line_files.h"
#include "testing/adif_reader.h"

namespace tarvimek::cabrillo {
namespace {

using Fields = std::map<std::string, std::string>;

LogConversion Convert(const std::string& log, const ReadOptions& options = {}) {
  LineList lines;
  SplitLines(log, lines);
  return ConvertLog(lines, options);
}

// The records of the document as re-read by the strict reader; a problem of the document,
// a declared length that is not the value's, or a field twice fails the test.
std::vector<Fields> Records(const LogConversion& conversion) {
  const testing::AdifDocument document = testing::ReadAdif(conversion.document);
  EXPECT_TRUE(document.problems.empty()) << document.problems.front();
  std::vector<Fields> records;
  for (const testing::AdifRecord& record : document.records) {
    Fields fields;
    for (const testing::AdifField& field : record) {
      EXPECT_EQ(field.declaredLength, std::to_string(field.value.size())) << field.name;
      EXPECT_TRUE(fields.emplace(field.name, field.value).second) << field.name << " twice";
    }
    records.push_back(fields);
  }
  return records;
}

// The only record of a one-contact log made of `header` lines and `contact`.
Fields OnlyRecord(const std::string& header, const std::string& contact,
                  const ReadOptions& options = {}) {
  const LogConversion conversion = Convert(header + contact + "\n", options);
  EXPECT_TRUE(conversion.badLines.empty())
      << contact << ": " << conversion.badLines.front().message;
  const std::vector<Fields> records = Records(conversion);
  return records.size() == 1 ? records[0] : Fields{{"records", std::to_string(records.size())}};
}

std::string Field(const Fields& fields, const std::string& name) {
  const auto found = fields.find(name);
  return found == fields.end() ? "(none)" : found->second;
}

TEST(ConvertLog, DocumentHeaderNamesTheProgramAndVersion) {
  const testing::AdifDocument document = testing::ReadAdif(Convert("").document);
  EXPECT_TRUE(document.problems.empty());
  EXPECT_TRUE(document.records.empty());
  EXPECT_EQ(document.header,
            "Tarvimek: the contacts of a Cabrillo log\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:8>tarvimek "
            "<PROGRAMVERSION:7>1.1.3.0\r\n");
}

// The worked call in each layout family, with and without the contest table, in the
// loggers' own spacing.
struct CallCase {
  const char* name;
  const char* contest;  // the CONTEST: value; empty: no such line
  const char* line;
  const char* call;
  const char* sentText;      // STX_STRING
  const char* receivedText;  // SRX_STRING
};

class WorkedCall : public ::testing::TestWithParam<CallCase> {};

TEST_P(WorkedCall, StandsWhereTheLayoutPutsIt) {
  const CallCase& c = GetParam();
  const std::string header = *c.contest ? std::string("CONTEST: ") + c.contest + "\n" : "";
  const Fields record = OnlyRecord(header, c.line);
  EXPECT_EQ(Field(record, "CALL"), c.call);
  EXPECT_EQ(Field(record, "STX_STRING"), c.sentText);
  EXPECT_EQ(Field(record, "SRX_STRING"), c.receivedText);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WorkedCall,
    ::testing::Values(
        CallCase{"CqWwZone", "CQ-WW-CW",
                 "QSO:  7030 CW 2017-11-25 2121 QA1ZZ         599 5      QB9XYZ        599 15",
                 "QB9XYZ", "5", "15"},
        CallCase{"CqWwZoneOneIsNoTransmitter", "CQ-WW-CW",
                 "QSO:  7030 CW 2017-11-25 2121 QA1ZZ 599 5 QK7ABC 599 1", "QK7ABC", "5", "1"},
        CallCase{"CqWwRttyZoneAndState", "CQ-WW-RTTY",
                 "QSO:   14119 RY 2024-09-28 0002 QA3MM            599 05  MD   QA9TD       "
                 "      599 04  IL   ",
                 "QA9TD", "05 MD", "04 IL"},
        CallCase{"CqWwRttyDx", "CQ-WW-RTTY",
                 "QSO: 14080 RY 2024-09-28 0102 QA3MM 599 05 MD QB5XX 599 14 DX", "QB5XX", "05 MD",
                 "14 DX"},
        CallCase{"IaruWithTransmitterId", "IARU-HF",
                 "QSO: 14002 CW 2023-07-08 1200 QI4W          599 28     QE6O          599 29  "
                 "      0  ",
                 "QE6O", "28", "29"},
        CallCase{"IaruSociety", "IARU-HF",
                 "QSO: 14002 CW 2023-07-08 1201 QI4W 599 28 QD0HQ 599 DARC", "QD0HQ", "28", "DARC"},
        CallCase{"ArrlDxPower", "ARRL-DX-CW",
                 "QSO: 28051 CW 2024-02-17 0022 QE5T 599 1000 QV1ANF 599 NS", "QV1ANF", "1000",
                 "NS"},
        CallCase{"SweepstakesFour", "ARRL-SS-CW",
                 "QSO: 14050 CW 2024-11-02 2101 QK5NZ 0001 U 69 STX QK8LX 0002 M 64 MI", "QK8LX",
                 "U 69 STX", "M 64 MI"},
        CallCase{"SweepstakesWithCallsInside", "ARRL-SS-CW",
                 "QSO: 14050 CW 2024-11-02 2101 QK5NZ 1 U QK5NZ 69 STX QK8LX 2 M QK8LX 64 MI",
                 "QK8LX", "U QK5NZ 69 STX", "M QK8LX 64 MI"},
        CallCase{"FieldDayClass", "ARRL-FD",
                 "QSO: 21230 PH 2025-06-28 1800 QW3AO         10A    MDC    QA4GG         1E   "
                 "  TN    ",
                 "QA4GG", "10A MDC", "1E TN"},
        CallCase{"NaqpNameAndState", "NAQP-CW",
                 "QSO:   28044 CW 2025-01-11 1800 QK3DNE          Ed         SC  QE2FK        "
                 "   DUB        QC  ",
                 "QE2FK", "Ed SC", "DUB QC"},
        CallCase{"NaqpDxNameOnly", "NAQP-CW",
                 "QSO: 14044 CW 2025-01-11 1810 QK3DNE Ed SC QL1ABC HANS", "QL1ABC", "Ed SC",
                 "HANS"},
        CallCase{"Cq160", "CQ-160-CW",
                 "QSO:    1800 CW 2025-01-24 2301 QN0NI            599 IA    QF2W             "
                 "599  NY       ",
                 "QF2W", "IA", "NY"},
        CallCase{"VhfGrids", "ARRL-VHF-SEP", "QSO: 50 PH 2019-09-14 1805 QL1VE CN87 QK7DL CN85",
                 "QK7DL", "CN87", "CN85"},
        CallCase{"VhfSpecialEventCallLikeAGrid", "ARRL-VHF-SEP",
                 "QSO: 144 PH 2019-09-14 1805 QL1VE CN87 GB70RS IO91", "GB70RS", "CN87", "IO91"},
        CallCase{"LzSerialAndLastSerialWithTabs", "",
                 "QSO:\t3500\tCW\t2017-08-19\t0701\tQZ0FD\t001\t000\tQZ0DW\t002\t001", "QZ0DW",
                 "001 000", "002 001"},
        CallCase{"LzOpenLetters", "LZ-OPEN",
                 "QSO:\t7127\tPH\t2016-12-26\t0700\tQZ1KDP\t001\t000\tQZ1XE\t001\tEP", "QZ1XE",
                 "000", "EP"},
        CallCase{"NtcNameSlashNumber", "NTC QSO PARTY MAR",
                 "QSO:  7033 CW 2024-03-21 1902 QJ0SP         599 HANS/124            QK1DZ     "
                 "    599 ZDENEK /216          ",
                 "QK1DZ", "HANS/124", "ZDENEK /216"},
        CallCase{"NtcGluedExchange", "NTCQPMARCH2024",
                 "QSO: 14057 CW 2024-03-21 1901 QI5ECW 599 599VANNI164 QN6NL 599 NTC 154 2 "
                 "POINTS ",
                 "QN6NL", "599VANNI164", "NTC 154 2 POINTS"},
        CallCase{"NtcHandEdited", "NTCQP",
                 "QSO: 14050\tCW 2024-03-21\t19.03\tQA0XAW 599-119\tQI5ECW  \t 599-164", "QI5ECW",
                 "119", "164"},
        CallCase{"WaeSerial", "WAE CW",
                 "QSO:   14024 CW 2025-08-09 0000 QM2VL         599 0001   QW4ZF          599 "
                 "0001 ",
                 "QW4ZF", "(none)", "(none)"},
        CallCase{"UnknownContestPortableCall", "",
                 "QSO: 14025 CW 2024-03-02 1000 QA1ZZ 599 001 QL2ABC/P 599 017", "QL2ABC/P", "001",
                 "017"}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

// A line of a log of no known contest whose special-event call looks like a locator takes the
// position the other lines of the log give it.
TEST(ConvertLog, AmbiguousLineTakesThePositionOfTheLogsOtherLines) {
  const LogConversion conversion = Convert(
      "QSO: 14025 CW 2024-03-02 1000 QA1ZZ 599 001 QL2ABC 599 017\n"
      "QSO: 14025 CW 2024-03-02 1001 QA1ZZ 599 002 GB70RS 599 044\n"
      "QSO: 14025 CW 2024-03-02 1002 QA1ZZ 599 003 QL3DEF 599 120\n");
  const std::vector<Fields> records = Records(conversion);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Field(records[1], "CALL"), "GB70RS");
}

// Without a known contest, a last single digit on (nearly) every line is a transmitter
// number, not part of the exchange.
TEST(ConvertLog, TransmitterIdsOfALogWithoutContest) {
  const std::vector<Fields> records = Records(
      Convert("QSO: 7100 PH  2016-12-26 0707   QZ2CW    001 000    QZ3ZZ       006 001   2\n"
              "QSO: 7100 PH  2016-12-26 0708   QZ2CW    002 006    QZ1ND       007 EP    1\n"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Field(records[0], "SRX_STRING"), "006 001");
  EXPECT_EQ(Field(records[1], "SRX_STRING"), "007 EP");
  const std::vector<Fields> zones =
      Records(Convert("QSO: 7030 CW 2017-11-25 2121 QA1ZZ 599 5 QB9XYZ 599 15\n"
                      "QSO: 7030 CW 2017-11-25 2122 QA1ZZ 599 5 QK7ABC 599 1\n"));
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(Field(zones[1], "SRX_STRING"), "1");
}

TEST(ConvertLog, ContestOptionChoosesTheLayout) {
  ReadOptions options;
  options.contest = "rdac";
  const Fields record =
      OnlyRecord("CONTEST: SOMETHING\n",
                 "QSO: 14012 CW 2019-08-17 1203 QL1ABC 599 0012 QA3XYZ 599 MO45", options);
  EXPECT_EQ(Field(record, "RDA"), "MO45");
  EXPECT_EQ(Field(record, "CONTEST_ID"), "SOMETHING");
}

TEST(ConvertLog, CommonFieldsOfARecord) {
  const Fields record = OnlyRecord(
      "START-OF-LOG: 3.0\ncontest:CQ-WPX-CW   \nOperators: qa1zz\nGRID-LOCATOR:  fn42ab \n",
      "QSO: 14025 CW 2024-03-02 0803 qa1zz 599 0012 ql2abc 5NN 0170");
  const Fields expected = {
      {"CALL", "QL2ABC"},
      {"QSO_DATE", "20240302"},
      {"TIME_ON", "0803"},
      {"BAND", "20m"},
      {"FREQ", "14.025"},
      {"MODE", "CW"},
      {"RST_SENT", "599"},
      {"RST_RCVD", "5NN"},
      {"STX", "0012"},
      {"SRX", "0170"},
      {"STATION_CALLSIGN", "QA1ZZ"},
      {"OPERATOR", "QA1ZZ"},
      {"CONTEST_ID", "CQ-WPX-CW"},
      {"MY_GRIDSQUARE", "FN42AB"},
  };
  EXPECT_EQ(record, expected);
}

TEST(ConvertLog, XQsoIsMarked) {
  const Fields record = OnlyRecord("", "X-QSO: 7005 CW 2024-03-02 1000 QA1ZZ 599 14 QL2ABC 599 15");
  EXPECT_EQ(Field(record, "APP_TARVIMEK_XQSO"), "Y");
  EXPECT_EQ(Field(record, "CALL"), "QL2ABC");
}

TEST(ConvertLog, SeveralOperatorsGiveNoOperator) {
  const Fields record = OnlyRecord("OPERATORS: QA1ZZ QA2YY\n",
                                   "QSO: 7005 CW 2024-03-02 1000 QA1ZZ 599 14 QL2ABC 599 15");
  EXPECT_EQ(Field(record, "OPERATOR"), "(none)");
}

// District and oblast codes: read in their contests only.
struct CodeCase {
  const char* name;
  const char* contest;
  const char* line;
  Fields expected;  // the fields named here; "(none)" for one that must be absent
};

class Codes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(Codes, BecomeTheirFields) {
  const CodeCase& c = GetParam();
  const Fields record = OnlyRecord(std::string("CONTEST: ") + c.contest + "\n", c.line);
  for (const auto& [name, value] : c.expected) EXPECT_EQ(Field(record, name), value) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Contests, Codes,
    ::testing::Values(CodeCase{"RdaReceivedDistrict",
                               "RDAC",
                               "QSO: 14012 CW 2019-08-17 1203 QL1ABC 599 0012 QA3XYZ 599 MO45",
                               {{"CALL", "QA3XYZ"},
                                {"STX", "0012"},
                                {"CNTY", "MO-45"},
                                {"STATE", "MO"},
                                {"RDA", "MO45"},
                                {"SRX_STRING", "MO45"},
                                {"MY_CNTY", "(none)"}}},
                      CodeCase{"RdaBothDistricts",
                               "RDA",
                               "QSO:  7080 PH 2019-08-17 1310 QA9ABC 59 SV12 QW3DEF 59 ma-01",
                               {{"CALL", "QW3DEF"},
                                {"MY_CNTY", "SV-12"},
                                {"MY_STATE", "SV"},
                                {"CNTY", "MA-01"},
                                {"STATE", "MA"},
                                {"RDA", "MA01"}}},
                      CodeCase{"RdaZabaykalsky",
                               "RDAC",
                               "QSO: 14012 CW 2019-08-17 1203 QL1ABC 599 0012 QA0XYZ 599 ZK05",
                               {{"CNTY", "ZK-05"}, {"STATE", "CT"}, {"RDA", "ZK05"}}},
                      CodeCase{"RdaSerialFromAbroad",
                               "RDAC",
                               "QSO: 14012 CW 2019-08-17 1203 QA3XYZ 599 MO45 QL1ABC 599 0012",
                               {{"SRX", "0012"}, {"CNTY", "(none)"}, {"MY_CNTY", "MO-45"}}},
                      CodeCase{"RdxcOblast",
                               "RUSSIAN-DX",
                               "QSO: 14012 CW 2024-03-16 1203 QA3XYZ 599 MO QL1ABC 599 SP",
                               {{"STATE", "SP"}, {"MY_STATE", "MO"}}},
                      CodeCase{"RdxcSerial",
                               "RDXC",
                               "QSO: 14012 CW 2024-03-16 1203 QL1ABC 599 001 QA3XYZ 599 12",
                               {{"STX", "001"}, {"SRX", "12"}, {"STATE", "(none)"}}},
                      CodeCase{"GridIsNoDistrictElsewhere",
                               "CQ-WW-CW",
                               "QSO: 14012 CW 2019-08-17 1203 QL1ABC 599 14 QA3XYZ 599 KO85",
                               {{"CNTY", "(none)"}, {"STATE", "(none)"}, {"SRX_STRING", "KO85"}}},
                      CodeCase{"VhfLocators",
                               "ARRL-10-GHZ",
                               "QSO: 10G PH 2019-08-17 1812 QA1I FN32MC QW1AUV fn32kp",
                               {{"GRIDSQUARE", "FN32KP"},
                                {"MY_GRIDSQUARE", "FN32MC"},
                                {"BAND", "3cm"},
                                {"FREQ", "(none)"}}}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// Bad lines: the message, and the line's number; the good lines still become records.
struct BadCase {
  const char* name;
  const char* line;
  const char* message;
};

class BadLines : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLines, AreReportedWithTheirNumber) {
  const BadCase& c = GetParam();
  const LogConversion conversion =
      Convert(std::string("START-OF-LOG: 3.0\n") + c.line +
              "\nQSO: 14025 CW 2024-03-02 1000 QA1ZZ 599 001 QL2ABC 599 017\n");
  ASSERT_EQ(conversion.badLines.size(), 1u);
  EXPECT_EQ(conversion.badLines[0].lineNumber, 2);
  EXPECT_EQ(conversion.badLines[0].message, c.message);
  EXPECT_EQ(conversion.badLines[0].line, c.line);
  EXPECT_EQ(conversion.contactLines, 2);
  EXPECT_EQ(conversion.records, 1);
  EXPECT_EQ(Records(conversion).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, BadLines,
    ::testing::Values(
        BadCase{"TooFewFields", "QSO: 14025 CW 2024-03-02 1000 QA1ZZ", "too few fields"},
        BadCase{"FrequencyOutsideBands",
                "QSO: 1234567 CW 2024-03-02 1000 QA1ZZ 599 001 QL2ABC 599 017",
                "no frequency or band in 1234567"},
        BadCase{"Light", "QSO: LIGHT PH 2024-03-02 1000 QA1ZZ FN42 QL2ABC FN43",
                "no ADIF band for LIGHT"},
        BadCase{"UnknownMode", "QSO: 14025 XX 2024-03-02 1000 QA1ZZ 599 001 QL2ABC 599 017",
                "unknown mode XX"},
        BadCase{"DigitalWithoutOption",
                "QSO: 14074 DG 2024-03-02 1000 QA1ZZ 599 001 QL2ABC 599 017",
                "mode DG needs --digital-mode"},
        BadCase{"BadDate", "QSO: 14025 CW 2019-13-01 1000 QA1ZZ 599 001 QL2ABC 599 017",
                "bad date 2019-13-01"},
        BadCase{"BadTime", "QSO: 14025 CW 2019-12-01 2460 QA1ZZ 599 001 QL2ABC 599 017",
                "bad time 2460"},
        BadCase{"NoWorkedCall", "QSO: 14025 CW 2024-03-02 1000 QA1ZZ NEVA 9",
                "cannot tell the worked call among NEVA 9"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(ConvertLog, DigitalModeFromTheOption) {
  ReadOptions options;
  options.digitalMode = "mfsk/ft4";
  const Fields record = OnlyRecord("", "QSO: 50 DG 2019-09-16 0213 QL1VE CN87 QK7FI CN87", options);
  EXPECT_EQ(Field(record, "MODE"), "MFSK");
  EXPECT_EQ(Field(record, "SUBMODE"), "FT4");
  EXPECT_EQ(Field(record, "BAND"), "6m");
}

TEST(ConvertLog, ContactLinesAreRecordsPlusBadLines) {
  const LogConversion conversion = Convert(
      "START-OF-LOG: 3.0\r\nQSO: 14025 CW 2024-03-02 1000 QA1ZZ 599 001 QL2ABC 599 017\r\n"
      "QTC: 14025 CW 2024-03-02 1001 QA1ZZ 1/10 QL2ABC 0954 QW1AW 001\r\n"
      "  qso: 7025 CW 2024-03-02 1002 QA1ZZ 599 002 QL3ABC 599 018\r\n"
      "QSO: 7025 CW 2024-03-02 1003 QA1ZZ\r\nEND-OF-LOG:\r\n");
  EXPECT_EQ(conversion.contactLines, 3);
  EXPECT_EQ(conversion.records, 2);
  ASSERT_EQ(conversion.badLines.size(), 1u);
  EXPECT_EQ(conversion.badLines[0].lineNumber, 5);
  EXPECT_EQ(conversion.badLines[0].line, "QSO: 7025 CW 2024-03-02 1003 QA1ZZ");
  EXPECT_EQ(Records(conversion).size(), 2u);
}

}  // namespace
}  // namespace tarvimek::cabrillo
