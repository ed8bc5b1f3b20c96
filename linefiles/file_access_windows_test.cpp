// Tests of loading and saving on Windows: the sharing rules, refused targets, names beyond
// the ANSI code page and the untouched bytes of standard input and output.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "linefiles/error.h"
#include "linefiles/file_access.h"
#include "linefiles/file_names_windows.h"
#include "linefiles/line_files.h"
#include "linefiles/line_list.h"
#include "linefiles/test_support.h"
#include "linefiles/windows_test_support.h"

namespace tarvimek {
namespace {

using test_support::MessageOf;
using windows_test_support::ReadBytes;
using windows_test_support::TemporaryFolder;
using windows_test_support::WriteBytes;

// The first call measures and the second fills. The explicit size keeps a terminating zero out of
// the result. With no flags set, malformed bytes do not make it fail, unlike the strict conversion
// in SystemNameOf.
std::wstring FromUtf8(std::string_view text) {
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
  return wide;
}

std::vector<std::string> LinesOf(const LineList& list) {
  std::vector<std::string> lines;
  for (LineList::Index i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.LineAt(i));
  return lines;
}

LineList ListOf(std::initializer_list<std::string_view> lines) {
  LineList list;
  for (std::string_view line : lines) list.AppendLine(line);
  return list;
}

// A handle that another program would hold on a file, closed at the end of the scope.
class HeldOpen {
 public:
  // The file must already exist, since OPEN_EXISTING creates nothing. When the open fails the
  // constructor throws, so the destructor does not run on an invalid handle.
  HeldOpen(const std::string& name, DWORD access, DWORD share)
      : handle_(::CreateFileA(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + name);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  ~HeldOpen() { ::CloseHandle(handle_); }

 private:
  HANDLE handle_;
};

// Makes `folder` the current folder for the scope.
class CurrentFolder {
 public:
  // The current folder belongs to the whole process, so the old one is stored before the change.
  // Declare this object after the TemporaryFolder it enters: destruction runs in reverse, so the
  // process leaves the folder first.
  explicit CurrentFolder(const std::string& folder) {
    ::GetCurrentDirectoryA(sizeof previous_, previous_);
    if (!::SetCurrentDirectoryA(folder.c_str())) throw std::runtime_error("cannot enter folder");
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder() { ::SetCurrentDirectoryA(previous_); }

 private:
  char previous_[MAX_PATH + 1] = {};
};

// Reads names as UTF-8 for the scope.
class Utf8Names {
 public:
  // The encoding is one setting for the whole process. The destructor sets AnsiCodePage rather
  // than the value found on entry, so an inner object of this type would end the effect of an
  // outer one.
  Utf8Names() { SetFileNameEncoding(FileNameEncoding::Utf8); }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;
  ~Utf8Names() { SetFileNameEncoding(FileNameEncoding::AnsiCodePage); }
};

struct Holder {
  const char* what;
  DWORD access;
  DWORD share;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Loading lets others read the log while it is read, and no one write it.
TEST(WindowsLoadSharing, RefusedWhileAnotherHandleMayWriteOrForbidsReading) {
  // Windows checks sharing both ways. OpenLog asks for GENERIC_READ and grants FILE_SHARE_READ, so
  // the first two rows clash because the holder has write access, which the loader does not grant.
  // The last two clash because the holder's share mode lacks FILE_SHARE_READ.
  const Holder refusing[] = {
      {"writer that shares everything", GENERIC_WRITE, kShareAll},
      {"reader and writer", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ},
      {"reader that forbids reading", GENERIC_READ, 0},
      {"reader that forbids writing only", GENERIC_READ, FILE_SHARE_WRITE},
  };
  TemporaryFolder folder;
  const std::string log = folder / "held.log";
  WriteBytes(log, "QSO: new\r\n");
  for (const Holder& holder : refusing) {
    SCOPED_TRACE(holder.what);
    HeldOpen held(log, holder.access, holder.share);
    // Starts with lines that differ from the file's, so the check after the refused load shows
    // that the list was neither cleared nor partly filled.
    LineList list = ListOf({"earlier", "log"});
    EXPECT_EQ(MessageOf([&] { LoadLines(list, log); }), "Cannot open file " + log);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"earlier", "log"}));
  }
}

TEST(WindowsLoadSharing, AllowedBesideOtherReaders) {
  // The two readers grant the read access the loader wants, and the loader's FILE_SHARE_READ
  // grants theirs. A handle opened with access 0 neither reads nor writes, so the share modes have
  // nothing to refuse.
  const Holder allowing[] = {
      {"reader that shares reading", GENERIC_READ, FILE_SHARE_READ},
      {"reader that shares everything", GENERIC_READ, kShareAll},
      {"handle without data access", 0, kShareAll},
  };
  TemporaryFolder folder;
  const std::string log = folder / "read.log";
  WriteBytes(log, "A\r\nB");
  for (const Holder& holder : allowing) {
    SCOPED_TRACE(holder.what);
    HeldOpen held(log, holder.access, holder.share);
    LineList list;
    LoadLines(list, log);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"A", "B"}));
  }
}

