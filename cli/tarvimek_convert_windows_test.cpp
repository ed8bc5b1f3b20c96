// Tests of tarvimek-convert.exe on Windows as a program: arguments, exit statuses, Windows
// paths, untouched bytes through standard input and output, and the sharing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cabrillo/cabrillo_log.h"
#include "conversion/conversion_run.h"
#include "linefiles/line_files.h"
#include "linefiles/line_list.h"
#include "linefiles/windows_test_support.h"

namespace tarvimek {
namespace {

using windows_test_support::ReadBytes;
using windows_test_support::TemporaryFolder;
using windows_test_support::WriteBytes;

using Strings = std::vector<std::string>;

// Text a program printed, with the C runtime's CR LF line ends turned back into LF.
std::string Printed(std::string text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is dropped only when an LF follows it, so a lone CR and one at the very end stay:
    // "a\r\r\nb" gives "a\r\nb". The length check comes first, so the look at the next byte stays
    // inside the text.
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  }
  return plain;
}

struct Outcome {
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

// The tarvimek-convert.exe built beside this test program.
std::string ProgramFile() {
  // Zero filled, so a failed call leaves an empty path.
  char self[MAX_PATH + 1] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH + 1);
  const std::string path = self;
  // The + 1 keeps the separator: in "C:\b\t.exe" the last one is at index 4, and the first 5
  // characters "C:\b\" remain. With no separator, npos + 1 wraps to 0 and the bare program name is
  // returned.
  return path.substr(0, path.find_last_of("\\/") + 1) + "tarvimek-convert.exe";
}

// Runs tarvimek-convert.exe with `args` in `folder`, standard input from `input` (the
// null device when empty), and returns its exit code and everything it printed.
Outcome RunConvert(const Strings& args, const std::string& folder, const std::string& input = {}) {
  // A folder apart from `folder`, so the files for the three streams never show up in the listings
  // that the tests check.
  const TemporaryFolder capture;
  // Written even when `input` is empty, because the OPEN_EXISTING open below needs the file to be
  // there.
  WriteBytes(capture / "in", input);
  // The child can use these handles only if each is marked inheritable here and CreateProcessA is
  // also told to inherit.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const auto open = [&](const std::string& name, DWORD access, DWORD creation) {
    const HANDLE handle = ::CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherit, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + name);
    return handle;
  };
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = open(capture / "in", GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = open(capture / "out", GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = open(capture / "err", GENERIC_WRITE, CREATE_ALWAYS);

  // Quotes let paths with spaces arrive as one argument, but nothing is escaped. Callers must not
  // pass an argument that contains a double quote or ends in a backslash, since a backslash before
  // the closing quote would make that quote part of the text.
  std::string commandLine = "\"" + ProgramFile() + "\"";
  for (const std::string& arg : args) commandLine += " \"" + arg + "\"";
  PROCESS_INFORMATION process{};
  const BOOL started =
      ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                       nullptr, folder.c_str(), &startup, &process);
  // The child holds its own inherited copies, so the parent's can go now. This comes before the
  // check of `started` so that a failed start closes them too.
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    ::CloseHandle(handle);
  }
  if (!started) throw std::runtime_error("cannot start " + commandLine);
  Outcome outcome;
  // A hung program is ended after 60 seconds and reported as 99, which no test expects, so it
  // shows up as a wrong exit code. TerminateProcess only begins the ending, hence the second wait
  // before the captured files are read.
  if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    outcome.exitCode = 99;
  } else {
    ::GetExitCodeProcess(process.hProcess, &outcome.exitCode);
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  outcome.out = ReadBytes(capture / "out");
  outcome.err = ReadBytes(capture / "err");
  return outcome;
}

// The document the conversion gives for `log`, as the library makes it.
std::string DocumentFor(std::string_view log) {
  // The expected bytes come from the library, called in the test's own process. The tests
  // therefore check what the program does around the conversion, and a change to the conversion
  // rules moves both sides together.
  LineList source;
  SplitLines(log, source);
  std::string text;
  for (std::string_view piece : RunConversion(source, {}).TextPieces()) text += piece;
  return text;
}

// The second QSO line ends in a bare LF and the others in CR LF, so both kinds of line end reach
// the program.
const std::string kLog =
    "START-OF-LOG: 3.0\r\n"
    "QSO: 14000 CW 2023-06-17 1201 UA3AAA        599 MO01   UA9BBB        599 SV02\r\n"
    "QSO:  7000 PH 2023-06-17 1202 UA3AAA        59  MO01   R7CC          59  KK44\n"
    "END-OF-LOG:\r\n";

