// Tests of the window's commands, driven through a fake window on real files.
#include "ui/window_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "linefiles/error.h"
#include "linefiles/test_support.h"

namespace tarvimek {
namespace {

namespace fs = std::filesystem;

// A window that records what the commands ask of it. The dialog answers from a queue;
// the folder change and the existence test are real, so files land where they would.
class FakeWindow : public CommandWindow {
 public:
  std::vector<std::optional<std::string>> dialogAnswers;
  std::set<std::string> claimedFiles;  // reported as existing files whatever is there
  bool refuseFolders = false;          // no folder can be entered
  std::int64_t failCaptionOnce = -1;   // SetCaption of this index throws, once

  std::vector<std::string> calls;  // every call, in order
  std::vector<std::string> captions;
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  bool fireShown = false;
  bool closed = false;

  std::optional<std::string> RunOpenDialog() override {
    calls.push_back("dialog");
    if (dialogAnswers.empty()) throw std::logic_error("dialog run unexpectedly");
    auto answer = dialogAnswers.front();
    dialogAnswers.erase(dialogAnswers.begin());
    return answer;
  }
  bool MakeFolderOfPathCurrent(const std::string& path) override {
    calls.push_back("folder " + path);
    if (refuseFolders) return false;
    std::error_code error;
    fs::current_path(fs::path(path).parent_path(), error);
    return !error;
  }
  bool IsExistingFile(const std::string& path) override {
    calls.push_back("exists " + path);
    return claimedFiles.count(path) != 0 || fs::is_regular_file(path);
  }
  void SetCaption(const std::string& caption) override {
    calls.push_back("caption " + caption);
    if (caption == std::to_string(failCaptionOnce)) {
      failCaptionOnce = -1;
      throw Error("caption refused");
    }
    captions.push_back(caption);
  }
  void ShowFireCommand() override {
    calls.push_back("fire");
    fireShown = true;
  }
  void ShowMessage(const std::string& text) override {
    calls.push_back("message");
    messages.push_back(text);
  }
  void ShowErrorBox(const std::string& text) override {
    calls.push_back("error");
    errors.push_back(text);
  }
  void CloseWindow() override {
    calls.push_back("close");
    closed = true;
  }
};

const std::string kContact1 =
    "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9ZZ         579   MA01";
const std::string kContact2 =
    "QSO:  7085 PH 2024-01-15 1301 QA1XYZ         59 002    QC3WW          57   0123";

const std::string kHeaderOnly = "Tarvimek   73! QX0QX\r\n<EOH>\r\n";
// The records of the two contacts, as the document holds them.
const std::string kRecord1 =
    "<QSO_DATE:8>20240115 <TIME_ON:4>1234 <FREQ:6>14.025<MODE:2>CW\r\n"
    "   <CALL:5>QB9ZZ\r\n   <RST_SENT:3>599\r\n   <RST_RCVD:3>579\r\n"
    "   <RDA:4>MA01\r\n   <STATE:2>MA <CNTY:5>MA-01\r\n<EOR>\r\n";
const std::string kRecord2 =
    "<QSO_DATE:8>20240115 <TIME_ON:4>1301 <FREQ:5>7.085<MODE:3>SSB\r\n"
    "   <CALL:5>QC3WW\r\n   <RST_SENT:2>59\r\n   <RST_RCVD:2>57\r\n<EOR>\r\n";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> LinesOf(const LineList* list) {
  std::vector<std::string> lines;
  if (list == nullptr) return lines;
  for (LineList::Index i = 0; i < list->LineCount(); ++i) lines.emplace_back(list->LineAt(i));
  return lines;
}

// Each test works in a folder of its own, starts in a second one (so that a file landing
// in the start folder instead of the log's shows), and leaves the current folder as it
// found it.
class WindowCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logs_ = fs::path(temporary_.path()) / "logs";
    start_ = fs::path(temporary_.path()) / "start";
    fs::create_directories(logs_);
    fs::create_directories(start_);
    fs::current_path(start_);
  }

