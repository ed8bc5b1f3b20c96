// The built-in table of contests: the names each goes by, ADIF's identifier for it and the
// items of its exchanges.
#include "cabrillo/contests.h"

#include "cabrillo/cabrillo_log.h"
#include "cabrillo/tokens.h"

namespace tarvimek::cabrillo {
namespace {

constexpr std::uint32_t Counts(std::initializer_list<int> counts) {
  std::uint32_t bits = 0;
  for (int k : counts) bits |= 1u << k;
  return bits;
}

constexpr std::uint32_t kAnyCount = 0;
constexpr std::uint32_t kOne = Counts({1});
constexpr std::uint32_t kTwo = Counts({2});

// The recommended sub-bands of the WW Digi DX contest: the radio's dial in the lower ten
// kHz of a band's digital segment for FT4, in the upper ten for FT8, which a logger may
// write with up to 3 kHz of audio above.
constexpr DigitalSegment kWwDigiModes[] = {
    {1'840'000, 1'844'000, 1'850'999},    {3'580'000, 3'590'000, 3'602'999},
    {7'080'000, 7'090'000, 7'102'999},    {14'080'000, 14'090'000, 14'102'999},
    {21'080'000, 21'090'000, 21'102'999}, {28'080'000, 28'090'000, 28'102'999},
};
// The ARRL International Digital Contest's sub-bands, which differ on 160 m and add 6 m.
constexpr DigitalSegment kArrlDigiModes[] = {
    {1'836'000, 1'840'000, 1'846'999},    {3'580'000, 3'590'000, 3'602'999},
    {7'080'000, 7'090'000, 7'102'999},    {14'080'000, 14'090'000, 14'102'999},
    {21'080'000, 21'090'000, 21'102'999}, {28'080'000, 28'090'000, 28'102'999},
    {50'330'000, 50'340'000, 50'352'999},
};

// The contests, with the exchanges their rules give; each side's items name what every
// station may send (a station abroad may send a serial where the home stations send their
// district). The contest's name comes first; the names a log may give it follow.
constexpr Contest kContests[] = {
    {"CQ-WW",
     "CQWW|CQWWDX|CQWORLDWIDE|CQWORLDWIDEDX",
     "CQ-WW-CW",
     "CQ-WW-SSB",
     "",
     "",
     "RST CQZ",
     "RST CQZ",
     kTwo,
     {}},
    // The zone, and the state or province of a station of the US or Canada, or "DX".
    {"CQ-WW-RTTY",
     "CQWWRTTY|CQWWDXRTTY|CQWORLDWIDERTTY|CQWORLDWIDEDXRTTY",
     "",
     "",
     "",
     "CQ-WW-RTTY",
     "RST CQZ STATE",
     "RST CQZ STATE",
     Counts({2, 3}),
     {}},
    {"CQ-WPX",
     "CQWPX|WPX",
     "CQ-WPX-CW",
     "CQ-WPX-SSB",
     "CQ-WPX-RTTY",
     "",
     "RST SERIAL",
     "RST SERIAL",
     kTwo,
     {}},
    // A state or province; from abroad the CQ zone, or in older rules a prefix.
    {"CQ-160",
     "CQ160|CQ160M|CQWW160|CQWW160M",
     "CQ-160-CW",
     "CQ-160-SSB",
     "",
     "",
     "RST STATE|CQZ|TEXT",
     "RST STATE|CQZ|TEXT",
     kTwo,
     {}},
    {"CQ-VHF",
     "CQVHF|CQWWVHF|CQWORLDWIDEVHF",
     "",
     "",
     "",
     "CQ-VHF",
     "RST GRID",
     "RST GRID",
     Counts({1, 2}),
     {}},
    // A state or province from the US and Canada, the power from abroad.
    {"ARRL-DX",
     "ARRLDX|ARRLINTERNATIONALDX|ARRLINTLDX",
     "ARRL-DX-CW",
     "ARRL-DX-SSB",
     "",
     "",
     "RST STATE|POWER",
     "RST STATE|POWER",
     kTwo,
     {}},
    // Some loggers repeat the sent call between precedence and check.
    {"ARRL-SS",
     "ARRLSS|SS|SWEEPSTAKES|ARRLSWEEPSTAKES",
     "ARRL-SS-CW",
     "ARRL-SS-SSB",
     "",
     "",
     "SERIAL PRECEDENCE CHECK SECTION",
     "SERIAL PRECEDENCE CHECK SECTION",
     Counts({4, 5}),
     {}},
    {"ARRL-FD",
     "ARRLFD|ARRLFIELDDAY|FIELDDAY|FD",
     "",
     "",
     "",
     "ARRL-FIELD-DAY",
     "CLASS SECTION",
     "CLASS SECTION",
     kTwo,
     {}},
    {"WFD",
     "WFD|WINTERFIELDDAY|WFDA",
     "",
     "",
     "",
     "WFD",
     "CLASS SECTION",
     "CLASS SECTION",
     kTwo,
     {}},
    // Locators each way: VHF, UHF, 222 MHz and up, 10 GHz and up, EME.
    {"ARRL-VHF",
     "ARRLVHFJAN=ARRL-VHF-JAN|ARRLVHFJUN=ARRL-VHF-JUN|ARRLVHFSEP=ARRL-VHF-SEP|"
     "ARRLUHFAUG=ARRL-UHF-AUG|ARRL222=ARRL-222|ARRL10GHZ=ARRL-10-GHZ|10GHZ=ARRL-10-GHZ|"
     "ARRLEME=ARRL-EME|ARRLVHF|ARRLUHF",
     "",
     "",
     "",
     "",
     "GRID",
     "GRID",
     kOne,
     {}},
    // A state or province from the US and Canada, a serial from abroad.
    {"ARRL-RTTY",
     "ARRLRTTY|ARRLRU|ARRLRTTYRU|RTTYRU|RTTYROUNDUP|ARRLRTTYROUNDUP",
     "",
     "",
     "",
     "ARRL-RTTY",
     "RST STATE|SERIAL",
     "RST STATE|SERIAL",
     kTwo,
     {}},
    // A state or province, a Mexican state, or a serial from abroad.
    {"ARRL-10",
     "ARRL10|ARRL10M|ARRL10METER|ARRL10METERS",
     "",
     "",
     "",
     "ARRL-10",
     "RST STATE|SERIAL|TEXT",
     "RST STATE|SERIAL|TEXT",
     kTwo,
     {}},
    // A section from the US and Canada; stations abroad send the report alone.
    {"ARRL-160",
     "ARRL160|ARRL160M|ARRL160METER",
     "",
     "",
     "",
     "ARRL-160",
     "RST SECTION",
     "RST SECTION",
     Counts({1, 2}),
     {}},
    {"ARRL-DIGI", "ARRLDIGI|ARRLDIGITAL|ARRLINTERNATIONALDIGITAL|ARRLINTLDIGI", "", "", "",
     "ARRL-DIGI", "RST GRID", "RST GRID", Counts({1, 2}), kArrlDigiModes},
    {"WW-DIGI", "WWDIGI|WWDIGIDX|WORLDWIDEDIGI|WORLDWIDEDIGIDX", "", "", "", "WW-DIGI", "RST GRID",
     "RST GRID", Counts({1, 2}), kWwDigiModes},
    // The ITU zone, or the abbreviation of an IARU society's headquarters station.
    {"IARU-HF",
     "IARU|IARUHF|IARUHFCHAMPIONSHIP|IARUHFWORLDCHAMPIONSHIP",
     "",
     "",
     "",
     "IARU-HF",
     "RST ITUZ|TEXT",
     "RST ITUZ|TEXT",
     kTwo,
     {}},
    // Name and state, province or prefix; from outside North America the name alone.
    {"NAQP",
     "NAQP|NORTHAMERICANQSOPARTY",
     "NAQP-CW",
     "NAQP-SSB",
     "NAQP-RTTY",
     "",
     "NAME STATE|TEXT",
     "NAME STATE|TEXT",
     Counts({1, 2}),
     {}},
    {"NA-SPRINT",
     "NASPRINT|NORTHAMERICANSPRINT",
     "NA-SPRINT-CW",
     "NA-SPRINT-SSB",
     "NA-SPRINT-RTTY",
     "",
     "SERIAL NAME STATE|TEXT",
     "SERIAL NAME STATE|TEXT",
     Counts({3}),
     {}},
    // QTC lines are not contacts.
    {"WAE",
     "WAE|WAEDC|WAEDX|DARCWAEDC|WORKEDALLEUROPE",
     "DARC-WAEDC-CW",
     "DARC-WAEDC-SSB",
     "DARC-WAEDC-RTTY",
     "",
     "RST SERIAL",
     "RST SERIAL",
     kTwo,
     {}},
    {"RDAC",
     "RDA|RDAC|RUSSIANDISTRICTAWARD",
     "",
     "",
     "",
     "RDAC",
     "RST DISTRICT|SERIAL",
     "RST DISTRICT|SERIAL",
     kTwo,
     {}},
    {"RDXC",
     "RDXC|RUSSIANDX",
     "",
     "",
     "",
     "RDXC",
     "RST OBLAST|SERIAL",
     "RST OBLAST|SERIAL",
     kTwo,
     {}},
    // The Russian championship on HF: the ITU zone, or a team's code of three characters.
    {"RRTC",
     "RRTC|RUSRTC|RUSSIANRTC|RUSSIANRADIOTEAMCHAMPIONSHIP|RUSSIANRADIOSPORTTEAMCHAMPIONSHIP|"
     "RUSSIANTEAMCHAMPIONSHIP|RUSSIANCHAMPIONSHIP|RUSSIANHFCHAMPIONSHIP|RUSCHAMP",
     "",
     "",
     "",
     "",
     "RST ITUZ|TEAM",
     "RST ITUZ|TEAM",
     kTwo,
     {}},
    // Whole-degree coordinates, as one token or two.
    {"RAEM",
     "RAEM|RAEMMEMORIAL|KRENKELMEMORIAL",
     "",
     "",
     "",
     "",
     "SERIAL COORDINATES",
     "SERIAL COORDINATES",
     Counts({2, 3}),
     {}},
    {"EU-HF",
     "EUHF|EUHFC|EUHFCHAMPIONSHIP|EUROPEANHFCHAMPIONSHIP",
     "",
     "",
     "",
     "EU-HF",
     "RST YEAR",
     "RST YEAR",
     kTwo,
     {}},
    // A serial, or from home the district's abbreviation.
    {"OK-OM-DX",
     "OKOMDX|OKOMDXC",
     "",
     "",
     "",
     "OK-OM-DX",
     "RST SERIAL|TEXT",
     "RST SERIAL|TEXT",
     kTwo,
     {}},
    {"YU-DX", "YUDX|YUDXC", "", "", "", "YUDXC", "RST SERIAL|TEXT", "RST SERIAL|TEXT", kTwo, {}},
    {"SP-DX",
     "SPDX|SPDXC",
     "SPDXContest",
     "SPDXContest",
     "SP-DX-RTTY",
     "SPDXContest",
     "RST SERIAL|TEXT",
     "RST SERIAL|TEXT",
     kTwo,
     {}},
    {"HA-DX",
     "HADX|HUNGARIANDX",
     "",
     "",
     "",
     "HA-DX",
     "RST SERIAL|TEXT",
     "RST SERIAL|TEXT",
     kTwo,
     {}},
    {"YO-DX",
     "YODX|YODXHF|YOHFDX",
     "",
     "",
     "",
     "YOHFDX",
     "RST ITUZ|TEXT",
     "RST ITUZ|TEXT",
     kTwo,
     {}},
    // Belgian stations add their province to the serial.
    {"UBA-DX",
     "UBA|UBADX",
     "UBA-DX-CW",
     "UBA-DX-SSB",
     "",
     "",
     "RST SERIAL TEXT",
     "RST SERIAL TEXT",
     Counts({2, 3}),
     {}},
    // A DOK from German stations, a serial from the others.
    {"DARC-WAG",
     "WAG|DARCWAG|WORKEDALLGERMANY",
     "",
     "",
     "",
     "DARC-WAG",
     "RST DOK|SERIAL",
     "RST DOK|SERIAL",
     kTwo,
     {}},
    {"SAC",
     "SAC|SCANDINAVIANACTIVITY",
     "SAC-CW",
     "SAC-SSB",
     "",
     "",
     "RST SERIAL",
     "RST SERIAL",
     kTwo,
     {}},
    {"SA10M",
     "SA10|SA10M|SOUTHAMERICA10M|SOUTHAMERICA10METER|SOUTHAMERICA10METERS",
     "",
     "",
     "",
     "",
     "RST CQZ",
     "RST CQZ",
     kTwo,
     {}},
    // The island's reference from islands, dashes or nothing from elsewhere.
    {"RSGB-IOTA",
     "IOTA|RSGBIOTA",
     "",
     "",
     "",
     "RSGB-IOTA",
     "RST SERIAL IOTA",
     "RST SERIAL IOTA",
     Counts({2, 3}),
     {}},
    {"BARTG-RTTY",
     "BARTGRTTY|BARTGHF|BARTGHFRTTY|BARTGSPRING|BARTGSPRINGRTTY",
     "",
     "",
     "",
     "BARTG-RTTY",
     "RST SERIAL TIME",
     "RST SERIAL TIME",
     Counts({3}),
     {}},
    {"BARTG-SPRINT",
     "BARTGSPRINT|BARTGSPRINT75",
     "",
     "",
     "",
     "BARTG-SPRINT",
     "RST SERIAL",
     "RST SERIAL",
     Counts({1, 2}),
     {}},
    {"EU-SPRINT",
     "EUSPRINT|EUROPEANSPRINT",
     "",
     "",
     "",
     "EU Sprint",
     "SERIAL NAME",
     "SERIAL NAME",
     kTwo,
     {}},
    // The ITU zone, or a Bulgarian station's district.
    {"LZ-DX", "LZDX", "", "", "", "LZ DX", "RST ITUZ|TEXT", "RST ITUZ|TEXT", kTwo, {}},
    // The serial and the last serial received, or the contest's letters.
    {"LZ-OPEN",
     "LZOPEN|LZOPENDOMESTIC|LZHFFIELD|LZFIELD|LZFIELDDAY|ELEKTRONPROGRES|ELEKTRONPROGRESS|EP",
     "",
     "",
     "",
     "",
     "SERIAL NUMBER|TEXT",
     "SERIAL NUMBER|TEXT",
     kTwo,
     {}},
    // Report, name and the club member's number in any order.
    {"NTC",
     "NTC|NTCQP|NTCQSOPARTY",
     "",
     "",
     "",
     "",
     "RST MEMBER|NAME MEMBER|NAME",
     "RST MEMBER|NAME MEMBER|NAME",
     kAnyCount,
     {}},
    // State QSO parties: a serial in some, the county from home, the state or province
    // from elsewhere; missing items are left out.
    {"QSO-PARTY",
     "QSOPARTY|CQP=CA-QSO-PARTY|NCCCCQP=CA-QSO-PARTY|7QP=7QP|NEQP=NEQP|MARQP=MAR-QSO-PARTY|"
     "MIDATLANTICQSOPARTY=MIDATLANTIC-QSO-PARTY|MAQP=MIDATLANTIC-QSO-PARTY",
     "",
     "",
     "",
     "",
     "RST SERIAL STATE|TEXT",
     "RST SERIAL STATE|TEXT",
     kAnyCount,
     {}},
};

// The states and provinces whose QSO party ADIF names "XX-QSO-PARTY".
constexpr std::string_view kQsoPartyStates[] = {
    "AL", "AR", "AZ", "BC", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "IA", "ID",
    "IN", "KS", "KY", "LA", "MD", "ME", "MI", "MN", "MO", "MS", "MT", "NC", "ND",
    "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "ON", "OR", "PA", "QC", "RI",
    "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY",
};

// The name as upper-case letters and digits; at most `size` bytes.
std::string_view Reduce(std::string_view name, char* out, std::size_t size) {
  std::size_t n = 0;
  for (char c : name) {
    if (n == size) break;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
      out[n++] = c;
    } else if (c >= 'a' && c <= 'z') {
      out[n++] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return {out, n};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `name` without a trailing year and the word CONTEST, in either order, as often as
// they stand there.
std::string_view WithoutYearAndContest(std::string_view name) {
  while (true) {
    const std::size_t n = name.size();
    if (n > 4 && IsDigit(name[n - 1]) && IsDigit(name[n - 2]) && IsDigit(name[n - 3]) &&
        ((name[n - 4] == '1' && name[n - 3] == '9') ||
         (name[n - 4] == '2' && name[n - 3] == '0')) &&
        !IsDigit(name[n - 5])) {
      name.remove_suffix(4);
    } else if (n > 7 && name.ends_with("CONTEST")) {
      name.remove_suffix(7);
    } else {
      return name;
    }
  }
}

enum class NamedMode { kNone, kCw, kSsb, kRtty };

// Takes a mode off the end of `name`.
NamedMode TakeMode(std::string_view& name) {
  static constexpr std::pair<std::string_view, NamedMode> kModes[] = {
      {"PHONE", NamedMode::kSsb}, {"RTTY", NamedMode::kRtty}, {"SSB", NamedMode::kSsb},
      {"CW", NamedMode::kCw},     {"PH", NamedMode::kSsb},    {"RY", NamedMode::kRtty}};
  for (const auto& [suffix, mode] : kModes) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      name.remove_suffix(suffix.size());
      return mode;
    }
  }
  return NamedMode::kNone;
}

// The contest of the table one of whose names is `name`, with the identifier that name
// carries ("=ID"), if any.
const Contest* Spelled(std::string_view name, std::string_view& ownId) {
  for (const Contest& contest : kContests) {
    std::string_view rest = contest.spellings;
    while (!rest.empty()) {
      const std::size_t bar = rest.find('|');
      const std::string_view spelling = rest.substr(0, bar);
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
      const std::size_t equals = spelling.find('=');
      if (spelling.substr(0, equals) == name) {
        ownId = equals == std::string_view::npos ? std::string_view() : spelling.substr(equals + 1);
        return &contest;
      }
    }
  }
  return nullptr;
}

// A state QSO party by its state's code: "AZQSOPARTY", "AZQP".
const Contest* StateQsoParty(std::string_view name, std::string& id) {
  std::string_view code;
  if (name.size() == 10 && name.ends_with("QSOPARTY")) {
    code = name.substr(0, 2);
  } else if (name.size() == 4 && name.ends_with("QP")) {
    code = name.substr(0, 2);
  }
  for (std::string_view state : kQsoPartyStates) {
    if (code == state) {
      id = std::string(code) + "-QSO-PARTY";
      return &kContests[std::size(kContests) - 1];
    }
  }
  // Illinois keeps the identifier it was registered with.
  if (code == "IL") {
    id = "IL QSO Party";
    return &kContests[std::size(kContests) - 1];
  }
  return nullptr;
}

}  // namespace

ContestName FindContest(std::string_view name) {
  char buffer[128];
  std::string_view reduced = WithoutYearAndContest(Reduce(name, buffer, sizeof buffer));
  ContestName found;
  std::string_view ownId;
  NamedMode mode = NamedMode::kNone;
  found.contest = Spelled(reduced, ownId);
  if (found.contest == nullptr) found.contest = StateQsoParty(reduced, found.adifId);
  if (found.contest == nullptr) {
    mode = TakeMode(reduced);
    if (mode == NamedMode::kNone) return {};
    reduced = WithoutYearAndContest(reduced);
    found.contest = Spelled(reduced, ownId);
    if (found.contest == nullptr) found.contest = StateQsoParty(reduced, found.adifId);
    if (found.contest == nullptr) return {};
  }
  if (!found.adifId.empty()) return found;
  const Contest& contest = *found.contest;
  std::string_view id = ownId;
  if (id.empty()) {
    switch (mode) {
      case NamedMode::kCw:
        id = contest.idCw;
        break;
      case NamedMode::kSsb:
        id = contest.idSsb;
        break;
      case NamedMode::kRtty:
        id = contest.idRtty;
        break;
      case NamedMode::kNone:
        break;
    }
  }
  if (id.empty()) id = contest.id;
  found.adifId = id;
  return found;
}

std::span<const Contest> AllContests() { return kContests; }

bool IsKnownContest(std::string_view name) { return FindContest(name).contest != nullptr; }

std::vector<std::string_view> KnownContestNames() {
  std::vector<std::string_view> names;
  for (const Contest& contest : kContests) names.push_back(contest.name);
  return names;
}

}  // namespace tarvimek::cabrillo
