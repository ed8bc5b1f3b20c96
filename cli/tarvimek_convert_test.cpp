// Tests of tarvimek-convert as a program: arguments, exit statuses, the files it writes and
// the faults it must report without losing an earlier document.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cabrillo/cabrillo_log.h"
#include "cli/run_convert.h"
#include "linefiles/line_files.h"
#include "linefiles/test_support.h"
#include "testing/streams.h"

namespace tarvimek {
namespace {

using test_support::FolderListing;
using test_support::ReadFileBytes;
using test_support::TemporaryFolder;
using test_support::Utf16;
using test_support::WriteFileBytes;

using Strings = std::vector<std::string>;
using std::string_literals::operator""s;

// The environment that preloads the test libraries `shims` (colon-separated) into the
// program.
Strings Preloading(const std::string& shims) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {"LD_PRELOAD=" + shims,
          // The shims come before the sanitizer's runtime; that is harmless here.
          "ASAN_OPTIONS=" + (asan ? asan + std::string(":") : std::string()) +
              "verify_asan_link_order=0"};
}

mode_t PermissionBits(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// ---- The worked examples: a log and the document it converts into ----

const char* const kContact1 =
    "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9ZZ         579   MA01";
const char* const kContact2 =
    "QSO:  7085 PH 2024-01-15 1301 QA1XYZ         59 002    QC3WW          57   0123";

const std::string kHeader = "Tarvimek   73! QX0QX\r\n<EOH>\r\n";

std::string Record1(const std::string& call = "QB9ZZ") {
  return "<QSO_DATE:8>20240115 <TIME_ON:4>1234 <FREQ:6>14.025<MODE:2>CW\r\n"
         "   <CALL:" +
         std::to_string(call.size()) + ">" + call +
         "\r\n"
         "   <RST_SENT:3>599\r\n"
         "   <RST_RCVD:3>579\r\n"
         "   <RDA:4>MA01\r\n"
         "   <STATE:2>MA <CNTY:5>MA-01\r\n"
         "<EOR>\r\n";
}

const std::string kRecord2 =
    "<QSO_DATE:8>20240115 <TIME_ON:4>1301 <FREQ:5>7.085<MODE:3>SSB\r\n"
    "   <CALL:5>QC3WW\r\n"
    "   <RST_SENT:2>59\r\n"
    "   <RST_RCVD:2>57\r\n"
    "<EOR>\r\n";

const std::string kDocument = kHeader + Record1() + kRecord2;

std::string Log(std::string_view lineBreak = "\r\n", const std::string& contact1 = kContact1) {
  std::string log;
  for (const std::string& line : {std::string("START-OF-LOG: 3.0"), std::string("CALLSIGN: QA1XYZ"),
                                  contact1, std::string(kContact2), std::string("END-OF-LOG:")}) {
    log += line;
    log += lineBreak;
  }
  return log;
}

// The first contact with an accented call, "QB9" and U+00E9, in UTF-8: the same byte columns.
const std::string kAccentedContact1 =
    "QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9\xC3\xA9         579   MA01";

// Code units of text made of ASCII and two-byte UTF-8 sequences.
std::u16string Widen(std::string_view utf8) {
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      units += static_cast<char16_t>(c);
    } else {
      units +=
          static_cast<char16_t>((c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
  }
  return units;
}

const std::string kEarlierDocument = "earlier document\r\n";

// ---- Command line ----

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitTwoWithTheProblemAndTheUsageOnStandardError) {
  ExpectUsageError(GetParam(), Log());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrors,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "LOGFILE is missing"},
        UsageCase{"OnlyOutput", {"-o", "x.adi"}, "LOGFILE is missing"},
        UsageCase{"OutputWithoutName", {"a.log", "-o"}, "-o needs an OUTPUT"},
        UsageCase{"EmptyOutput", {"-o", "", "a.log"}, "OUTPUT is empty"},
        UsageCase{"EmptyLog", {""}, "LOGFILE is empty"},
        UsageCase{"UnknownShortOption", {"-x", "a.log"}, "unknown option -x"},
        UsageCase{"UnknownLongOption", {"a.log", "--verbose"}, "unknown option --verbose"},
        UsageCase{"TwoLogs", {"a.log", "a.log"}, "only one LOGFILE can be converted at a time"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(CommandLine, HelpGoesToStandardOutput) {
  for (const Strings& args : {Strings{"--help"}, Strings{"-h"}, Strings{"a.log", "--help"}}) {
    const TemporaryFolder folder;
    const Outcome outcome = RunConvert(args, folder.path());
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out.substr(0, kUsageLine.size()), kUsageLine);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FolderListing(folder.path()), Strings{});
  }
}

TEST(CommandLine, VersionIsTheFileVersion) {
  const Outcome outcome = RunConvert({"--version"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "tarvimek-convert 1.1.3.0\n");
  EXPECT_EQ(outcome.err, "");
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "-h", Log());
  const Outcome outcome = RunConvert({"--", "-h"}, folder.path());
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kDocument);
}

