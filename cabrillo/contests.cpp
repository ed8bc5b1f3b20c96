// The built-in table of contests and the exchange layout of each.
#include "cabrillo/contests.h"

#include <array>

#include "cabrillo/cabrillo_log.h"

namespace tarvimek::cabrillo {
namespace {

constexpr std::uint32_t Counts(std::initializer_list<int> counts) {
  std::uint32_t bits = 0;
  for (int k : counts) bits |= 1u << k;
  return bits;
}

constexpr std::uint32_t kAnyCount = 0;
constexpr std::uint32_t kTwo = Counts({2});

// First match wins: the more particular names stand ahead of those they contain.
constexpr Layout kLayouts[] = {
    // RST + zone + state/province, or "DX".
    {"CQ-WW-RTTY", "CQWWRTTY|CQWWDIGI|CQWORLDWIDERTTY", Counts({2, 3}), Report::kLeading, false,
     Codes::kNone},
    // Locators each way.
    {"CQ-WW-VHF", "CQWWVHF|CQWORLDWIDEVHF", Counts({1}), Report::kNone, false, Codes::kGridSquares},
    // RST + CQ zone.
    {"CQ-WW", "CQWW|CQWORLDWIDE", kTwo, Report::kLeading, false, Codes::kNone},
    // RST + serial.
    {"CQ-WPX", "WPX", kTwo, Report::kLeading, true, Codes::kNone},
    // RST + state, province or prefix.
    {"CQ-160", "CQ160", kTwo, Report::kLeading, false, Codes::kNone},
    // RST + state/province (W/VE) or power (DX).
    {"ARRL-DX", "ARRLDX|ARRLINTERNATIONALDX|ARRLINTLDX", kTwo, Report::kLeading, false,
     Codes::kNone},
    // Serial, precedence, check, section; some loggers repeat the sent call inside.
    {"ARRL-SS", "ARRLSS|SWEEPSTAKES", Counts({4, 5}), Report::kNone, true, Codes::kNone},
    // Locators each way (VHF, UHF, 222 and up, 10 GHz and up).
    {"ARRL-VHF", "ARRLVHF|ARRLUHF|ARRL10GHZ|10GHZ|ARRL222|ARRLEME|VHFCONTEST", Counts({1}),
     Report::kNone, false, Codes::kGridSquares},
    // RST + state/province or serial.
    {"ARRL-RTTY", "ARRLRTTY|RTTYRU|RTTYROUNDUP", kTwo, Report::kLeading, false, Codes::kNone},
    {"ARRL-10", "ARRL10", kTwo, Report::kLeading, false, Codes::kNone},
    // RST + section, or DXCC prefix.
    {"ARRL-160", "ARRL160", kTwo, Report::kLeading, false, Codes::kNone},
    // RST + ITU zone or society.
    {"IARU-HF", "IARU", kTwo, Report::kLeading, false, Codes::kNone},
    // Name + state/province; DX stations may send the name alone.
    {"NAQP", "NAQP|NORTHAMERICANQSOPARTY", Counts({1, 2}), Report::kNone, false, Codes::kNone},
    // RST + serial; QTC lines are not contacts.
    {"WAE", "WAE|WORKEDALLEUROPE", kTwo, Report::kLeading, true, Codes::kNone},
    // RST + district (Russian stations) or serial.
    {"RDAC", "RDA|RUSSIANDISTRICT", kTwo, Report::kLeading, true, Codes::kRdaDistricts},
    // RST + oblast (Russian stations) or serial.
    {"RDXC", "RDXC|RUSSIANDX|^RUSSIAN", kTwo, Report::kLeading, true, Codes::kOblasts},
    // RST + serial, or the society's abbreviation, district, county or province.
    {"EU-HF", "EUHF", kTwo, Report::kLeading, true, Codes::kNone},
    {"OK-OM-DX", "OKOMDX|^OKDX|^OMDX", kTwo, Report::kLeading, true, Codes::kNone},
    {"YO-DX", "YODX", kTwo, Report::kLeading, true, Codes::kNone},
    {"HA-DX", "HADX|HUNGARIANDX", kTwo, Report::kLeading, true, Codes::kNone},
    {"SP-DX", "SPDX", kTwo, Report::kLeading, true, Codes::kNone},
    {"DARC-WAG", "DARCWAG|^WAG|WORKEDALLGERMANY", kTwo, Report::kLeading, true, Codes::kNone},
    {"UBA-DX", "^UBA", kTwo, Report::kLeading, true, Codes::kNone},
    // Serial + name.
    {"EU-SPRINT", "EUSPRINT|EUROPEANSPRINT", kTwo, Report::kNone, true, Codes::kNone},
    // RST + ITU zone, or Bulgarian district.
    {"LZ-DX", "LZDX", kTwo, Report::kLeading, false, Codes::kNone},
    // Serial + the last serial received (or the contest's letters).
    {"LZ-OPEN", "LZOPEN|LZHFFIELD|LZFIELD|ELEKTRONPROGRES|=EP", kTwo, Report::kNone, true,
     Codes::kNone},
    // RST, name and number in any order and shape.
    {"NTC", "NTC", kAnyCount, Report::kLogDecides, false, Codes::kNone},
    // Class + section.
    {"ARRL-FD", "ARRLFD|FIELDDAY|^WFD", kTwo, Report::kNone, false, Codes::kNone},
    // State QSO parties: serial and county or state, missing fields left out.
    {"QSO-PARTY", "QSOPARTY|QP", kAnyCount, Report::kLogDecides, true, Codes::kNone},
};

constexpr Layout kGeneric = {"", "", kAnyCount, Report::kLogDecides, false, Codes::kNone};

// The name as upper-case letters and digits, without 4-digit years; at most `size` bytes.
std::string_view Reduce(std::string_view name, char* out, std::size_t size) {
  std::size_t n = 0;
  std::size_t digitRun = 0;
  for (std::size_t i = 0; i <= name.size() && n < size; ++i) {
    const char c = i < name.size() ? name[i] : '\0';
    const bool digit = c >= '0' && c <= '9';
    if (!digit && digitRun == 4 && (out[n - 4] == '1' || out[n - 4] == '2') &&
        (out[n - 3] == '9' || out[n - 3] == '0')) {
      n -= 4;  // a year
    }
    digitRun = digit ? digitRun + 1 : 0;
    if (digit || (c >= 'A' && c <= 'Z')) {
      out[n++] = c;
    } else if (c >= 'a' && c <= 'z') {
      out[n++] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return {out, n};
}

bool Matches(std::string_view reduced, std::string_view pattern) {
  if (pattern.starts_with('=')) return reduced == pattern.substr(1);
  if (pattern.starts_with('^')) return reduced.starts_with(pattern.substr(1));
  return reduced.find(pattern) != std::string_view::npos;
}

}  // namespace

const Layout* FindLayout(std::string_view contestName) {
  char buffer[128];
  const std::string_view reduced = Reduce(contestName, buffer, sizeof buffer);
  if (reduced.empty()) return nullptr;
  for (const Layout& layout : kLayouts) {
    std::string_view rest = layout.patterns;
    while (!rest.empty()) {
      const std::size_t bar = rest.find('|');
      if (Matches(reduced, rest.substr(0, bar))) return &layout;
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
  }
  return nullptr;
}

const Layout& GenericLayout() { return kGeneric; }

std::span<const Layout> AllLayouts() { return kLayouts; }

bool IsKnownContest(std::string_view name) { return FindLayout(name) != nullptr; }

std::vector<std::string_view> KnownContestNames() {
  std::vector<std::string_view> names;
  for (const Layout& layout : kLayouts) names.push_back(layout.name);
  return names;
}

}  // namespace tarvimek::cabrillo