  // Writes a log into the logs folder and returns its full path.
  std::string Log(const std::string& name, const std::string& bytes) {
    WriteFile(logs_ / name, bytes);
    return (logs_ / name).string();
  }

  // Runs one handler as the window does: through the top-level error handler.
  void Open() {
    RunHandler(window_, [this] { commands_.Open1Click(); });
  }
  void Fire() {
    RunHandler(window_, [this] { commands_.N3Click(); });
  }

  FakeWindow window_;
  WindowCommands commands_{window_, std::chrono::milliseconds(0)};
  // Declared in this order so that the current folder is back before the folder goes.
  const test_support::TemporaryFolder temporary_;
  const test_support::KeptCurrentFolder keptCurrentFolder_;
  fs::path logs_, start_;
};

TEST_F(WindowCommandsTest, StartsWithNoLogAndTheFireCommandHidden) {
  EXPECT_EQ(commands_.SourceLines(), nullptr);
  EXPECT_EQ(commands_.AdifLines(), nullptr);
  EXPECT_FALSE(commands_.FireCommandVisible());
  EXPECT_TRUE(window_.calls.empty());
}

TEST_F(WindowCommandsTest, AGoodOpenLoadsTheLinesAndShowsTheFireCommand) {
  const std::string path = Log("a.log", kContact1 + "\r\nEND-OF-LOG:\r\n");
  window_.dialogAnswers = {path};
  Open();
  EXPECT_EQ(LinesOf(commands_.SourceLines()), (std::vector<std::string>{kContact1, "END-OF-LOG:"}));
  EXPECT_TRUE(commands_.FireCommandVisible());
  EXPECT_EQ(window_.calls,
            (std::vector<std::string>{"dialog", "exists " + path, "folder " + path, "fire"}));
  EXPECT_EQ(fs::current_path(), logs_);
}

TEST_F(WindowCommandsTest, CancelChangesNothingBeforeOrAfterAGoodOpen) {
  window_.dialogAnswers = {std::nullopt};
  Open();
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"dialog"}));
  EXPECT_EQ(commands_.SourceLines(), nullptr);
  EXPECT_FALSE(commands_.FireCommandVisible());
  EXPECT_EQ(fs::current_path(), start_);

  const std::string path = Log("a.log", "line one\n");
  window_.dialogAnswers = {path, std::nullopt};
  Open();
  const LineList* loaded = commands_.SourceLines();
  window_.calls.clear();
  Open();
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"dialog"}));
  EXPECT_EQ(commands_.SourceLines(), loaded);
  EXPECT_EQ(LinesOf(commands_.SourceLines()), (std::vector<std::string>{"line one"}));
  EXPECT_TRUE(commands_.FireCommandVisible());
}

TEST_F(WindowCommandsTest, AFolderOrAMissingFileShowsNothingAndStaysInTheFolder) {
  fs::create_directories(logs_ / "sub" / "folder");
  const std::vector<std::string> paths = {(logs_ / "sub" / "folder").string(),
                                          (logs_ / "sub" / "missing.log").string()};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    window_.calls.clear();
    window_.dialogAnswers = {path};
    Open();
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"dialog", "exists " + path}));
    EXPECT_EQ(fs::current_path(), start_);
    EXPECT_EQ(commands_.SourceLines(), nullptr);
    EXPECT_FALSE(commands_.FireCommandVisible());
    EXPECT_TRUE(window_.errors.empty());
  }
}

TEST_F(WindowCommandsTest, AMissingFileAfterAGoodOpenKeepsTheLog) {
  window_.dialogAnswers = {Log("a.log", "kept\n"), (logs_ / "gone.log").string()};
  Open();
  Open();
  EXPECT_EQ(LinesOf(commands_.SourceLines()), (std::vector<std::string>{"kept"}));
  EXPECT_TRUE(window_.errors.empty());
}