// Saving needs the output to itself: any other handle on it refuses the save, whatever
// sharing it grants, and the earlier document survives with no temporary file left.
TEST(WindowsSaveSharing, RefusedWhileAnotherHandleHoldsTheOutput) {
  // ReplaceFile first opens the existing target for reading and writing with share mode 0. That
  // clashes with any handle that has read or write access, so even the first row, which grants
  // everything, is refused.
  const Holder holders[] = {
      {"reader that shares everything", GENERIC_READ, kShareAll},
      {"reader that shares reading", GENERIC_READ, FILE_SHARE_READ},
      {"writer", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"exclusive reader and writer", GENERIC_READ | GENERIC_WRITE, 0},
  };
  TemporaryFolder folder;
  // Makes the bare name U.adi reach the test folder. FolderPrefix is empty for such a name, so a
  // leftover temporary file would also appear here, where the listing can find it.
  CurrentFolder inside(folder.path());
  WriteBytes(folder / "U.adi", "earlier document\r\n");
  const LineList document = ListOf({"<EOH>", "new"});
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.what);
    {
      // The inner scope ends the hold before the file is read back; the exclusive row would
      // otherwise refuse that read too.
      HeldOpen held(folder / "U.adi", holder.access, holder.share);
      EXPECT_EQ(MessageOf([&] { SaveLines(document, "U.adi"); }), "Cannot create file U.adi");
    }
    EXPECT_EQ(ReadBytes(folder / "U.adi"), "earlier document\r\n");
    EXPECT_EQ(folder.WideListing(), std::vector<std::wstring>{L"U.adi"});
  }
  // Once the other program has let go, the same save replaces the whole document.
  SaveLines(document, "U.adi");
  EXPECT_EQ(ReadBytes(folder / "U.adi"), "<EOH>\r\nnew\r\n");
  EXPECT_EQ(folder.WideListing(), std::vector<std::wstring>{L"U.adi"});
}

TEST(WindowsSave, RefusesTargetsThatCannotBeReplacedAndLeavesThemAlone) {
  TemporaryFolder folder;
  WriteBytes(folder / "readonly.adi", "kept\r\n");
  ASSERT_TRUE(::SetFileAttributesA((folder / "readonly.adi").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::CreateDirectoryA((folder / "folder.adi").c_str(), nullptr));
  const LineList document = ListOf({"new"});

  // These fail at ReplaceFile's first open or the checks after it, before a temporary file exists.
  // The missing folder gives a path error, not ERROR_FILE_NOT_FOUND, the one error that lets a
  // save go on. NUL opens but is not a disk file, and byte 0x01 is not allowed in a file name.
  const std::string targets[] = {folder / "readonly.adi", folder / "folder.adi",
                                 folder / "missing\\U.adi", "NUL", folder / "bad\x01name"};
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    EXPECT_EQ(MessageOf([&] { SaveLines(document, target); }), "Cannot create file " + target);
  }
  EXPECT_EQ(ReadBytes(folder / "readonly.adi"), "kept\r\n");
  EXPECT_EQ(folder.WideListing(), (std::vector<std::wstring>{L"folder.adi", L"readonly.adi"}));
}

TEST(WindowsLoad, RefusesWhatIsNoFile) {
  TemporaryFolder folder;
  ASSERT_TRUE(::CreateDirectoryA((folder / "folder.log").c_str(), nullptr));
  // The missing file, the folder and the name with `|` fail to open, while NUL opens and is turned
  // away by OpenLog because its type is not FILE_TYPE_DISK.
  const std::string names[] = {folder / "missing.log", folder / "folder.log", "NUL", "CON",
                               folder / "bad|name"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    LineList list = ListOf({"kept"});
    EXPECT_EQ(MessageOf([&] { LoadLines(list, name); }), "Cannot open file " + name);
    EXPECT_EQ(LinesOf(list), std::vector<std::string>{"kept"});
  }
}

