// Tests of the line list: order, indexes, bounds, stored bytes and the list as file text.
#include "linefiles/line_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "linefiles/error.h"
#include "linefiles/test_support.h"

namespace tarvimek {
namespace {

using test_support::MessageOf;

std::vector<std::string> LinesOf(const LineList& list) {
  std::vector<std::string> lines;
  for (LineList::Index i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.LineAt(i));
  return lines;
}

std::string JoinedText(const LineList& list) {
  std::string text;
  for (std::string_view piece : list.TextPieces()) text += piece;
  return text;
}

std::string CrLfJoined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The same lengths on every run, spread from 0 to 199 bytes.
std::vector<std::string> VariedLines(std::size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    std::string line((state >> 16) % 200, static_cast<char>('a' + i % 26));
    if (!line.empty()) line.back() = static_cast<char>(i);  // every byte value appears
    lines.push_back(std::move(line));
  }
  return lines;
}

TEST(LineList, AppendLineReturnsTheCountBeforeTheCall) {
  LineList list;
  EXPECT_EQ(list.AppendLine("first"), 0);
  EXPECT_EQ(list.AppendLine("second"), 1);
  EXPECT_EQ(list.AppendLine(""), 2);
  EXPECT_EQ(list.LineCount(), 3);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"first", "second", ""}));
}

TEST(LineList, EqualLinesAreKeptInInsertionOrder) {
  LineList list;
  for (const char* line : {"B", "A", "B", "B", "A"}) list.AppendLine(line);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"B", "A", "B", "B", "A"}));
}

TEST(LineList, IndexOutsideTheListNamesTheIndex) {
  LineList list;
  EXPECT_EQ(MessageOf([&] { list.LineAt(0); }), "List index out of bounds (0)");
  list.AppendLine("A");
  list.AppendLine("B");
  list.AppendLine("C");
  EXPECT_EQ(MessageOf([&] { list.LineAt(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(MessageOf([&] { list.LineAt(3); }), "List index out of bounds (3)");
  EXPECT_EQ(MessageOf([&] { list.LineAt(1000000); }), "List index out of bounds (1000000)");
  EXPECT_EQ(MessageOf([&] { list.LineAt(INT64_MIN); }),
            "List index out of bounds (-9223372036854775808)");
  EXPECT_THROW(list.LineAt(3), Error);
  EXPECT_EQ(list.LineAt(2), "C");
}

TEST(LineList, LinesHoldingAnyByteAreStoredUnchanged) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  const std::vector<std::string> lines = {
      everyByte,         std::string("\r\n"),    std::string("\n"),
      std::string("\r"), std::string(1, '\0'),   std::string("A\0B", 3),
      std::string(),     std::string("  tab\t ")};
  LineList list;
  for (const auto& line : lines) list.AppendLine(line);
  EXPECT_EQ(LinesOf(list), lines);
  EXPECT_EQ(JoinedText(list), CrLfJoined(lines));
}

TEST(LineList, ManyLinesAcrossChunkBoundariesStayExact) {
  const std::vector<std::string> lines = VariedLines(300000);  // about 30 MB in many chunks
  LineList list;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(list.AppendLine(lines[i]), static_cast<LineList::Index>(i));
  }
  ASSERT_EQ(list.LineCount(), static_cast<LineList::Index>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(list.LineAt(static_cast<LineList::Index>(i)), lines[i]) << "line " << i;
  }
  const std::string text = CrLfJoined(lines);
  EXPECT_EQ(list.TextSize(), text.size());
  EXPECT_TRUE(JoinedText(list) == text);
}

TEST(LineList, LinesThatExactlyFillChunksStayExact) {
  // 14 bytes plus CR LF: a power-of-two chunk fills to the last byte.
  std::vector<std::string> lines;
  for (int i = 0; i < 600000; ++i) {
    std::string line = std::to_string(i);
    lines.push_back(std::string(14 - line.size(), '.') + line);
  }
  LineList list;
  for (const auto& line : lines) list.AppendLine(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(list.LineAt(static_cast<LineList::Index>(i)), lines[i]) << "line " << i;
  }
  EXPECT_EQ(list.TextSize(), 16u * lines.size());
  EXPECT_TRUE(JoinedText(list) == CrLfJoined(lines));
}

TEST(LineList, LinesLargerThanAChunkSitAmongSmallOnes) {
  std::vector<std::string> lines = {
      "before", std::string(9 << 20, 'x'),       "",
      "middle", std::string((4 << 20) - 1, 'y'), std::string(4 << 20, 'z'),
      "after"};
  lines[1][12345] = '\n';
  LineList list;
  for (const auto& line : lines) list.AppendLine(line);
  EXPECT_EQ(LinesOf(list), lines);
  const std::string text = CrLfJoined(lines);
  EXPECT_EQ(list.TextSize(), text.size());
  EXPECT_TRUE(JoinedText(list) == text);
}

TEST(LineList, TextPiecesAreNeverEmpty) {
  LineList list;
  for (const auto& line : VariedLines(100000)) list.AppendLine(line);
  list.AppendLine(std::string(5 << 20, 'q'));
  for (std::string_view piece : list.TextPieces()) EXPECT_FALSE(piece.empty());
}

TEST(LineList, EmptyListHasNoText) {
  const LineList list;
  EXPECT_EQ(list.LineCount(), 0);
  EXPECT_EQ(list.TextSize(), 0u);
  EXPECT_TRUE(list.TextPieces().empty());
}

TEST(LineList, EmptyLinesEachTakeALineBreak) {
  LineList list;
  for (int i = 0; i < 100000; ++i) list.AppendLine("");
  EXPECT_EQ(list.LineCount(), 100000);
  EXPECT_EQ(list.TextSize(), 200000u);
  EXPECT_TRUE(JoinedText(list) == CrLfJoined(std::vector<std::string>(100000)));
}

TEST(LineList, ClearEmptiesTheListAndIndexesStartAgain) {
  LineList list;
  for (const auto& line : VariedLines(50000)) list.AppendLine(line);
  list.Clear();
  EXPECT_EQ(list.LineCount(), 0);
  EXPECT_EQ(list.TextSize(), 0u);
  EXPECT_TRUE(list.TextPieces().empty());
  EXPECT_EQ(MessageOf([&] { list.LineAt(0); }), "List index out of bounds (0)");
  EXPECT_EQ(list.AppendLine("again"), 0);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"again"}));
  EXPECT_EQ(JoinedText(list), "again\r\n");
}