TEST_F(WindowCommandsTest, AFailedFirstLoadShowsTheErrorAndKeepsTheFireCommandHidden) {
  // The file goes away between the existence test and the load.
  const std::string path = (logs_ / "vanished.log").string();
  window_.claimedFiles = {path};
  window_.dialogAnswers = {path};
  Open();
  EXPECT_EQ(window_.errors, (std::vector<std::string>{"Cannot open file " + path + "."}));
  EXPECT_EQ(commands_.SourceLines(), nullptr);
  EXPECT_FALSE(commands_.FireCommandVisible());
  EXPECT_FALSE(window_.fireShown);
  EXPECT_EQ(fs::current_path(), start_);
}

TEST_F(WindowCommandsTest, AFailedLoadAfterAGoodOneKeepsTheEarlierLog) {
  const std::string good = Log("good.log", kContact1 + "\n");
  const std::string bad = (logs_ / "vanished.log").string();
  window_.claimedFiles = {bad};
  window_.dialogAnswers = {good, bad};
  Open();
  Open();
  EXPECT_EQ(window_.errors, (std::vector<std::string>{"Cannot open file " + bad + "."}));
  EXPECT_EQ(LinesOf(commands_.SourceLines()), (std::vector<std::string>{kContact1}));
  EXPECT_TRUE(commands_.FireCommandVisible());
  EXPECT_EQ(fs::current_path(), logs_);

  // "Огонь" then converts the earlier log, not an empty one.
  Fire();
  EXPECT_EQ(ReadFile(logs_ / "U.adi"), kHeaderOnly + kRecord1);
  EXPECT_EQ(window_.messages, (std::vector<std::string>{std::string(CompletionMessage)}));
}

TEST_F(WindowCommandsTest, TheSecondOfTwoOpensReplacesTheFirst) {
  window_.dialogAnswers = {Log("first.log", kContact1 + "\n"), Log("second.log", kContact2 + "\n")};
  Open();
  Open();
  EXPECT_EQ(LinesOf(commands_.SourceLines()), (std::vector<std::string>{kContact2}));
  EXPECT_TRUE(commands_.FireCommandVisible());
  Fire();
  EXPECT_EQ(ReadFile(logs_ / "U.adi"), kHeaderOnly + kRecord2);
}