// ---- Where the document goes ----

TEST(Conversion, WritesUadiBesideTheLogAndPrintsNothing) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  const Outcome outcome = RunConvert({folder / "contest.log"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kDocument);
  EXPECT_EQ(FolderListing(folder.path()), (Strings{"U.adi", "contest.log"}));
}

TEST(Conversion, ReplacesAnEarlierDocument) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  WriteFileBytes(folder / "U.adi", std::string(50000, '#'));
  EXPECT_EQ(RunConvert({folder / "contest.log"}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kDocument);
  EXPECT_EQ(FolderListing(folder.path()), (Strings{"U.adi", "contest.log"}));
}

TEST(Conversion, LogInASubfolderGivesUadiInThatSubfolder) {
  const TemporaryFolder folder;
  ::mkdir((folder / "2024").c_str(), 0755);
  ::mkdir((folder / "2024/jan").c_str(), 0755);
  WriteFileBytes(folder / "2024/jan/contest.log", Log());
  const Outcome outcome = RunConvert({"2024/jan/contest.log"}, folder.path());
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "2024/jan/U.adi"), kDocument);
  EXPECT_EQ(FolderListing(folder.path()),
            (Strings{"2024/", "2024/jan/", "2024/jan/U.adi", "2024/jan/contest.log"}));
}

TEST(Conversion, UadiThatIsALinkStaysALink) {
  const TemporaryFolder folder;
  ::mkdir((folder / "logs").c_str(), 0755);
  ::mkdir((folder / "import").c_str(), 0755);
  WriteFileBytes(folder / "logs/contest.log", Log());
  WriteFileBytes(folder / "import/book.adi", kEarlierDocument);
  ::chmod((folder / "import/book.adi").c_str(), 0640);
  ::symlink("../import/book.adi", (folder / "logs/U.adi").c_str());
  const Outcome outcome = RunConvert({"logs/contest.log"}, folder.path());
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "import/book.adi"), kDocument);
  EXPECT_EQ(PermissionBits(folder / "import/book.adi"), 0640u);
  EXPECT_EQ(FolderListing(folder.path()),
            (Strings{"import/", "import/book.adi", "logs/", "logs/U.adi -> ../import/book.adi",
                     "logs/contest.log"}));
}

TEST(Conversion, OutputThroughAChainOfLinksCreatesTheLastOnesFile) {
  const TemporaryFolder folder;
  ::mkdir((folder / "import").c_str(), 0755);
  WriteFileBytes(folder / "contest.log", Log());
  ::symlink("next.adi", (folder / "out.adi").c_str());
  ::symlink((folder / "import/new.adi").c_str(), (folder / "next.adi").c_str());
  const Outcome outcome = RunConvert({"-o", "out.adi", "contest.log"}, folder.path());
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "import/new.adi"), kDocument);
  EXPECT_EQ(FolderListing(folder.path()),
            (Strings{"contest.log", "import/", "import/new.adi",
                     "next.adi -> " + folder / "import/new.adi", "out.adi -> next.adi"}));
}

