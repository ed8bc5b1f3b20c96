// Tests of finding a contest's layout by the names it goes by in the wild.
#include "cabrillo/contests.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cabrillo/cabrillo_log.h"

namespace tarvimek::cabrillo {
namespace {

std::string LayoutName(std::string_view contest) {
  const Layout* layout = FindLayout(contest);
  return layout != nullptr ? std::string(layout->name) : "(unknown)";
}

TEST(FindLayout, NamesInTheWild) {
  const std::pair<const char*, const char*> cases[] = {
      {"CQ-WW-CW", "CQ-WW"},
      {"cq ww ssb 2019", "CQ-WW"},
      {"CQ WORLD WIDE DX CONTEST", "CQ-WW"},
      {"CQ-WW-RTTY", "CQ-WW-RTTY"},
      {"CQ-WPX-SSB", "CQ-WPX"},
      {"CQ-160-CW", "CQ-160"},
      {"ARRL-DX-CW", "ARRL-DX"},
      {"ARRL-SS-CW", "ARRL-SS"},
      {"ARRL-FD", "ARRL-FD"},
      {"ARRL-VHF-SEP", "ARRL-VHF"},
      {"ARRL-10-GHZ", "ARRL-VHF"},
      {"ARRL-10", "ARRL-10"},
      {"ARRL-160", "ARRL-160"},
      {"ARRL-RTTY", "ARRL-RTTY"},
      {"IARU-HF", "IARU-HF"},
      {"NAQP-CW", "NAQP"},
      {"WAE CW", "WAE"},
      {"WAEDC", "WAE"},
      {"RDAC", "RDAC"},
      {"RDA", "RDAC"},
      {"rda_contest", "RDAC"},
      {"RDXC", "RDXC"},
      {"RUSSIAN-DX", "RDXC"},
      {"Russian DX Contest", "RDXC"},
      {"EU-HF-CHAMPIONSHIP", "EU-HF"},
      {"OK-OM-DX-CW", "OK-OM-DX"},
      {"YO-DX-HF", "YO-DX"},
      {"HA-DX", "HA-DX"},
      {"SP-DX", "SP-DX"},
      {"DARC-WAG", "DARC-WAG"},
      {"UBA-DX-CW", "UBA-DX"},
      {"EU-SPRINT", "EU-SPRINT"},
      {"LZ-DX", "LZ-DX"},
      {"LZ-OPEN", "LZ-OPEN"},
      {"LZ-HF-FIELD", "LZ-OPEN"},
      {"Elektron Progress", "LZ-OPEN"},
      {"EP", "LZ-OPEN"},
      {"NTC QSO PARTY MAR ", "NTC"},
      {"The NTC QSO Party February 15", "NTC"},
      {"NTCQPMARCH2024", "NTC"},
      {"CA-QSO-PARTY", "QSO-PARTY"},
      {"CQP", "QSO-PARTY"},
      {"7QP", "QSO-PARTY"},
      {"CUBA-DX", "(unknown)"},
      {"", "(unknown)"},
      {"\"\xC5\xCB\xC5\"   CONTEST 2016-12-26", "(unknown)"},
  };
  for (const auto& [name, layout] : cases) EXPECT_EQ(LayoutName(name), layout) << name;
}

TEST(FindLayout, EveryLayoutIsFoundByItsOwnName) {
  std::set<std::string_view> names;
  for (const Layout& layout : AllLayouts()) {
    EXPECT_EQ(LayoutName(layout.name), layout.name);
    EXPECT_TRUE(names.insert(layout.name).second) << layout.name;
    EXPECT_TRUE(IsKnownContest(layout.name)) << layout.name;
  }
  EXPECT_FALSE(IsKnownContest("no such contest"));
  EXPECT_EQ(KnownContestNames().size(), AllLayouts().size());
  EXPECT_EQ(KnownContestNames().front(), AllLayouts().front().name);
}

}  // namespace
}  // namespace tarvimek::cabrillo
