// Tests of UTF-16 decoding: marks, byte orders, surrogates and what a marked log splits into.
#include "linefiles/utf16.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linefiles/line_files.h"
#include "linefiles/test_support.h"

namespace tarvimek {
namespace {

using test_support::Utf16;

// 8-bit text (ASCII) as marked UTF-16.
std::string Utf16Text(bool littleEndian, std::string_view text) {
  std::string bytes = Utf16(littleEndian, {});
  for (char c : text) {
    bytes += littleEndian ? c : '\0';
    bytes += littleEndian ? '\0' : c;
  }
  return bytes;
}

std::vector<std::string> Split(std::string_view bytes) {
  LineList list;
  SplitLines(bytes, list);
  std::vector<std::string> lines;
  for (LineList::Index i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.LineAt(i));
  return lines;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::optional<std::string> utf8;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Utf16Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf16Decoding, GivesTheUtf8Bytes) {
  EXPECT_EQ(DecodeUtf16WithMark(GetParam().bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16Decoding,
    ::testing::Values(
        DecodeCase{"Empty", "", std::nullopt}, DecodeCase{"OneByte", "\xFF", std::nullopt},
        DecodeCase{"EightBitText", "QSO: 14025", std::nullopt},
        DecodeCase{"UnmarkedUtf16", std::string("Q\0S\0O\0", 6), std::nullopt},
        DecodeCase{"Utf8Mark", "\xEF\xBB\xBFQSO", std::nullopt},
        DecodeCase{"MarkOnlyLittleEndian", "\xFF\xFE", ""},
        DecodeCase{"MarkOnlyBigEndian", "\xFE\xFF", ""},
        DecodeCase{"LittleEndianAscii", Utf16(true, {'A', '\r', '\n', 'B'}), "A\r\nB"},
        DecodeCase{"BigEndianAscii", Utf16(false, {'A', '\r', '\n', 'B'}), "A\r\nB"},
        DecodeCase{"TwoByteSequences", Utf16(true, {0x00E9, 0x0416, 0x07FF}),
                   "\xC3\xA9\xD0\x96\xDF\xBF"},
        DecodeCase{"ThreeByteSequences", Utf16(false, {0x0800, 0x20AC, 0xFFFF}),
                   "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
        DecodeCase{"SurrogatePairLittleEndian", Utf16(true, {0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        DecodeCase{"SurrogatePairBigEndian", Utf16(false, {0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
        DecodeCase{"FirstPlaneAboveBasic", Utf16(true, {0xD800, 0xDC00}), "\xF0\x90\x80\x80"},
        DecodeCase{"HighSurrogateAtEnd", Utf16(true, {'A', 0xD800}), "A\xEF\xBF\xBD"},
        DecodeCase{"LowSurrogateAlone", Utf16(true, {0xDC00, 'A'}),
                   "\xEF\xBF\xBD"
                   "A"},
        DecodeCase{"HighSurrogateBeforeLetter", Utf16(false, {0xD800, 'A'}),
                   "\xEF\xBF\xBD"
                   "A"},
        DecodeCase{"TwoHighsThenLow", Utf16(true, {0xD800, 0xD800, 0xDC00}),
                   "\xEF\xBF\xBD\xF0\x90\x80\x80"},
        DecodeCase{"LowThenHigh", Utf16(true, {0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        DecodeCase{"OddFinalByteLittleEndian", Utf16(true, {'A'}) + "B", "A\xEF\xBF\xBD"},
        DecodeCase{"OddFinalByteBigEndian", Utf16(false, {'A'}) + std::string(1, '\0'),
                   "A\xEF\xBF\xBD"},
        DecodeCase{"HighSurrogateThenOddByte", Utf16(true, {0xD83D}) + std::string(1, '\0'),
                   "\xEF\xBF\xBD\xEF\xBF\xBD"},
        // The odd byte must not be taken for the first half of a low surrogate.
        DecodeCase{"HighSurrogateThenOddByteBigEndian", Utf16(false, {0xD800}) + "\xDC",
                   "\xEF\xBF\xBD\xEF\xBF\xBD"},
        DecodeCase{"MarkThenOneByte", "\xFE\xFF\x41", "\xEF\xBF\xBD"},
        DecodeCase{"SecondMarkIsText", Utf16(true, {0xFEFF, 'A'}),
                   "\xEF\xBB\xBF"
                   "A"},
        DecodeCase{"NulUnit", Utf16(true, {'A', 0, 'B'}), std::string("A\0B", 3)}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

const char* const kLog =
    "START-OF-LOG: 3.0\r\n"
    "CALLSIGN: QA1XYZ\r\n"
    "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9ZZ         579   MA01\r\n"
    "QSO:  7085 PH 2024-01-15 1301 QA1XYZ         59 002    QC3WW          57   0123\n"
    "SOAPBOX: \xC0\xFF bytes\r"
    "\r\n"
    "END-OF-LOG:";

TEST(Utf16Log, SplitsLikeItsEightBitTwinInEitherByteOrder) {
  const std::vector<std::string> twin = Split(kLog);
  ASSERT_EQ(twin.size(), 7u);
  // Bytes 0xC0 and 0xFF stand for U+00C0 and U+00FF in the UTF-16 file.
  std::vector<std::string> expected = twin;
  expected[4] = "SOAPBOX: \xC3\x80\xC3\xBF bytes";
  EXPECT_EQ(Split(Utf16Text(true, kLog)), expected);
  EXPECT_EQ(Split(Utf16Text(false, kLog)), expected);
}

TEST(Utf16Log, MarkIsDroppedAndBrokenUnitsBecomeReplacementCharacters) {
  EXPECT_EQ(Split(Utf16(true, {'A', '\r', '\n', 0xDC00, 'B', '\n', 0xD800})),
            (std::vector<std::string>{"A",
                                      "\xEF\xBF\xBD"
                                      "B",
                                      "\xEF\xBF\xBD"}));
  EXPECT_EQ(Split(Utf16(false, {'A', '\r'}) + "\x42"),
            (std::vector<std::string>{"A", "\xEF\xBF\xBD"}));
}

TEST(Utf16Log, MarkAloneGivesNoLines) {
  EXPECT_TRUE(Split("\xFF\xFE").empty());
  EXPECT_TRUE(Split("\xFE\xFF").empty());
}

TEST(Utf16Log, NulUnitEndsTheTextLikeANulByte) {
  EXPECT_EQ(Split(Utf16(true, {'A', '\n', 'B', 0, 'C', '\n', 'D'})),
            (std::vector<std::string>{"A", "B"}));
}

TEST(Utf16Log, UnmarkedUtf16GivesTheBytesBeforeTheFirstNul) {
  EXPECT_EQ(Split(std::string("Q\0S\0O\0:\0", 8)), (std::vector<std::string>{"Q"}));
  EXPECT_EQ(Split(std::string("\0Q\0S", 4)), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace tarvimek