// Where the system or the file system has no unnamed files, or cannot link one into a
// folder, the save goes through a named temporary file and still leaves only the document.
class WithoutUnnamedFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(WithoutUnnamedFiles, TheDocumentIsSavedAndNothingElseStays) {
  const TemporaryFolder folder;
  ::mkdir((folder / "logs").c_str(), 0755);
  ::mkdir((folder / "import").c_str(), 0755);
  WriteFileBytes(folder / "contest.log", Log());
  WriteFileBytes(folder / "U.adi", kEarlierDocument);
  ::chmod((folder / "U.adi").c_str(), 0604);
  WriteFileBytes(folder / "logs/contest.log", Log());
  WriteFileBytes(folder / "import/book.adi", kEarlierDocument);
  ::symlink("../import/book.adi", (folder / "logs/U.adi").c_str());
  for (const char* log : {"contest.log", "logs/contest.log"}) {
    Invocation run;
    run.args = {log};
    run.workingFolder = folder.path();
    run.environment = Preloading(GetParam());
    const Outcome outcome = RunConvert(run);
    EXPECT_EQ(outcome.exitCode, 0) << log;
    EXPECT_EQ(outcome.err, "") << log;
  }
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kDocument);
  EXPECT_EQ(PermissionBits(folder / "U.adi"), 0604u);
  EXPECT_EQ(ReadFileBytes(folder / "import/book.adi"), kDocument);
  EXPECT_EQ(FolderListing(folder.path()),
            (Strings{"U.adi", "contest.log", "import/", "import/book.adi", "logs/",
                     "logs/U.adi -> ../import/book.adi", "logs/contest.log"}));
}

INSTANTIATE_TEST_SUITE_P(Systems, WithoutUnnamedFiles,
                         ::testing::Values(TARVIMEK_NO_UNNAMED_FILES_SHIM, TARVIMEK_FAIL_LINK_SHIM),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "NoUnnamedFiles" : "NoLinking");
                         });

TEST(Conversion, BareLogNameGivesUadiInTheCurrentFolder) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  EXPECT_EQ(RunConvert({"contest.log"}, folder.path()).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kDocument);
}

TEST(Conversion, OutputOptionNamesTheDocument) {
  const TemporaryFolder folder;
  ::mkdir((folder / "out").c_str(), 0755);
  WriteFileBytes(folder / "contest.log", Log());
  const Outcome outcome = RunConvert({"-o", "out/contest.adi", "contest.log"}, folder.path());
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "out/contest.adi"), kDocument);
  EXPECT_EQ(FolderListing(folder.path()), (Strings{"contest.log", "out/", "out/contest.adi"}));
}

TEST(Conversion, OutputDashWritesStandardOutputOnly) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  const Outcome outcome = RunConvert({"contest.log", "-o", "-"}, folder.path());
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.out, kDocument);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(FolderListing(folder.path()), Strings{"contest.log"});
}

TEST(Conversion, DashReadsStandardInputAndWritesUadiInTheCurrentFolder) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  Invocation run;
  run.args = {"-"};
  run.workingFolder = folder.path();
  run.stdinFile = folder / "contest.log";
  const Outcome outcome = RunConvert(run);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kDocument);
}

TEST(Conversion, PipeInPipeOut) {
  const TemporaryFolder folder;
  const std::string log = Log("\n") + std::string(300000, '\n') + kContact1 + "\n";
  Invocation run;
  run.args = {"-o", "-", "-"};
  run.workingFolder = folder.path();
  run.stdinBytes = &log;
  const Outcome outcome = RunConvert(run);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, kDocument + Record1());
  EXPECT_EQ(FolderListing(folder.path()), Strings{});
}

// ---- Logs of every shape ----

struct LogCase {
  const char* name;
  std::function<std::string()> log;
  std::string document;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class Logs : public ::testing::TestWithParam<LogCase> {};

TEST_P(Logs, ConvertIntoTheExpectedDocument) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", GetParam().log());
  const Outcome outcome = RunConvert({folder / "contest.log"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), GetParam().document);
  EXPECT_EQ(FolderListing(folder.path()), (Strings{"U.adi", "contest.log"}));
}

const std::string kAccentedDocument = kHeader + Record1("QB9\xC3\xA9") + kRecord2;