// Log A is loaded from folder A; an Open in folder B then loads nothing. "Огонь" must still
// write A's document beside A and leave B's own "U.adi" alone.
TEST_F(WindowCommandsTest, AnOpenThatLoadsNothingElsewhereKeepsUAdiBesideTheLoadedLog) {
  const fs::path other = fs::path(temporary_.path()) / "other";
  struct Case {
    std::string name;
    std::optional<std::string> answer;  // what the dialog confirms in B
    bool claimed;                       // reported as a file, but gone when loaded
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"cancelled", std::nullopt, false, {}},
      {"missing name", (other / "missing.log").string(), false, {}},
      {"folder", (other / "sub").string(), false, {}},
      {"vanished file",
       (other / "vanished.log").string(),
       true,
       {"Cannot open file " + (other / "vanished.log").string() + "."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(other);
    fs::create_directories(other / "sub");
    WriteFile(other / "U.adi", "B's own document\r\n");
    fs::remove(logs_ / "U.adi");
    fs::current_path(start_);
    FakeWindow window;
    WindowCommands commands(window, std::chrono::milliseconds(0));
    if (c.claimed) window.claimedFiles = {*c.answer};
    window.dialogAnswers = {Log("a.log", kContact1 + "\n"), c.answer};

    RunHandler(window, [&] { commands.Open1Click(); });
    RunHandler(window, [&] { commands.Open1Click(); });
    EXPECT_EQ(window.errors, c.errors);
    EXPECT_EQ(fs::current_path(), logs_);
    EXPECT_EQ(LinesOf(commands.SourceLines()), (std::vector<std::string>{kContact1}));

    RunHandler(window, [&] { commands.N3Click(); });
    EXPECT_EQ(ReadFile(logs_ / "U.adi"), kHeaderOnly + kRecord1);
    EXPECT_EQ(ReadFile(other / "U.adi"), "B's own document\r\n");
    EXPECT_FALSE(fs::exists(other / "sub" / "U.adi"));
    EXPECT_EQ(window.messages, (std::vector<std::string>{std::string(CompletionMessage)}));
    EXPECT_TRUE(window.closed);
  }
}

// A good Open in another folder moves both the log and the place of "U.adi".
TEST_F(WindowCommandsTest, AGoodOpenInAnotherFolderMovesUAdiThere) {
  const fs::path other = fs::path(temporary_.path()) / "other";
  fs::create_directories(other);
  WriteFile(other / "b.log", kContact2 + "\n");
  window_.dialogAnswers = {Log("a.log", kContact1 + "\n"), (other / "b.log").string()};
  Open();
  Open();
  EXPECT_EQ(fs::current_path(), other);
  Fire();
  EXPECT_EQ(ReadFile(other / "U.adi"), kHeaderOnly + kRecord2);
  EXPECT_FALSE(fs::exists(logs_ / "U.adi"));
}

// Should the loaded file's folder refuse to be entered, the log is not taken: "Огонь"
// would otherwise write it into the folder of the log before.
TEST_F(WindowCommandsTest, AFolderThatCannotBeEnteredFailsTheOpenAndKeepsTheEarlierLog) {
  const std::string first = Log("a.log", kContact1 + "\n");
  const std::string second = Log("b.log", kContact2 + "\n");
  window_.dialogAnswers = {first, second};
  Open();
  window_.refuseFolders = true;
  window_.calls.clear();
  Open();
  EXPECT_EQ(window_.calls,
            (std::vector<std::string>{"dialog", "exists " + second, "folder " + second, "error"}));
  EXPECT_EQ(window_.errors, (std::vector<std::string>{"Cannot open file " + second + "."}));
  EXPECT_EQ(LinesOf(commands_.SourceLines()), (std::vector<std::string>{kContact1}));
  EXPECT_EQ(fs::current_path(), logs_);
  EXPECT_TRUE(commands_.FireCommandVisible());
}

TEST_F(WindowCommandsTest, FireWritesUAdiInTheLogsFolderThenReportsAndCloses) {
  const std::string path =
      Log("contest.log", "START-OF-LOG: 3.0\n" + kContact2 + "\nEND-OF-LOG:\n");
  WriteFile(logs_ / "U.adi", "an earlier document\r\n");
  window_.dialogAnswers = {path};
  Open();
  window_.calls.clear();
  Fire();

  EXPECT_EQ(ReadFile(logs_ / "U.adi"), kHeaderOnly + kRecord2);
  EXPECT_FALSE(fs::exists(start_ / "U.adi"));
  EXPECT_EQ(window_.calls,
            (std::vector<std::string>{"caption 0", "caption 1", "caption 2", "message", "close"}));
  EXPECT_EQ(window_.messages, (std::vector<std::string>{"Готово! имя Файла - U.adi"}));
  EXPECT_TRUE(window_.errors.empty());
  EXPECT_EQ(commands_.SourceLines(), nullptr);
  EXPECT_EQ(commands_.AdifLines(), nullptr);
}

TEST_F(WindowCommandsTest, AnEmptyLogLeavesTheCaptionAndWritesTheHeaderOnly) {
  window_.dialogAnswers = {Log("empty.log", "")};
  Open();
  EXPECT_TRUE(commands_.FireCommandVisible());
  EXPECT_EQ(LinesOf(commands_.SourceLines()), std::vector<std::string>{});
  Fire();
  EXPECT_TRUE(window_.captions.empty());
  EXPECT_EQ(ReadFile(logs_ / "U.adi"), kHeaderOnly);
  EXPECT_EQ(window_.messages, (std::vector<std::string>{std::string(CompletionMessage)}));
  EXPECT_TRUE(window_.closed);
}

TEST_F(WindowCommandsTest, AFailedSaveKeepsTheLogAndTheCaptionAndCanRunAgain) {
  window_.dialogAnswers = {Log("a.log", "x\n" + kContact1 + "\ny\nz\n")};
  Open();
  fs::create_directory(logs_ / "U.adi");  // a folder where the document should go
  Fire();

  EXPECT_EQ(window_.errors, (std::vector<std::string>{"Cannot create file U.adi."}));
  EXPECT_EQ(window_.captions.back(), "3");
  EXPECT_TRUE(window_.messages.empty());
  EXPECT_FALSE(window_.closed);
  EXPECT_EQ(LinesOf(commands_.SourceLines()), (std::vector<std::string>{"x", kContact1, "y", "z"}));
  ASSERT_NE(commands_.AdifLines(), nullptr);
  EXPECT_EQ(commands_.AdifLines()->LineCount(), 2 + 7);
  EXPECT_TRUE(commands_.FireCommandVisible());

  fs::remove(logs_ / "U.adi");
  window_.captions.clear();
  Fire();
  EXPECT_EQ(window_.captions, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(ReadFile(logs_ / "U.adi"), kHeaderOnly + kRecord1);
  EXPECT_EQ(window_.messages, (std::vector<std::string>{std::string(CompletionMessage)}));
  EXPECT_TRUE(window_.closed);
}

TEST_F(WindowCommandsTest, AFailureDuringTheRunLeavesTheCaptionAtTheIndexReached) {
  window_.dialogAnswers = {Log("a.log", "0\n1\n2\n3\n4\n5\n")};
  Open();
  window_.failCaptionOnce = 3;
  Fire();
  EXPECT_EQ(window_.errors, (std::vector<std::string>{"caption refused."}));
  EXPECT_EQ(window_.captions, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_FALSE(fs::exists(logs_ / "U.adi"));
  EXPECT_EQ(commands_.SourceLines()->LineCount(), 6);
  EXPECT_EQ(commands_.AdifLines(), nullptr);
  EXPECT_FALSE(window_.closed);
}

TEST_F(WindowCommandsTest, APacedCaptionStillEndsAtTheLastIndex) {
  WindowCommands paced(window_);  // the default interval
  std::string log;
  for (int i = 0; i < 200000; ++i) log += kContact1 + "\n";
  window_.dialogAnswers = {Log("big.log", log)};
  RunHandler(window_, [&] { paced.Open1Click(); });
  RunHandler(window_, [&] { paced.N3Click(); });
  ASSERT_FALSE(window_.captions.empty());
  EXPECT_EQ(window_.captions.front(), "0");
  EXPECT_EQ(window_.captions.back(), "199999");
  for (std::size_t i = 1; i < window_.captions.size(); ++i) {
    EXPECT_LT(std::stoll(window_.captions[i - 1]), std::stoll(window_.captions[i]));
  }
  EXPECT_TRUE(window_.closed);
}

TEST_F(WindowCommandsTest, FireWithNoLogDoesNothing) {
  Fire();
  EXPECT_TRUE(window_.calls.empty());
  EXPECT_FALSE(fs::exists(start_ / "U.adi"));
}

TEST_F(WindowCommandsTest, ExitClosesTheWindow) {
  RunHandler(window_, [this] { commands_.Exit1Click(); });
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"close"}));
}