TEST(WindowsSave, WritesTheExactBytesBesideARelativeOrFullName) {
  TemporaryFolder folder;
  // Holds what a text mode or conversion could alter: 0x1A, 0xFF and a line feed inside a line.
  // Each line gains one CR LF, so the empty one becomes a bare CR LF and the inner line feed stays
  // single.
  const LineList document = ListOf({"A", "", "tab\there\x1A\xFF", "lone\nLF"});
  const std::string expected = "A\r\n\r\ntab\there\x1A\xFF\r\nlone\nLF\r\n";
  SaveLines(document, folder / "full.adi");
  {
    CurrentFolder inside(folder.path());
    SaveLines(document, "U.adi");
    SaveLines(LineList(), "empty.adi");
  }
  EXPECT_EQ(ReadBytes(folder / "full.adi"), expected);
  EXPECT_EQ(ReadBytes(folder / "U.adi"), expected);
  EXPECT_EQ(ReadBytes(folder / "empty.adi"), "");
  EXPECT_EQ(folder.WideListing(), (std::vector<std::wstring>{L"U.adi", L"empty.adi", L"full.adi"}));
}

// A character that the ANSI code page of this system cannot carry, as UTF-8.
std::string CharacterOutsideAnsiCodePage() {
  // The characters come from four scripts, so that a code page holding some of them can still lack
  // another. On code page 1252 the first is already missing.
  const char* const candidates[] = {"\xE4\xB8\xAD" /* U+4E2D */, "\xD0\x96" /* U+0416 */,
                                    "\xE0\xB8\x81" /* U+0E01 */, "\xCE\xA9" /* U+03A9 */};
  for (const char* candidate : candidates) {
    const std::wstring wide = FromUtf8(candidate);
    // Turns TRUE when the code page lacks the character. A UTF-8 code page makes the call fail and
    // leaves it FALSE, so the function then returns an empty string, which the tests assert
    // against.
    BOOL usedDefault = FALSE;
    char buffer[16];
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                          buffer, sizeof buffer, nullptr, &usedDefault);
    if (usedDefault) return candidate;
  }
  return {};
}

// The window hands on names from its UTF-16 dialog as UTF-8; those the ANSI code page
// cannot carry must still open, save and appear in the messages as given.
TEST(WindowsUtf8Names, NamesBeyondTheAnsiCodePageLoadAndSave) {
  ASSERT_NE(::GetACP(), static_cast<UINT>(CP_UTF8)) << "every name fits a UTF-8 code page";
  const std::string outside = CharacterOutsideAnsiCodePage();
  ASSERT_FALSE(outside.empty());
  TemporaryFolder folder;
  const std::string logName = "log " + outside + ".log";
  const std::string outputName = "out " + outside + ".adi";
  // Creates the file through its UTF-16 name, so the setup does not depend on the encoding setting
  // under test. The lone LF and the CR LF each end a line, giving A and B.
  WriteBytes(folder.Wide() + L"\\" + FromUtf8(logName), "A\nB\r\n");

  Utf8Names utf8;
  LineList list;
  LoadLines(list, folder / logName);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"A", "B"}));
  SaveLines(list, folder / outputName);
  EXPECT_EQ(ReadBytes(folder.Wide() + L"\\" + FromUtf8(outputName)), "A\r\nB\r\n");
  // Saved again over the first, through the temporary file beside it.
  SaveLines(ListOf({"C"}), folder / outputName);
  EXPECT_EQ(ReadBytes(folder.Wide() + L"\\" + FromUtf8(outputName)), "C\r\n");
  EXPECT_EQ(folder.WideListing(),
            (std::vector<std::wstring>{FromUtf8(logName), FromUtf8(outputName)}));

  const std::string missing = folder / ("missing " + outside + ".log");
  EXPECT_EQ(MessageOf([&] { LoadLines(list, missing); }), "Cannot open file " + missing);
  // Bytes that are no UTF-8 name no file.
  const std::string invalid = folder / "bad \xC0\xAF.log";
  // 0xC0 0xAF is an overlong form, which strict UTF-8 decoding rejects. MB_ERR_INVALID_CHARS makes
  // ToWide fail, so SystemNameOf returns nothing and both calls throw before a file is opened.
  EXPECT_EQ(MessageOf([&] { LoadLines(list, invalid); }), "Cannot open file " + invalid);
  EXPECT_EQ(MessageOf([&] { SaveLines(list, invalid); }), "Cannot create file " + invalid);
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"A", "B"}));
}

