// Tests of finding a contest by the names it goes by in the wild, ADIF's identifier for it,
// and the table's own consistency.
#include "cabrillo/contests.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cabrillo/cabrillo_log.h"
#include "cabrillo/exchange.h"

namespace tarvimek::cabrillo {
namespace {

// The table's name of the contest `name` names and its ADIF identifier ("CQ-WW CQ-WW-CW"),
// "(unknown)" for none.
std::string Found(std::string_view name) {
  const ContestName found = FindContest(name);
  if (found.contest == nullptr) return "(unknown)";
  return std::string(found.contest->name) + " " + (found.adifId.empty() ? "-" : found.adifId);
}

TEST(FindContest, NamesInTheWild) {
  const std::pair<const char*, const char*> cases[] = {
      {"CQ-WW-CW", "CQ-WW CQ-WW-CW"},
      {"cq ww ssb 2019", "CQ-WW CQ-WW-SSB"},
      {"CQ-WW-PH", "CQ-WW CQ-WW-SSB"},
      {"CQ-WW", "CQ-WW -"},
      {"CQ WORLD WIDE DX CONTEST", "CQ-WW -"},
      {"CQ-WW-RTTY", "CQ-WW-RTTY CQ-WW-RTTY"},
      {"CQ-WPX-SSB", "CQ-WPX CQ-WPX-SSB"},
      {"CQ-WPX-RTTY", "CQ-WPX CQ-WPX-RTTY"},
      {"CQ-160-CW", "CQ-160 CQ-160-CW"},
      {"CQ-VHF", "CQ-VHF CQ-VHF"},
      {"CQ-WW-VHF", "CQ-VHF CQ-VHF"},
      {"ARRL-DX-CW", "ARRL-DX ARRL-DX-CW"},
      {"ARRL-DX-SSB", "ARRL-DX ARRL-DX-SSB"},
      {"ARRL-SS-CW", "ARRL-SS ARRL-SS-CW"},
      {"ARRL-SS-SSB", "ARRL-SS ARRL-SS-SSB"},
      {"ARRL-FD", "ARRL-FD ARRL-FIELD-DAY"},
      {"ARRL-FIELD-DAY", "ARRL-FD ARRL-FIELD-DAY"},
      {"WFD", "WFD WFD"},
      {"Winter Field Day", "WFD WFD"},
      {"ARRL-VHF-SEP", "ARRL-VHF ARRL-VHF-SEP"},
      {"ARRL-VHF-JAN", "ARRL-VHF ARRL-VHF-JAN"},
      {"ARRL-UHF-AUG", "ARRL-VHF ARRL-UHF-AUG"},
      {"ARRL-10-GHZ", "ARRL-VHF ARRL-10-GHZ"},
      {"ARRL-EME", "ARRL-VHF ARRL-EME"},
      {"ARRL-10", "ARRL-10 ARRL-10"},
      {"ARRL-160", "ARRL-160 ARRL-160"},
      {"ARRL-RTTY", "ARRL-RTTY ARRL-RTTY"},
      {"ARRL-DIGI", "ARRL-DIGI ARRL-DIGI"},
      {"WW-DIGI", "WW-DIGI WW-DIGI"},
      {"IARU-HF", "IARU-HF IARU-HF"},
      {"NAQP-CW", "NAQP NAQP-CW"},
      {"NAQP-RTTY", "NAQP NAQP-RTTY"},
      {"NA-SPRINT-SSB", "NA-SPRINT NA-SPRINT-SSB"},
      {"WAE CW", "WAE DARC-WAEDC-CW"},
      {"DARC-WAEDC-RTTY", "WAE DARC-WAEDC-RTTY"},
      {"WAEDC", "WAE -"},
      {"RDAC", "RDAC RDAC"},
      {"RDA", "RDAC RDAC"},
      {"rda_contest", "RDAC RDAC"},
      {"RDXC", "RDXC RDXC"},
      {"RUSSIAN-DX", "RDXC RDXC"},
      {"Russian DX Contest", "RDXC RDXC"},
      {"RRTC", "RRTC -"},
      {"Russian Radio Team Championship", "RRTC -"},
      {"RAEM", "RAEM -"},
      {"EU-HF", "EU-HF EU-HF"},
      {"EUHFC", "EU-HF EU-HF"},
      {"EU-HF-CHAMPIONSHIP", "EU-HF EU-HF"},
      {"OK-OM-DX-CW", "OK-OM-DX OK-OM-DX"},
      {"OK-OM DX CW Contest 2012", "OK-OM-DX OK-OM-DX"},
      {"YU-DX-CONTEST", "YU-DX YUDXC"},
      {"SPDX", "SP-DX SPDXContest"},
      {"SP-DX-RTTY", "SP-DX SP-DX-RTTY"},
      {"YO-DX-HF", "YO-DX YOHFDX"},
      {"HA-DX", "HA-DX HA-DX"},
      {"UBA-DX-CW", "UBA-DX UBA-DX-CW"},
      {"DARC-WAG", "DARC-WAG DARC-WAG"},
      {"WAG", "DARC-WAG DARC-WAG"},
      {"SAC-SSB", "SAC SAC-SSB"},
      {"SA10M", "SA10M -"},
      {"RSGB-IOTA", "RSGB-IOTA RSGB-IOTA"},
      {"BARTG-RTTY", "BARTG-RTTY BARTG-RTTY"},
      {"BARTG-SPRINT", "BARTG-SPRINT BARTG-SPRINT"},
      {"EU-SPRINT", "EU-SPRINT EU Sprint"},
      {"LZ-DX", "LZ-DX LZ DX"},
      {"LZ-OPEN", "LZ-OPEN -"},
      {"LZ-HF-FIELD", "LZ-OPEN -"},
      {"Elektron Progress", "LZ-OPEN -"},
      {"EP", "LZ-OPEN -"},
      {"NTC", "NTC -"},
      {"NTC-QP", "NTC -"},
      {"CA-QSO-PARTY", "QSO-PARTY CA-QSO-PARTY"},
      {"AZQP", "QSO-PARTY AZ-QSO-PARTY"},
      {"IL QSO Party", "QSO-PARTY IL QSO Party"},
      {"CQP", "QSO-PARTY CA-QSO-PARTY"},
      {"7QP", "QSO-PARTY 7QP"},
      // Matched whole, not by a part.
      {"RUSSIAN-RTTY", "(unknown)"},
      {"NTC QSO PARTY MAR ", "(unknown)"},
      {"CQ-WW-DIGI", "(unknown)"},
      {"MY RDA CONTEST", "(unknown)"},
      {"XXQP", "(unknown)"},
      {"CUBA-DX", "(unknown)"},
      {"CW", "(unknown)"},
      {"", "(unknown)"},
      {"\"\xC5\xCB\xC5\"   CONTEST 2016-12-26", "(unknown)"},
  };
  for (const auto& [name, found] : cases) EXPECT_EQ(Found(name), found) << name;
}

TEST(FindContest, EveryContestIsFoundByItsOwnName) {
  std::set<std::string_view> names;
  for (const Contest& contest : AllContests()) {
    EXPECT_EQ(FindContest(contest.name).contest, &contest) << contest.name;
    EXPECT_TRUE(names.insert(contest.name).second) << contest.name;
    EXPECT_TRUE(IsKnownContest(contest.name)) << contest.name;
  }
  EXPECT_FALSE(IsKnownContest("no such contest"));
  ASSERT_EQ(KnownContestNames().size(), AllContests().size());
  for (std::size_t i = 0; i < AllContests().size(); ++i) {
    EXPECT_EQ(KnownContestNames()[i], AllContests()[i].name);
  }
}

TEST(FindContest, EveryExchangeOfTheTableReads) {
  for (const Contest& contest : AllContests()) {
    Exchanges exchanges;
    EXPECT_EQ(ReadExchanges(contest.sent, exchanges), "") << contest.name;
    EXPECT_EQ(ReadExchanges(contest.received, exchanges), "") << contest.name;
  }
}

}  // namespace
}  // namespace tarvimek::cabrillo
