// The streamed conversion against the conversion of whole lists: the same bytes for any log,
// whatever the size of the pieces it is read and written in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversion/conversion_run.h"
#include "linefiles/line_files.h"
#include "linefiles/test_support.h"
#include "testing/random_logs.h"
#include "testing/streams.h"

namespace tarvimek {
namespace {

std::string WholeDocument(std::string_view log) {
  LineList source;
  SplitLines(log, source);
  return testing::TextOf(RunConversion(source, {}));
}

std::string StreamedDocument(std::string_view log, std::size_t pieceSize, std::size_t bufferSize) {
  MemoryBytes bytes(log);
  LineReader lines(bytes, pieceSize);
  testing::StringSink sink;
  TextWriter document(sink, bufferSize);
  StreamConversion(lines, document);
  document.Flush();
  return sink.text;
}

TEST(StreamConversion, RandomLogsGiveTheBytesOfTheWholeConversion) {
  for (std::uint32_t seed = 0; seed < 1500; ++seed) {
    const std::string log = testing::RandomLog(seed);
    const std::string whole = WholeDocument(log);
    const std::size_t pieces[] = {2, 3, 7, 61, LineReader::kPieceSize};
    for (const std::size_t piece : pieces) {
      EXPECT_EQ(StreamedDocument(log, piece, 1 + seed % 200), whole)
          << "seed " << seed << ", pieces of " << piece;
    }
  }
}

TEST(StreamConversion, LogsInLoggersLayoutsGiveTheBytesOfTheWholeConversion) {
  int logs = 0;
  for (const char* folder : {"document", "cabrillo"}) {
    const std::filesystem::path path = std::filesystem::path(TARVIMEK_FUZZ_CORPUS) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      const std::string log = test_support::ReadFileBytes(entry.path().string());
      for (const std::size_t piece : {std::size_t{5}, std::size_t{256}}) {
        EXPECT_EQ(StreamedDocument(log, piece, 100), WholeDocument(log)) << entry.path();
      }
      ++logs;
    }
  }
  EXPECT_GE(logs, 15);
}

TEST(StreamConversion, ZeroEndsAnEightBitLog) {
  const std::string contact =
      "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9ZZ         579   MA01";
  const std::string eightBit = contact + "\r\n" + std::string(1, '\0') + contact + "\r\n";
  EXPECT_EQ(StreamedDocument(eightBit, 3, 50), WholeDocument(contact));
  EXPECT_EQ(StreamedDocument(eightBit, 3, 50), WholeDocument(eightBit));
}

}  // namespace
}  // namespace tarvimek
