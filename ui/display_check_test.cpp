// Tests of the display check that runs before the window program starts Qt.
#include "ui/display_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace tarvimek {
namespace {

const std::string kNone =
    "tarvimek: no display to show the window on; to run it without a screen, start it in a "
    "virtual X server: xvfb-run tarvimek";
std::string Unopened(const std::string& display) {
  return "tarvimek: no display to show the window on (the X display \"" + display +
         "\" cannot be opened); to run it without a screen, start it in a virtual X server: "
         "xvfb-run tarvimek";
}

TEST(NoDisplayMessage, AsksTheXServerOnlyWhenNothingElseDecides) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> environment;
    bool serverAnswers;
    std::optional<std::string> message;
    std::vector<std::string> probed;  // the displays the X server probe was asked about
  };
  const std::vector<Case> cases = {
      {"nothing set", {}, true, kNone, {}},
      {"all empty",
       {{"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}},
       true,
       kNone,
       {}},
      {"an X display that answers", {{"DISPLAY", ":0"}}, true, std::nullopt, {":0"}},
      {"an X display that does not", {{"DISPLAY", ":7"}}, false, Unopened(":7"), {":7"}},
      {"a remote one that does not",
       {{"DISPLAY", "far.example:10.0"}},
       false,
       Unopened("far.example:10.0"),
       {"far.example:10.0"}},
      {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false, std::nullopt, {}},
      {"Wayland beside a dead X display",
       {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":7"}},
       false,
       std::nullopt,
       {}},
      {"Qt's platform chosen", {{"QT_QPA_PLATFORM", "offscreen"}}, false, std::nullopt, {}},
      {"Qt's platform beside a dead X display",
       {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":7"}},
       false,
       std::nullopt,
       {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> probed;
    const std::optional<std::string> message = NoDisplayMessage(
        [&](const char* name) -> const char* {
          const auto found = c.environment.find(name);
          return found == c.environment.end() ? nullptr : found->second.c_str();
        },
        [&](const std::string& display) {
          probed.push_back(display);
          return c.serverAnswers;
        });
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(probed, c.probed) << c.name;
  }
}

TEST(XServerConnection, IsNotOpenForADisplayWithNoServer) {
  // No X server listens on a display number this high, nor on a malformed name.
  EXPECT_FALSE(XServerConnection(":65000").IsOpen());
  EXPECT_FALSE(XServerConnection("not a display").IsOpen());
}

}  // namespace
}  // namespace tarvimek
