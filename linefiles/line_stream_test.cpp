// Tests of reading lines in pieces and writing them as text: the same lines as a whole read.
#include "linefiles/line_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "linefiles/error.h"
#include "linefiles/line_files.h"
#include "linefiles/line_list.h"
#include "linefiles/test_support.h"

namespace tarvimek {
namespace {

using test_support::Utf16;

std::vector<std::string> WholeSplit(std::string_view bytes) {
  LineList list;
  SplitLines(bytes, list);
  std::vector<std::string> lines;
  for (LineList::Index i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.LineAt(i));
  return lines;
}

std::vector<std::string> Walked(LineWalk& walk) {
  std::vector<std::string> lines;
  std::string_view line;
  while (walk.Next(line)) lines.emplace_back(line);
  return lines;
}

std::vector<std::string> ReadInPieces(std::string_view bytes, std::size_t pieceSize) {
  MemoryBytes source(bytes);
  LineReader reader(source, pieceSize);
  return Walked(reader);
}

struct TextCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ReadingInPieces : public ::testing::TestWithParam<TextCase> {};

// Every piece size from the smallest up splits the text somewhere new: inside a CR LF,
// inside a UTF-16 code unit or surrogate pair, just before a 0x00.
TEST_P(ReadingInPieces, GivesTheLinesOfAWholeRead) {
  const TextCase& c = GetParam();
  ASSERT_EQ(WholeSplit(c.bytes), c.lines);
  for (std::size_t piece = 2; piece <= c.bytes.size() + 1; ++piece) {
    EXPECT_EQ(ReadInPieces(c.bytes, piece), c.lines) << "pieces of " << piece;
  }
  EXPECT_EQ(ReadInPieces(c.bytes, LineReader::kPieceSize), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadingInPieces,
    ::testing::Values(
        TextCase{"Empty", "", {}}, TextCase{"NoLineEnd", "QSO: 14025 CW", {"QSO: 14025 CW"}},
        TextCase{"CrLf", "a\r\nbc\r\n", {"a", "bc"}},
        TextCase{"LoneLfAndLoneCr", "a\nb\rc", {"a", "b", "c"}},
        TextCase{"CrAtTheEnd", "a\r", {"a"}},
        TextCase{"EmptyLines", "\r\n\r\n\n\rx", {"", "", "", "", "x"}},
        TextCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
        TextCase{"ZeroEndsTheText", std::string("ab\r\ncd\0ef\r\ngh", 13), {"ab", "cd"}},
        TextCase{"ZeroAfterCr", std::string("ab\r\0\ncd", 7), {"ab"}},
        TextCase{"ZeroFirst", std::string("\0abc", 4), {}},
        TextCase{
            "Utf16LittleEndian", Utf16(true, {'A', '\r', '\n', 'B', 0x416}), {"A", "B\xD0\x96"}},
        TextCase{"Utf16BigEndian", Utf16(false, {'A', '\n', 'B'}), {"A", "B"}},
        TextCase{"Utf16SurrogatePair",
                 Utf16(true, {'x', 0xD83D, 0xDE00, '\r', '\n', 'y'}),
                 {"x\xF0\x9F\x98\x80", "y"}},
        TextCase{"Utf16UnpairedHighAtTheEnd", Utf16(true, {'x', 0xD83D}), {"x\xEF\xBF\xBD"}},
        TextCase{"Utf16OddByte", Utf16(true, {'x'}) + "q", {"x\xEF\xBF\xBD"}},
        TextCase{"Utf16Zero", Utf16(true, {'a', '\n', 0, 'b'}), {"a"}},
        TextCase{"MarkOnly", "\xFF\xFE", {}},
        TextCase{"LongLine",
                 std::string(3000, 'q') + "\r\n" + std::string(5, 'r'),
                 {std::string(3000, 'q'), "rrrrr"}}));

// Random texts of the bytes that matter, with and without a UTF-16 mark, in random pieces.
TEST(ReadingInPieces, RandomTextsGiveTheLinesOfAWholeRead) {
  std::mt19937 random(20261216);
  const char alphabet[] = {'a',  'Q',  ' ',    '\r',   '\n',   '\r',
                           '\n', '\0', '\xFF', '\xFE', '\xD8', '\xDC'};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    if (round % 3 == 1) bytes = "\xFF\xFE";
    if (round % 3 == 2) bytes = "\xFE\xFF";
    const std::size_t length = random() % 64;
    // Zeros are rare, or every text would end at once.
    for (std::size_t i = 0; i < length; ++i) {
      char c = alphabet[random() % sizeof alphabet];
      if (c == '\0' && random() % 8 != 0) c = 'z';
      bytes += c;
    }
    const std::size_t piece = 2 + random() % 9;
    EXPECT_EQ(ReadInPieces(bytes, piece), WholeSplit(bytes))
        << "round " << round << ", pieces of " << piece;
  }
}

TEST(TextLines, EachWalkStartsAtTheFirstLine) {
  const std::string bytes = "a\r\nb\r\nc";
  MemoryBytes source(bytes);
  const TextLines lines(source, 2);
  const auto first = lines.Walk();
  std::string_view line;
  ASSERT_TRUE(first->Next(line));
  EXPECT_EQ(line, "a");
  const auto second = lines.Walk();
  EXPECT_EQ(Walked(*second), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Walked(*first), (std::vector<std::string>{"b", "c"}));
}

TEST(ListLines, WalksTheListInOrder) {
  LineList list;
  list.AppendLine("one");
  list.AppendLine("");
  list.AppendLine("three");
  const ListLines lines(list);
  const auto walk = lines.Walk();
  EXPECT_EQ(Walked(*walk), (std::vector<std::string>{"one", "", "three"}));
}

// A source whose reads fail from a given offset on.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::string bytes, std::uint64_t failFrom)
      : bytes_(std::move(bytes)), failFrom_(failFrom) {}
  std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) override {
    if (offset + size > failFrom_) throw StreamReadError();
    return MemoryBytes(bytes_).ReadAt(offset, into, size);
  }