TEST(WindowsUtf8Names, SharingRulesHoldForWideNamesToo) {
  const std::string outside = CharacterOutsideAnsiCodePage();
  ASSERT_FALSE(outside.empty());
  TemporaryFolder folder;
  const std::wstring wideOutput = folder.Wide() + L"\\" + FromUtf8("U " + outside + ".adi");
  WriteBytes(wideOutput, "earlier\r\n");
  const HANDLE held = ::CreateFileW(wideOutput.c_str(), GENERIC_READ, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Utf8Names utf8;
  const std::string output = folder / ("U " + outside + ".adi");
  // The name has no ANSI form, so CreateFileFor takes its CreateFileW branch. The holder grants
  // everything, so the refusal shows that this branch passes on share mode 0 as well.
  EXPECT_EQ(MessageOf([&] { SaveLines(ListOf({"new"}), output); }), "Cannot create file " + output);
  ::CloseHandle(held);
  EXPECT_EQ(ReadBytes(wideOutput), "earlier\r\n");
  EXPECT_EQ(folder.WideListing().size(), 1u);
}

// Replaces a standard handle for the scope.
class StandardHandle {
 public:
  // Reads the old handle in the initializer list, before the body replaces it. The replacement is
  // not owned: the caller closes it, after this object has gone, so the standard handle does not
  // name a closed one.
  StandardHandle(DWORD which, HANDLE replacement)
      : which_(which), previous_(::GetStdHandle(which)) {
    ::SetStdHandle(which_, replacement);
  }
  StandardHandle(const StandardHandle&) = delete;
  StandardHandle& operator=(const StandardHandle&) = delete;
  ~StandardHandle() { ::SetStdHandle(which_, previous_); }

 private:
  DWORD which_;
  HANDLE previous_;
};

// No text mode anywhere: CR LF, lone LF, 0x1A and 0x00 pass both ways unchanged.
const std::string kAwkwardBytes = std::string(
    "A\r\nB\nC\rD\x1A"
    "E\0F\r\n",
    14);

TEST(WindowsStandardStreams, InputArrivesByteForByteFromAFileAndAPipe) {
  TemporaryFolder folder;
  WriteBytes(folder / "input", kAwkwardBytes);
  const HANDLE file = ::CreateFileA((folder / "input").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    StandardHandle input(STD_INPUT_HANDLE, file);
    EXPECT_EQ(ReadStandardInput(), kAwkwardBytes);
  }
  ::CloseHandle(file);

  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 0));
  DWORD put = 0;
  ASSERT_TRUE(::WriteFile(writer, kAwkwardBytes.data(), static_cast<DWORD>(kAwkwardBytes.size()),
                          &put, nullptr));
  ::CloseHandle(writer);  // the reader then meets the end of the pipe
  {
    StandardHandle input(STD_INPUT_HANDLE, reader);
    // Once the 14 bytes are read, ReadFile fails with ERROR_BROKEN_PIPE, which ReadInto takes as
    // the end of input and not as an error.
    EXPECT_EQ(ReadStandardInput(), kAwkwardBytes);
  }
  ::CloseHandle(reader);
}

TEST(WindowsStandardStreams, OutputLeavesByteForByte) {
  TemporaryFolder folder;
  const HANDLE file = ::CreateFileA((folder / "output").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    StandardHandle output(STD_OUTPUT_HANDLE, file);
    // The view takes its length from the string, so the zero byte does not end it. The pieces are
    // written in order, 14 bytes and then 7, 21 in all.
    const std::string_view pieces[] = {kAwkwardBytes, "<EOR>\r\n"};
    WriteStandardOutput(pieces);
  }
  ::CloseHandle(file);
  EXPECT_EQ(ReadBytes(folder / "output"), kAwkwardBytes + "<EOR>\r\n");
}

}  // namespace
}  // namespace tarvimek
