// Random logs for tests that compare two ways of reading the same bytes.
#include "testing/random_logs.h"

#include <random>
#include <string_view>
#include <vector>

namespace tarvimek::testing {
namespace {

const char* const kLines[] = {
    "START-OF-LOG: 3.0",
    "CONTEST: RDAC",
    "CONTEST: CQ-WW-CW",
    "CALLSIGN: UA9ABC",
    "OPERATORS: UA9ABC",
    "GRID-LOCATOR: MO06",
    "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9ZZ         579   MA01",
    "QSO:  7085 PH 2024-01-15 1301 QA1XYZ         59 002    QC3WW          57   0123",
    "QSO:  7080 PH 2019-08-17 1310 UA9ABC 59 SV12 RW3DEF 59 MO45",
    "QSO: 14074 DG 2019-08-17 1400 UA9ABC 599 SV12 RA9XYZ 599 TO01",
    "QSO: 21025 CW 2017-10-28 0000 K1IR 599 05 DL1ABC 599 14",
    "X-QSO: 28025 CW 2017-10-28 0001 K1IR 599 05 G4XYZ 599 14 1",
    "qso:\t3525\tcw\t2016-05-01\t0700\tLZ1KDP\t001\tSF\tLZ2CW\t004\tPV",
    "QSO: 14025 CW 2024-01-15 12",
    "QSO:",
    "END-OF-LOG:",
    "",
    "  ",
    "SOAPBOX: 73!",
};

const char* const kBreaks[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};

}  // namespace

std::string RandomLog(std::uint32_t seed, int maxLines) {
  std::mt19937 random(seed);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string text;
  const int lines = static_cast<int>(pick(static_cast<std::size_t>(maxLines) + 1));
  for (int i = 0; i < lines; ++i) {
    std::string line = kLines[pick(std::size(kLines))];
    // Now and then a byte out of place: a stray CR, a 0x00, a letter beyond ASCII.
    if (pick(10) == 0 && !line.empty()) {
      static const char kStrays[] = {'\r', '\0', '\xD0', ' ', '\t'};
      line[pick(line.size())] = kStrays[pick(sizeof kStrays)];
    }
    text += line;
    if (i + 1 < lines || pick(3) != 0) text += kBreaks[pick(std::size(kBreaks))];
  }
  if (pick(4) != 0) return text;
  // As UTF-16 with a mark: each byte becomes one code unit, now and then a surrogate pair.
  const bool littleEndian = pick(2) == 0;
  std::string utf16 = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  const auto unit = [&](std::uint16_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    utf16 += littleEndian ? low : high;
    utf16 += littleEndian ? high : low;
  };
  for (const char c : text) {
    if (pick(50) == 0) {
      unit(0xD83D);
      unit(0xDE00);
    }
    unit(static_cast<unsigned char>(c));
  }
  if (pick(8) == 0) utf16 += 'x';  // an odd final byte
  return utf16;
}

}  // namespace tarvimek::testing