// The first contact's call as "QB9" and a lone high surrogate, one space less after it so
// that the columns stay where they were once the surrogate is three bytes of UTF-8.
std::u16string WithLoneSurrogates() {
  std::u16string call = Widen("QSO: 14025 CW 2024-01-15 1234 QA1XYZ        599 001    QB9");
  call += char16_t{0xD800};
  call += Widen("        579   MA01");
  return Widen("START-OF-LOG: 3.0\r\n") + char16_t{0xDC00} + Widen("CALLSIGN: QA1XYZ\r\n") + call +
         Widen("\r\n") + Widen(kContact2) + Widen("\r\nEND-OF-LOG:\r\n") + char16_t{0xDBFF};
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Logs,
    ::testing::Values(
        LogCase{"CrLf", [] { return Log("\r\n"); }, kDocument},
        LogCase{"Lf", [] { return Log("\n"); }, kDocument},
        LogCase{"Cr", [] { return Log("\r"); }, kDocument},
        LogCase{"Empty", [] { return ""s; }, kHeader},
        LogCase{"NoLineBreakAtAll", [] { return std::string(kContact1); }, kHeader + Record1()},
        LogCase{"OnlyCrBytes", [] { return std::string(100000, '\r'); }, kHeader},
        LogCase{"NulByteEndsTheLog", [] { return Log() + '\0' + kContact1 + "\r\n"; }, kDocument},
        LogCase{"NulByteInsideAContact",
                [] {
                  std::string log = Log();
                  log[log.find("QC3WW") + 5] = '\0';  // the rest of the log is dropped
                  return log;
                },
                kHeader + Record1() +
                    "<QSO_DATE:8>20240115 <TIME_ON:4>1301 <FREQ:5>7.085<MODE:3>SSB\r\n"
                    "   <CALL:5>QC3WW\r\n   <RST_SENT:2>59\r\n   <RST_RCVD:0>\r\n<EOR>\r\n"},
        LogCase{"NulFirst", [] { return '\0' + Log(); }, kHeader},
        LogCase{"Utf8ByteOrderMark", [] { return "\xEF\xBB\xBF" + Log(); }, kDocument},
        LogCase{"Utf8Accented", [] { return Log("\r\n", kAccentedContact1); }, kAccentedDocument},
        LogCase{"Utf16LittleEndian",
                [] { return Utf16(true, Widen(Log("\r\n", kAccentedContact1))); },
                kAccentedDocument},
        LogCase{"Utf16BigEndian", [] { return Utf16(false, Widen(Log("\n", kAccentedContact1))); },
                kAccentedDocument},
        LogCase{"Utf16OddByteCount",
                [] { return Utf16(true, Widen(Log("\r\n", kAccentedContact1))) + "Q"; },
                kAccentedDocument},
        LogCase{"Utf16OddByteInsideLastContact",
                [] {
                  const std::string units = Utf16(false, Widen(kContact1));
                  return units.substr(0, units.size() - 1);
                },
                // The last "1" lost its second byte: U+FFFD ends the district code.
                kHeader + "<QSO_DATE:8>20240115 <TIME_ON:4>1234 <FREQ:6>14.025<MODE:2>CW\r\n"
                          "   <CALL:5>QB9ZZ\r\n   <RST_SENT:3>599\r\n   <RST_RCVD:3>579\r\n"
                          "   <RDA:4>MA0\xEF\r\n   <STATE:2>MA <CNTY:5>MA-0\xEF\r\n<EOR>\r\n"},
        LogCase{"Utf16UnpairedSurrogates", [] { return Utf16(true, WithLoneSurrogates()); },
                kHeader + Record1("QB9\xEF\xBF\xBD") + kRecord2}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return info.param.name; });

TEST(Conversion, SingleLineOfAHundredMegabytes) {
  const TemporaryFolder folder;
  std::string log = kContact1;
  log.append(100'000'000, ' ');
  log += "\r\n";
  log += kContact2;
  WriteFileBytes(folder / "contest.log", log);
  log.clear();
  log.shrink_to_fit();
  const Outcome outcome = RunConvert({folder / "contest.log"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kDocument);
}

// ---- Faults: exact message, status 1, no temporary file, earlier document intact ----

struct Fault {
  Invocation run;
  std::string message;
};

struct FaultCase {
  const char* name;
  // Prepares the folder, which holds "contest.log" and an earlier "U.adi".
  std::function<Fault(const TemporaryFolder&)> prepare;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faults, ReportTheErrorAndLoseNothing) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  WriteFileBytes(folder / "U.adi", kEarlierDocument);
  const Fault fault = GetParam().prepare(folder);
  const Strings before = FolderListing(folder.path());
  const Outcome outcome = RunConvert(fault.run);
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "tarvimek-convert: " + fault.message + "\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(FolderListing(folder.path()), before);
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kEarlierDocument);
}

