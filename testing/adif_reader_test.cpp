// Tests of the test-side ADIF reader: it must see what a real reader would trip over.
#include "testing/adif_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvimek::testing {
namespace {

using NameValue = std::pair<std::string, std::string>;

std::vector<std::vector<NameValue>> FieldsOf(const AdifDocument& doc) {
  std::vector<std::vector<NameValue>> records;
  for (const AdifRecord& record : doc.records) {
    records.emplace_back();
    for (const AdifField& field : record) records.back().emplace_back(field.name, field.value);
  }
  return records;
}

TEST(ReadAdif, ReadsHeaderAndRecordsByDeclaredLength) {
  const AdifDocument doc = ReadAdif(
      "Free text <ADIF_VER:5>3.1.0\r\n<EOH>\r\n"
      "<CALL:5><EOR> <MODE:2>CW\r\n<EOR>\r\n"
      "<call:0><eor>");
  EXPECT_EQ(doc.problems, std::vector<std::string>{});
  EXPECT_TRUE(doc.hasHeader);
  EXPECT_EQ(doc.header, "Free text <ADIF_VER:5>3.1.0\r\n");
  EXPECT_EQ(FieldsOf(doc), (std::vector<std::vector<NameValue>>{
                               {{"CALL", "<EOR>"}, {"MODE", "CW"}},
                               {{"call", ""}},
                           }));
  ASSERT_EQ(doc.records.size(), 2u);
  EXPECT_EQ(doc.records[0][1].declaredLength, "2");
  EXPECT_EQ(doc.records[0][1].length, 2u);
  EXPECT_EQ(doc.records[0][1].tagOffset, 50u);
}

TEST(ReadAdif, TextStartingWithATagHasNoHeader) {
  const AdifDocument doc = ReadAdif("<CALL:2>AB<EOR>");
  EXPECT_EQ(doc.problems, std::vector<std::string>{});
  EXPECT_FALSE(doc.hasHeader);
  EXPECT_EQ(FieldsOf(doc), (std::vector<std::vector<NameValue>>{{{"CALL", "AB"}}}));
}

TEST(ReadAdif, JoinsLinesWithCrLf) {
  LineList lines;
  lines.AppendLine("H");
  lines.AppendLine("<EOH>");
  lines.AppendLine("<NOTES:3>a");  // the value spans the line break: "a" CR LF
  lines.AppendLine("<EOR>");
  const AdifDocument doc = ReadAdif(lines);
  EXPECT_EQ(doc.problems, std::vector<std::string>{});
  EXPECT_EQ(doc.header, "H\r\n");
  EXPECT_EQ(FieldsOf(doc), (std::vector<std::vector<NameValue>>{{{"NOTES", "a\r\n"}}}));
}

struct Malformed {
  const char* name;
  std::string text;
  std::string problem;  // the one problem reported
};

TEST(ReadAdif, ReportsEachStructuralFault) {
  const Malformed cases[] = {
      {"length past the data", "H<EOH><CALL:6>QB9ZZ",
       "at byte 6: declared length 6 of CALL runs past the data (5 bytes left)"},
      {"length too short", "H<EOH><CALL:4>QB9ZZ<EOR>",
       "at byte 18: stray text between fields: \"Z\""},
      {"length too long", "H<EOH><CALL:6>QB9ZZ<MODE:2>CW<EOR>",
       "at byte 20: stray text between fields: \"MODE:2>CW\""},
      {"tag without >", "H<EOH><CALL:5 QB9ZZ<EOR",
       "at byte 6: tag without \">\": \"<CALL:5 QB9ZZ<EOR\""},
      {"tag without length", "H<EOH><CALL>QB9ZZ<EOR>", "at byte 6: tag without a length: \"CALL\""},
      {"empty length", "H<EOH><CALL:>QB9ZZ<EOR>",
       "at byte 6: length of CALL not plain decimal: \"\""},
      {"leading zero", "H<EOH><CALL:05>QB9ZZ<EOR>",
       "at byte 6: length of CALL not plain decimal: \"05\""},
      {"signed length", "H<EOH><CALL:+5>QB9ZZ<EOR>",
       "at byte 6: length of CALL not plain decimal: \"+5\""},
      {"odd name", "H<EOH><CA LL:5>QB9ZZ<EOR>", "at byte 6: field name not plain: \"CA LL\""},
      {"no <EOH>", "Header only\r\n", "at byte 13: header without <EOH>"},
      {"second <EOH>", "H<EOH><EOH>", "at byte 6: <EOH> where no header is open"},
      {"empty record", "H<EOH><EOR>", "at byte 6: record without fields"},
      {"no final <EOR>", "H<EOH><CALL:1>Q", "at byte 15: fields after the last <EOR>"},
      {"control byte", "H<EOH><CALL:1>Q\x01<EOR>",
       "at byte 15: stray text between fields: \"\\x01\""},
  };
  for (const Malformed& c : cases) {
    EXPECT_EQ(ReadAdif(c.text).problems, std::vector<std::string>{c.problem}) << c.name;
  }
}

TEST(ReadAdif, BlanksBetweenFieldsAreNoFault) {
  EXPECT_EQ(ReadAdif("H<EOH>\r\n \t<CALL:1>Q \r\n<EOR>\r\n").problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace tarvimek::testing
