// Tests of building records: fields with their true lengths, upper-casing of any length,
// joined fields, and the end of a record.
#include "cabrillo/record_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvimek::cabrillo {
namespace {

std::string Upper(std::string_view value) {
  RecordWriter writer;
  writer.Start(RecordWriter::FieldSize("X", value.size()) + 8);
  writer.UpperField("X", value);
  return std::string(writer.Finish());
}

TEST(RecordWriter, FieldsDeclareTheirTrueLength) {
  RecordWriter writer;
  writer.Start(256);
  writer.Field("CALL", "DL1ABC");
  writer.Field("EMPTY", "");
  writer.Field("LONG", std::string(123, 'x'));
  const std::string record(writer.Finish());
  EXPECT_EQ(record, "<CALL:6>DL1ABC <LONG:123>" + std::string(123, 'x') + " <EOR>");
}

TEST(RecordWriter, UpperFieldOfEveryLengthAndByte) {
  // Letters next to the bytes either side of each case's range, and bytes of 0x80 and up,
  // which stay as they are.
  const std::string bytes = "az`{AZ@[09 /-\x80\xE1\xFA\xFF";
  for (std::size_t length = 1; length <= 40; ++length) {
    std::string value;
    for (std::size_t i = 0; i < length; ++i) value += bytes[(i * 7 + length) % bytes.size()];
    std::string expected = value;
    for (char& c : expected) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_EQ(Upper(value), "<X:" + std::to_string(length) + ">" + expected + " <EOR>") << length;
  }
  EXPECT_EQ(Upper(""), "<EOR>");
}

TEST(RecordWriter, JoinedFieldsAreLeftOutUnlessPrintable) {
  RecordWriter writer;
  writer.Start(256);
  const std::vector<std::string_view> tokens = {"599", "HANS/124"};
  writer.JoinedField("STX_STRING", tokens);
  const std::vector<std::string_view> high = {"\xC5\xCB\xC5"};
  writer.JoinedField("SRX_STRING", high);
  writer.JoinedField("NONE", {});
  EXPECT_EQ(writer.Finish(), "<STX_STRING:12>599 HANS/124 <EOR>");
}

}  // namespace
}  // namespace tarvimek::cabrillo