Fault Converting(Strings args, std::string message) {
  Fault fault;
  fault.run.args = std::move(args);
  fault.message = std::move(message);
  return fault;
}

// A log of `contacts` contact lines, for documents larger than a file-size limit.
std::string ManyContacts(int contacts) {
  std::string log;
  for (int i = 0; i < contacts; ++i) log += kContact1 + "\r\n"s;
  return log;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Faults,
    ::testing::Values(
        FaultCase{"LogMissing",
                  [](const TemporaryFolder& f) {
                    return Converting({f / "missing.log"}, "Cannot open file " + f / "missing.log");
                  }},
        FaultCase{"LogInMissingFolder",
                  [](const TemporaryFolder& f) {
                    return Converting({"-o", f / "U.adi", f / "missing/contest.log"},
                                      "Cannot open file " + f / "missing/contest.log");
                  }},
        FaultCase{"LogIsAFolder",
                  [](const TemporaryFolder& f) {
                    ::mkdir((f / "logs").c_str(), 0755);
                    return Converting({f / "logs"}, "Cannot open file " + f / "logs");
                  }},
        FaultCase{"LogIsAFifo",
                  [](const TemporaryFolder& f) {
                    ::mkfifo((f / "fifo.log").c_str(), 0644);
                    Fault fault =
                        Converting({f / "fifo.log"}, "Cannot open file " + f / "fifo.log");
                    fault.run.timeout = std::chrono::seconds(20);
                    return fault;
                  }},
        FaultCase{
            "LogIsTheNullDevice",
            [](const TemporaryFolder& f) {
              return Converting({"-o", f / "U.adi", "/dev/null"}, "Cannot open file /dev/null");
            }},
        FaultCase{"LogIsTheZeroDevice",
                  [](const TemporaryFolder& f) {
                    Fault fault =
                        Converting({"-o", f / "U.adi", "/dev/zero"}, "Cannot open file /dev/zero");
                    fault.run.timeout = std::chrono::seconds(20);
                    return fault;
                  }},
        FaultCase{"OutputFolderMissing",
                  [](const TemporaryFolder& f) {
                    return Converting({"-o", f / "missing/U.adi", f / "contest.log"},
                                      "Cannot create file " + f / "missing/U.adi");
                  }},
        FaultCase{"FolderInPlaceOfTheOutput",
                  [](const TemporaryFolder& f) {
                    ::mkdir((f / "out.adi").c_str(), 0755);
                    WriteFileBytes(f / "out.adi/kept", "kept");
                    return Converting({"-o", f / "out.adi", f / "contest.log"},
                                      "Cannot create file " + f / "out.adi");
                  }},
        FaultCase{"FolderInPlaceOfUadiBesideTheLog",
                  [](const TemporaryFolder& f) {
                    ::mkdir((f / "sub").c_str(), 0755);
                    ::mkdir((f / "sub/U.adi").c_str(), 0755);
                    WriteFileBytes(f / "sub/contest.log", Log());
                    Fault fault = Converting({"sub/contest.log"}, "Cannot create file sub/U.adi");
                    fault.run.workingFolder = f.path();
                    return fault;
                  }},
        FaultCase{"FifoInPlaceOfTheOutput",
                  [](const TemporaryFolder& f) {
                    ::mkfifo((f / "fifo.adi").c_str(), 0644);
                    Fault fault = Converting({"-o", f / "fifo.adi", f / "contest.log"},
                                             "Cannot create file " + f / "fifo.adi");
                    fault.run.timeout = std::chrono::seconds(20);
                    return fault;
                  }},
        FaultCase{"WriteFailsMidway",
                  [](const TemporaryFolder& f) {
                    WriteFileBytes(f / "big.log", ManyContacts(200));  // a 34 kB document
                    Fault fault = Converting({f / "big.log"}, "Stream write error");
                    fault.run.fileSizeLimit = 8192;
                    return fault;
                  }},
        FaultCase{"RenameFails",
                  [](const TemporaryFolder& f) {
                    Fault fault =
                        Converting({f / "contest.log"}, "Cannot create file " + f / "U.adi");
                    fault.run.environment = Preloading(TARVIMEK_FAIL_RENAME_SHIM);
                    return fault;
                  }},
        FaultCase{"RenameFailsWithoutUnnamedFiles",
                  [](const TemporaryFolder& f) {
                    Fault fault =
                        Converting({f / "contest.log"}, "Cannot create file " + f / "U.adi");
                    fault.run.environment =
                        Preloading(TARVIMEK_FAIL_RENAME_SHIM ":"s + TARVIMEK_NO_UNNAMED_FILES_SHIM);
                    return fault;
                  }},
        FaultCase{"WriteFailsMidwayWithoutUnnamedFiles",
                  [](const TemporaryFolder& f) {
                    WriteFileBytes(f / "big.log", ManyContacts(200));
                    Fault fault = Converting({f / "big.log"}, "Stream write error");
                    fault.run.fileSizeLimit = 8192;
                    fault.run.environment = Preloading(TARVIMEK_NO_UNNAMED_FILES_SHIM);
                    return fault;
                  }},
        FaultCase{"LinkToAFolderInPlaceOfTheOutput",
                  [](const TemporaryFolder& f) {
                    ::mkdir((f / "out").c_str(), 0755);
                    WriteFileBytes(f / "out/kept", "kept");
                    ::symlink("out", (f / "out.adi").c_str());
                    return Converting({"-o", f / "out.adi", f / "contest.log"},
                                      "Cannot create file " + f / "out.adi");
                  }},
        FaultCase{"LinksInALoopInPlaceOfUadi",
                  [](const TemporaryFolder& f) {
                    ::mkdir((f / "sub").c_str(), 0755);
                    WriteFileBytes(f / "sub/contest.log", Log());
                    ::symlink("loop.adi", (f / "sub/U.adi").c_str());
                    ::symlink("U.adi", (f / "sub/loop.adi").c_str());
                    Fault fault = Converting({"sub/contest.log"}, "Cannot create file sub/U.adi");
                    fault.run.workingFolder = f.path();
                    return fault;
                  }}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// Killed in the middle of writing the document, the program leaves the folders exactly as
// they were: no unfinished document under any name, the earlier one byte for byte.
TEST(Faults, KilledMidSaveLeavesNothingBehind) {
  const TemporaryFolder folder;
  if (!test_support::FolderTakesUnnamedFiles(folder.path())) {
    GTEST_SKIP() << "no unnamed files on this file system: a temporary file would stay";
  }
  ::mkdir((folder / "logs").c_str(), 0755);
  ::mkdir((folder / "import").c_str(), 0755);
  WriteFileBytes(folder / "contest.log", ManyContacts(2000));  // a 340 kB document
  WriteFileBytes(folder / "U.adi", kEarlierDocument);
  WriteFileBytes(folder / "logs/contest.log", Log());
  WriteFileBytes(folder / "import/book.adi", kEarlierDocument);
  ::symlink("../import/book.adi", (folder / "logs/U.adi").c_str());
  for (const char* log : {"contest.log", "logs/contest.log"}) {
    const Strings before = FolderListing(folder.path());
    Invocation run;
    run.args = {log};
    run.workingFolder = folder.path();
    run.environment = Preloading(TARVIMEK_KILL_MID_WRITE_SHIM);
    const Outcome outcome = RunConvert(run);
    EXPECT_EQ(outcome.signal, SIGKILL) << log;
    EXPECT_EQ(outcome.err, "") << log;
    EXPECT_EQ(FolderListing(folder.path()), before) << log;
  }
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kEarlierDocument);
  EXPECT_EQ(ReadFileBytes(folder / "import/book.adi"), kEarlierDocument);
}

TEST(Faults, FullDeviceAsStandardOutput) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  Invocation run;
  run.args = {"-o", "-", "contest.log"};
  run.workingFolder = folder.path();
  run.stdoutFile = "/dev/full";
  const Outcome outcome = RunConvert(run);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "tarvimek-convert: Stream write error\n");
  EXPECT_EQ(FolderListing(folder.path()), Strings{"contest.log"});
}