// A clock the test moves by hand, read at every report unless a test says otherwise.
class ProgressCaptionTest : public ::testing::Test {
 protected:
  std::vector<std::string> Captions() const { return window_.captions; }
  void Advance(int ms) { now_ += std::chrono::milliseconds(ms); }
  ProgressCaption::Clock::time_point Now() {
    ++clockReads_;
    return now_;
  }

  FakeWindow window_;
  ProgressCaption::Clock::time_point now_{};
  int clockReads_ = 0;
  ProgressCaption progress_{window_, std::chrono::milliseconds(20), [this] { return Now(); }, 1};
};

TEST_F(ProgressCaptionTest, PushesTheFirstIndexAtOnceThenAtMostOncePerInterval) {
  progress_.Report(0);
  Advance(5);
  progress_.Report(1);
  Advance(14);
  progress_.Report(2);
  Advance(1);
  progress_.Report(3);  // 20 ms after the last push
  progress_.Report(4);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "3"}));
  progress_.Finish();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "3", "4"}));
}

TEST_F(ProgressCaptionTest, FinishAddsNothingWhenTheLastIndexShowsOrNoneCame) {
  progress_.Finish();
  EXPECT_TRUE(Captions().empty());
  progress_.Report(0);
  progress_.Finish();
  progress_.Finish();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0"}));
}