 private:
  std::string bytes_;
  std::uint64_t failFrom_;
};

TEST(LineReader, ReadErrorReachesTheCaller) {
  FailingSource source("a\r\nb\r\nc\r\nd\r\n", 6);
  LineReader reader(source, 4);
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "a");
  try {
    while (reader.Next(line)) {
    }
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Stream read error");
  }
}

// Collects what a TextWriter hands on, piece by piece.
class Pieces final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { pieces.emplace_back(bytes); }
  std::string Joined() const {
    std::string text;
    for (const std::string& piece : pieces) text += piece;
    return text;
  }
  std::vector<std::string> pieces;
};

TEST(TextWriter, WritesEachLineWithCrLfInPiecesOfTheBuffersSize) {
  Pieces sink;
  TextWriter writer(sink, 64);
  const std::string longLine(150, 'x');
  const std::vector<std::string_view> lines = {"QSO: 1", "", longLine, "end"};
  writer.AppendLines({lines.data(), 2});
  writer.AppendLines({lines.data() + 2, 2});
  // A line longer than the buffer goes on at once, after what was held.
  EXPECT_EQ(sink.Joined(), "QSO: 1\r\n\r\n" + longLine);
  writer.Flush();
  EXPECT_EQ(sink.Joined(), "QSO: 1\r\n\r\n" + longLine + "\r\nend\r\n");
  for (const std::string& piece : sink.pieces) EXPECT_FALSE(piece.empty());
  writer.Flush();  // nothing more to hand on
  EXPECT_EQ(sink.pieces.size(), 3u);
}

TEST(TextWriter, TheSameTextAsTheListsOwn) {
  LineList list;
  Pieces sink;
  TextWriter writer(sink, 100);
  std::mt19937 random(7);
  for (int i = 0; i < 500; ++i) {
    const std::string line(random() % 90, static_cast<char>('a' + i % 26));
    list.AppendLine(line);
    const std::string_view view = line;
    writer.AppendLines({&view, 1});
  }
  writer.Flush();
  std::string listText;
  for (const std::string_view piece : list.TextPieces()) listText += piece;
  EXPECT_EQ(sink.Joined(), listText);
}

}  // namespace
}  // namespace tarvimek