TEST(ConvertOnWindows, WritesUAdiBesideALogNamedWithBackslashes) {
  TemporaryFolder folder;
  ASSERT_TRUE(::CreateDirectoryA((folder / "logs").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA((folder / "start").c_str(), nullptr));
  WriteBytes(folder / "logs\\contest.log", kLog);

  // The current folder differs from the log's folder, which tells "beside the log" apart from
  // "where the program was started".
  const Outcome full = RunConvert({folder / "logs\\contest.log"}, folder / "start");
  EXPECT_EQ(full.exitCode, 0u) << full.err;
  EXPECT_EQ(full.out + full.err, "");
  EXPECT_EQ(ReadBytes(folder / "logs\\U.adi"), DocumentFor(kLog));
  EXPECT_EQ(ReadBytes(folder / "start\\U.adi"), "(missing)");

  // A relative name with a forward slash, from the parent folder.
  ::DeleteFileA((folder / "logs\\U.adi").c_str());
  // The first run's U.adi has just been deleted, so a match below can only come from this run.
  const Outcome relative = RunConvert({"logs/contest.log"}, folder.path());
  EXPECT_EQ(relative.exitCode, 0u) << relative.err;
  EXPECT_EQ(ReadBytes(folder / "logs\\U.adi"), DocumentFor(kLog));
  EXPECT_EQ(folder.Listing(), (Strings{"logs", "start"}));
}

TEST(ConvertOnWindows, StandardStreamsCarryTheBytesUnchanged) {
  TemporaryFolder folder;
  // A 0x1A byte would end a text-mode read; CR LF would grow to CR CR LF in a text-mode write.
  const std::string log = kLog + "QSO: \x1A tail\r\n";
  WriteBytes(folder / "contest.log", log);

  const Outcome toStdout = RunConvert({"-o", "-", "contest.log"}, folder.path());
  EXPECT_EQ(toStdout.exitCode, 0u) << toStdout.err;
  // Compared raw, without Printed, which would hide a CR that the program's output had gained.
  EXPECT_EQ(toStdout.out, DocumentFor(log));

  const Outcome fromStdin = RunConvert({"-o", "-", "-"}, folder.path(), log);
  EXPECT_EQ(fromStdin.exitCode, 0u) << fromStdin.err;
  EXPECT_EQ(fromStdin.out, DocumentFor(log));

  // With no -o and no log path to sit beside, the document is expected as U.adi in the current
  // folder.
  const Outcome stdinToFile = RunConvert({"-"}, folder.path(), log);
  EXPECT_EQ(stdinToFile.exitCode, 0u) << stdinToFile.err;
  EXPECT_EQ(ReadBytes(folder / "U.adi"), DocumentFor(log));
}

// Loading while another program may write the log, or saving while another program holds
// the document, fails with the message, exit status 1 and the earlier document intact.
TEST(ConvertOnWindows, SharingRulesRefuseWithTheMessage) {
  TemporaryFolder folder;
  WriteBytes(folder / "contest.log", kLog);
  WriteBytes(folder / "U.adi", "earlier\r\n");
  {
    // This handle shares both reading and writing, so a refusal can only come from the sharing
    // that the program itself asks for.
    const HANDLE writer = ::CreateFileA((folder / "contest.log").c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const Outcome held = RunConvert({folder / "contest.log"}, folder.path());
    ::CloseHandle(writer);
    EXPECT_EQ(held.exitCode, 1u);
    // `/` binds tighter than `+`, so the newline joins the path as the tail of the file name and
    // ends the message.
    EXPECT_EQ(Printed(held.err), "tarvimek-convert: Cannot open file " + folder / "contest.log\n");
  }
  {
    // Shares everything, deletion included, so the mere presence of a reader must be enough for
    // the program to refuse.
    const HANDLE reader = ::CreateFileA((folder / "U.adi").c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const Outcome held = RunConvert({"-o", "U.adi", "contest.log"}, folder.path());
    ::CloseHandle(reader);
    EXPECT_EQ(held.exitCode, 1u);
    EXPECT_EQ(Printed(held.err), "tarvimek-convert: Cannot create file U.adi\n");
  }
  EXPECT_EQ(ReadBytes(folder / "U.adi"), "earlier\r\n");
  // Also shows that the refused save left no extra file behind.
  EXPECT_EQ(folder.Listing(), (Strings{"U.adi", "contest.log"}));

  // The same command as the refused one, now with both handles closed, which ties the failure to
  // the open handle.
  const Outcome released = RunConvert({"-o", "U.adi", "contest.log"}, folder.path());
  EXPECT_EQ(released.exitCode, 0u) << released.err;
  EXPECT_EQ(ReadBytes(folder / "U.adi"), DocumentFor(kLog));
}

TEST(ConvertOnWindows, ExitStatusesForFailuresAndUsage) {
  TemporaryFolder folder;
  WriteBytes(folder / "contest.log", kLog);
  ASSERT_TRUE(::CreateDirectoryA((folder / "folder.adi").c_str(), nullptr));
  // Status 1 goes with files that cannot be opened or created, status 2 with wrong usage.
  // `errStart` is only the beginning of the expected error text, so more may follow it.
  struct Case {
    Strings args;
    DWORD exitCode;
    std::string errStart;
  };
  const Case cases[] = {
      {{"missing.log"}, 1, "tarvimek-convert: Cannot open file missing.log\n"},
      {{folder.path()}, 1, "tarvimek-convert: Cannot open file " + folder.path() + "\n"},
      {{"-o", "folder.adi", "contest.log"}, 1, "tarvimek-convert: Cannot create file folder.adi\n"},
      {{"-o", "no\\such\\U.adi", "contest.log"},
       1,
       "tarvimek-convert: Cannot create file no\\such\\U.adi\n"},
      {{}, 2, "tarvimek-convert: LOGFILE is missing\n"},
      {{"-x", "contest.log"}, 2, "tarvimek-convert: unknown option -x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errStart);
    const Outcome outcome = RunConvert(c.args, folder.path());
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    // substr clamps to the text's length, so output shorter than `errStart` fails the comparison
    // and does not throw.
    EXPECT_EQ(Printed(outcome.err).substr(0, c.errStart.size()), c.errStart);
    EXPECT_EQ(outcome.out, "");
  }
  // Checked after all the cases: none may leave a U.adi or create the folder "no".
  EXPECT_EQ(folder.Listing(), (Strings{"contest.log", "folder.adi"}));

  const Outcome version = RunConvert({"--version"}, folder.path());
  EXPECT_EQ(version.exitCode, 0u);
  // An exact match, so this text has to change along with the program's version.
  EXPECT_EQ(Printed(version.out), "tarvimek-convert 1.1.3.0\n");
}

// The --cabrillo document for `log`, as the reader makes it.
std::string CabrilloDocumentFor(std::string_view log) {
  // Made from one log alone, so comparing it with a run over two logs also shows that neither
  // document picks up the other's contacts.
  LineList source;
  SplitLines(log, source);
  std::string text;
  for (std::string_view piece : cabrillo::ConvertLog(source, {}).document.TextPieces()) {
    text += piece;
  }
  return text;
}

TEST(ConvertOnWindows, CabrilloDocumentsBesideTheirLogsAndNeverOverALog) {
  TemporaryFolder folder;
  ASSERT_TRUE(::CreateDirectoryA((folder / "logs").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryA((folder / "adif").c_str(), nullptr));
  const std::string rda =
      "START-OF-LOG: 3.0\r\nCONTEST: RDAC\r\nCALLSIGN: DL1ABC\r\n"
      "QSO: 14012 CW 2019-08-17 1203 DL1ABC 599 0012 RA3XYZ 599 MO45\r\n";
  // kLog does not contain K1IR anywhere, so K1IR.adi below must get its name from the log's file
  // name.
  WriteBytes(folder / "logs\\K1IR.log", kLog);
  WriteBytes(folder / "logs\\DL1ABC.cbr", rda);

  const Outcome beside =
      RunConvert({"--cabrillo", "logs\\K1IR.log", "logs/DL1ABC.cbr"}, folder.path());
  EXPECT_EQ(beside.exitCode, 0u) << beside.err;
  EXPECT_EQ(beside.out + beside.err, "");
  EXPECT_EQ(ReadBytes(folder / "logs\\K1IR.adi"), CabrilloDocumentFor(kLog));
  EXPECT_EQ(ReadBytes(folder / "logs\\DL1ABC.adi"), CabrilloDocumentFor(rda));

  // Here -o names an existing folder, and each document goes into it under its log's name; in the
  // last run below, -o names a file.
  const Outcome inFolder =
      RunConvert({"--cabrillo", "-o", "adif", "logs\\K1IR.log", "logs\\DL1ABC.cbr"}, folder.path());
  EXPECT_EQ(inFolder.exitCode, 0u) << inFolder.err;
  EXPECT_EQ(ReadBytes(folder / "adif\\DL1ABC.adi"), CabrilloDocumentFor(rda));

  // Windows names ignore letter case: this is the log itself.
  const Outcome self =
      RunConvert({"--cabrillo", "-o", "LOGS\\k1ir.LOG", "logs\\K1IR.log"}, folder.path());
  EXPECT_EQ(self.exitCode, 1u);
  // Both names are expected as typed on the command line, with their letter case kept, even though
  // they mean the same file.
  EXPECT_EQ(Printed(self.err),
            "tarvimek-convert: logs\\K1IR.log: its document LOGS\\k1ir.LOG would replace the "
            "log itself\n");
  EXPECT_EQ(ReadBytes(folder / "logs\\K1IR.log"), kLog);
}

}  // namespace
}  // namespace tarvimek