TEST_F(ProgressCaptionTest, ReadsTheClockOnlyOnceEveryFewReports) {
  ProgressCaption sparse(
      window_, std::chrono::milliseconds(20), [this] { return Now(); }, 4);
  sparse.Report(0);  // the first index shows at once
  for (int index = 1; index <= 8; ++index) {
    Advance(50);
    sparse.Report(index);
  }
  EXPECT_EQ(clockReads_, 3);  // at 0, 4 and 8
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "4", "8"}));
  sparse.Report(9);
  sparse.Finish();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "4", "8", "9"}));
}

TEST_F(ProgressCaptionTest, AZeroIntervalShowsEveryIndex) {
  ProgressCaption every(window_, std::chrono::milliseconds(0), [this] { return Now(); });
  for (int index = 0; index < 5; ++index) every.Report(index);
  every.Finish();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(ProgressCaptionTest, CaptionsAreBareDecimalIndexes) {
  progress_.Report(7);
  Advance(20);
  progress_.Report(1234567890123);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"7", "1234567890123"}));
}

TEST(ErrorBoxText, AddsAFullStopAfterBytesAboveTheFullStop) {
  struct Case {
    std::string message;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"Stream write error", "Stream write error."},
      {"Cannot open file /logs/a.log", "Cannot open file /logs/a.log."},
      {"Cannot open file /logs/2024", "Cannot open file /logs/2024."},
      {"Cannot open file /logs/", "Cannot open file /logs/."},           // '/' is 0x2F
      {"Why?", "Why?."},                                                 // '?' is 0x3F
      {"ends with a dot.", "ends with a dot."},                          // 0x2E itself
      {"List index out of bounds (3)", "List index out of bounds (3)"},  // ')'
      {"Wow!", "Wow!"},
      {"quoted \"", "quoted \""},
      {"trailing space ", "trailing space "},
      {"dash -", "dash -"},    // 0x2D
      {"comma ,", "comma ,"},  // 0x2C
      {"Файл", "Файл."},       // a UTF-8 letter ends in a byte above 0x7F
      {std::string("high \xFF"), std::string("high \xFF.")},
      {std::string("nul \0", 5), std::string("nul \0", 5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorBoxText(c.message), c.shown) << "message: " << c.message;
  }
}

TEST(RunHandler, ShowsWhatEscapesInTheErrorBox) {
  struct Case {
    std::string name;
    std::function<void()> handler;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"nothing thrown", [] {}, {}},
      {"an Error", [] { throw CannotCreateFile("U.adi"); }, {"Cannot create file U.adi."}},
      {"out of memory", [] { throw std::bad_alloc(); }, {"Out of memory."}},
      {"another exception", [] { throw std::runtime_error("odd (1)"); }, {"odd (1)"}},
  };
  for (const Case& c : cases) {
    FakeWindow window;
    RunHandler(window, c.handler);
    EXPECT_EQ(window.errors, c.errors) << c.name;
  }
}

TEST(ApplicationTitle, TakesTheNameCutAtTheFirstDotWithTheRestLowered) {
  struct Case {
    std::string programFile;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"CONVERT.EXE", "Convert"},
      {"/usr/bin/tarvimek", "tarvimek"},
      {"/opt/My Tools/TARVIMEK", "Tarvimek"},
      {"./build/ui/tar.vi.mek", "tar"},
      {"/x/.hidden", ""},
      {"/dir.d/NoDot", "Nodot"},
      {"dir/", ""},
      {"aBC123_XyZ", "abc123_xyz"},
      {"/p/ПРОГРАММА.exe", "ПРОГРАММА"},  // non-ASCII bytes stay as they are
      {"/p/ÉCOLE", "École"},              // É is not ASCII: kept; the rest lowered
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplicationTitle(c.programFile), c.title) << c.programFile;
  }
}

}  // namespace
}  // namespace tarvimek