TEST(Faults, DeviceInPlaceOfTheOutputIsNotReplaced) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  // A twin of /dev/full in a private folder, so that the real one is never at stake.
  if (::mknod((folder / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "this process may not make device nodes";
  }
  const Outcome outcome = RunConvert({"-o", folder / "full", folder / "contest.log"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "tarvimek-convert: Cannot create file " + folder / "full" + "\n");
  struct stat info {};
  ASSERT_EQ(::stat((folder / "full").c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(FolderListing(folder.path()), (Strings{"contest.log", "full"}));
}

TEST(Faults, UnreadableLog) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file: permissions cannot refuse it";
  const TemporaryFolder folder;
  WriteFileBytes(folder / "contest.log", Log());
  WriteFileBytes(folder / "U.adi", kEarlierDocument);
  ::chmod((folder / "contest.log").c_str(), 0);
  const Outcome outcome = RunConvert({folder / "contest.log"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "tarvimek-convert: Cannot open file " + folder / "contest.log" + "\n");
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kEarlierDocument);
}

TEST(Faults, OutputFolderNotWritable) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes in any folder: permissions cannot refuse it";
  const TemporaryFolder folder;
  ::mkdir((folder / "out").c_str(), 0755);
  WriteFileBytes(folder / "contest.log", Log());
  WriteFileBytes(folder / "out/U.adi", kEarlierDocument);
  ::chmod((folder / "out").c_str(), 0555);
  const Outcome outcome = RunConvert({"-o", folder / "out/U.adi", folder / "contest.log"});
  ::chmod((folder / "out").c_str(), 0755);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err, "tarvimek-convert: Cannot create file " + folder / "out/U.adi" + "\n");
  EXPECT_EQ(ReadFileBytes(folder / "out/U.adi"), kEarlierDocument);
  EXPECT_EQ(FolderListing(folder / "out"), Strings{"U.adi"});
}

// ---- A log beyond the reach of 32-bit sizes ----

// Labelled "large" in CTest: it writes a log of just over 2 GiB, which both readings convert
// in pieces, with little memory.
TEST(LargeLog, MoreThanTwoGibibytesConvertsWhole) {
  const TemporaryFolder folder;
  const std::string name = folder / "contest.log";
  {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    bool written = true;
    auto put = [fd, &written](std::string_view bytes) {
      while (written && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        written = n > 0;
        if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
      }
    };
    put("START-OF-LOG: 3.0\r\n"s + kContact1 + "\r\n");
    // One MiB of filler lines, none of them a contact.
    std::string block;
    while (block.size() < (1u << 20)) block += std::string(1022, '.') + "\r\n";
    for (int i = 0; i < 2049; ++i) put(block);
    put(kContact2 + "\r\nEND-OF-LOG:\r\n"s);
    ASSERT_TRUE(written) << "the log could not be written; is the disk full?";
    ASSERT_EQ(::close(fd), 0);
  }
  struct stat info {};
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  ASSERT_GT(info.st_size, std::int64_t{1} << 31);

  Invocation run;
  run.args = {name};
  run.timeout = std::chrono::seconds(600);
  const Outcome outcome = RunConvert(run);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.err, "");
  // The second contact lies beyond 2 GiB into the file.
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kDocument);

  // The contest-aware reading, of the same log: the filler lines are no contacts.
  LineList small;
  SplitLines("START-OF-LOG: 3.0\r\n"s + kContact1 + "\r\n" + kContact2 + "\r\nEND-OF-LOG:\r\n",
             small);
  const cabrillo::LogConversion expected = cabrillo::ConvertLog(small, {});
  ASSERT_EQ(expected.records, 2);
  run.args = {"--cabrillo", name};
  const Outcome cabrillo = RunConvert(run);
  EXPECT_EQ(cabrillo.exitCode, 0);
  EXPECT_EQ(cabrillo.err, "");
  EXPECT_EQ(ReadFileBytes(folder / "contest.adi"), testing::TextOf(expected.document));
}

}  // namespace
}  // namespace tarvimek