TEST(LineList, MovedListKeepsItsLines) {
  LineList list;
  list.AppendLine("A");
  list.AppendLine("B");
  LineList other = std::move(list);
  EXPECT_EQ(LinesOf(other), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(JoinedText(other), "A\r\nB\r\n");
}

// Lines of varied lengths, some of 255 bytes and more, holding neither CR nor LF.
std::vector<std::string> LinesWithoutBreaks(std::size_t count) {
  std::vector<std::string> lines = VariedLines(count);
  for (std::size_t i = 0; i < lines.size(); i += 97) lines[i].resize(250 + i % 700, '+');
  for (auto& line : lines)
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, '-');
  return lines;
}

TEST(LineList, TakeTextKeepsCrLfLinesAsTheyAre) {
  const std::vector<std::string> lines = LinesWithoutBreaks(50000);
  const std::string original = CrLfJoined(lines);
  std::string text = original;
  LineList list;
  list.AppendLine("earlier");
  ASSERT_TRUE(list.TakeText(text));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(LinesOf(list), lines);
  EXPECT_EQ(list.TextSize(), original.size());
  EXPECT_TRUE(JoinedText(list) == original);
  // The list goes on growing after the taken text.
  EXPECT_EQ(list.AppendLine("after"), static_cast<LineList::Index>(lines.size()));
  EXPECT_EQ(list.LineAt(list.LineCount() - 1), "after");
  EXPECT_EQ(list.LineAt(0), lines[0]);
  EXPECT_TRUE(JoinedText(list) == original + "after\r\n");
}

TEST(LineList, TakeTextOfNothingEmptiesTheList) {
  std::string text;
  LineList list;
  list.AppendLine("earlier");
  ASSERT_TRUE(list.TakeText(text));
  EXPECT_EQ(list.LineCount(), 0);
  EXPECT_TRUE(list.TextPieces().empty());
}

TEST(LineList, TakeTextRefusesOtherFormsAndChangesNothing) {
  for (const std::string original : {"A", "A\n", "A\r", "\n", "\r", "A\r\nB", "A\r\r\n", "A\n\r\n",
                                     "A\rB\r\n", "A\r\nB\n", "A\r\n\r"}) {
    std::string text = original;
    LineList list;
    list.AppendLine("earlier");
    EXPECT_FALSE(list.TakeText(text)) << testing::PrintToString(original);
    EXPECT_EQ(text, original);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"earlier"}));
  }
}

TEST(ErrorMessages, CarryTheirExactTexts) {
  EXPECT_EQ(MessageOf([] { throw CannotOpenFile("dir/a log.txt"); }),
            "Cannot open file dir/a log.txt");
  EXPECT_EQ(MessageOf([] { throw CannotCreateFile("U.adi"); }), "Cannot create file U.adi");
  EXPECT_EQ(MessageOf([] { throw StreamWriteError(); }), "Stream write error");
  EXPECT_EQ(MessageOf([] { throw ListIndexOutOfBounds(7); }), "List index out of bounds (7)");
  EXPECT_EQ(MessageOf([] { throw std::bad_alloc(); }), "Out of memory");
}

}  // namespace
}  // namespace tarvimek
