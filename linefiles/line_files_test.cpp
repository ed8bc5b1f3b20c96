// Tests of splitting bytes into lines and of loading and saving line lists on real files.
#include "linefiles/line_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include "linefiles/error.h"
#include "linefiles/test_support.h"

namespace tarvimek {
namespace {

using test_support::ChildRun;
using test_support::FolderListing;
using test_support::MessageOf;
using test_support::ReadFileBytes;
using test_support::TemporaryFolder;
using test_support::WriteFileBytes;

using Lines = std::vector<std::string>;

// Copies each line into a string of its own, so the result outlives the list. Loaded depends on
// that, because its list is destroyed when it returns.
Lines LinesOf(const LineList& list) {
  Lines lines;
  for (LineList::Index i = 0; i < list.LineCount(); ++i) lines.emplace_back(list.LineAt(i));
  return lines;
}

// Appends each string as one whole line without splitting it, so a line can hold a CR, LF or 0x00.
// The saving cases need such lines, which SplitLines could not produce.
LineList ListOf(const Lines& lines) {
  LineList list;
  for (const auto& line : lines) list.AppendLine(line);
  return list;
}

// A list that already holds lines, to show what a load keeps or replaces.
LineList EarlierList() { return ListOf({"earlier", "", "lines"}); }
// Must repeat the literal in EarlierList: the refusal tests compare a list built there with this
// value to prove that a failed load changed nothing.
const Lines kEarlierLines = {"earlier", "", "lines"};

// Starts from a filled list, so lines that survive the load by mistake show up in the result. An
// Error from LoadLines passes through to the caller, which lets tests wrap this call in MessageOf.
Lines Loaded(const std::string& name) {
  LineList list = EarlierList();
  LoadLines(list, name);
  return LinesOf(list);
}

// ---- Splitting ----

struct SplitCase {
  // Becomes part of the test's name through the lambda that ends the instantiation, so GoogleTest
  // needs it to be unique in the suite and made of letters, digits and underscores.
  const char* name;
  std::string bytes;
  Lines lines;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// reports instead of a dump of the struct's memory.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// The one instantiation below runs both TEST_P bodies on each case, so a new case tests splitting
// in memory and loading from a file alike.
class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, GivesTheLines) {
  // The list must not start empty: for cases that expect no lines, such as Empty and NulFirst,
  // only the disappearance of the earlier lines shows that the list was cleared.
  LineList list = EarlierList();
  SplitLines(GetParam().bytes, list);
  EXPECT_EQ(LinesOf(list), GetParam().lines);
}

// A file's bytes give the same lines as the same bytes in memory, whether the list takes
// the read text over (every line ended by CR LF) or splits and copies it.
TEST_P(Splitting, LoadingTheBytesFromAFileGivesTheSameLines) {
  const TemporaryFolder folder;
  const std::string name = folder / "log";
  WriteFileBytes(name, GetParam().bytes);
  EXPECT_EQ(Loaded(name), GetParam().lines);
}

using std::string_literals::operator""s;

// Only CR followed by LF counts as one break. In "A\n\rB" the LF ends "A" and the CR then ends an
// empty line, giving "A", "", "B". CrBeforeCrLf and LfAmongCrLf finish with CR LF but hold a lone
// break inside, so checking only the end of the text would not be enough to take it over unsplit.
// The text is cut at 0x00 before splitting, so "A\r\0\nB" becomes "A\r", one line. Literals
// holding 0x00 need the s suffix, since conversion from a plain literal stops there.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Splitting,
    ::testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"NoLineBreak", "A", {"A"}},
        SplitCase{"CrLfAtEnd", "A\r\n", {"A"}}, SplitCase{"TwoCrLfAtEnd", "A\r\n\r\n", {"A", ""}},
        SplitCase{"Lf", "A\nB", {"A", "B"}}, SplitCase{"Cr", "A\rB", {"A", "B"}},
        SplitCase{"CrLf", "A\r\nB", {"A", "B"}}, SplitCase{"LfCr", "A\n\rB", {"A", "", "B"}},
        SplitCase{"CrCr", "A\r\rB", {"A", "", "B"}}, SplitCase{"LfLf", "A\n\nB", {"A", "", "B"}},
        SplitCase{"CrAtEnd", "A\r", {"A"}}, SplitCase{"LfAtEnd", "A\n", {"A"}},
        SplitCase{"OnlyCrLf", "\r\n", {""}}, SplitCase{"OnlyLf", "\n", {""}},
        SplitCase{"OnlyCr", "\r", {""}}, SplitCase{"OnlyCrs", "\r\r\r", {"", "", ""}},
        SplitCase{"LfThenCrAlone", "\n\r", {"", ""}}, SplitCase{"CrLfFirst", "\r\nA", {"", "A"}},
        SplitCase{"NulEndsText", "AB\0CD\r\nEF"s, {"AB"}},
        SplitCase{"NulAfterLineBreak", "A\r\n\0B\r\n"s, {"A"}},
        SplitCase{"NulBetweenCrAndLf", "A\r\0\nB"s, {"A"}}, SplitCase{"NulFirst", "\0A\r\nB"s, {}},
        SplitCase{"Utf8MarkKept", "\xEF\xBB\xBFQSO:\r\nB", {"\xEF\xBB\xBFQSO:", "B"}},
        SplitCase{"OtherBytesKept",
                  "\t\x1A\x7F\x80\xFF  x  \r\n\x01",
                  {"\t\x1A\x7F\x80\xFF  x  ", "\x01"}},
        SplitCase{"MixedBreaks", "1\r\n2\n3\r4\n\r\n5", {"1", "2", "3", "4", "", "5"}},
        SplitCase{"CrLfLines", "A\r\n\r\nBC\r\n", {"A", "", "BC"}},
        SplitCase{"CrBeforeCrLf", "A\r\r\nB\r\n", {"A", "", "B"}},
        SplitCase{"LfAmongCrLf", "A\r\nB\nC\r\n", {"A", "B", "C"}},
        SplitCase{"LongCrLfLines",
                  std::string(300, 'x') + "\r\n" + std::string(70000, 'y') + "\r\nz\r\n",
                  {std::string(300, 'x'), std::string(70000, 'y'), "z"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// The values 1 to 255 without CR and LF give a line of 253 bytes. It begins with 0x01, so the FE
// FF at its end cannot pass for a byte-order mark, which counts only at the start of a text.
TEST(Splitting, EveryByteButBreaksAndNulIsLineContent) {
  std::string line;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n') line += static_cast<char>(b);
  }
  LineList list;
  // The second copy has no break after it, so this also checks that the last line is kept when the
  // text simply ends.
  SplitLines(line + "\r\n" + line, list);
  EXPECT_EQ(LinesOf(list), (Lines{line, line}));
}

// ---- Saving ----

struct SaveCase {
  const char* name;
  Lines lines;
  std::string bytes;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class Saving : public ::testing::TestWithParam<SaveCase> {};

// The listing matters as much as the bytes: a temporary file left beside the document would appear
// there as a second entry.
TEST_P(Saving, WritesExactlyTheBytesAndNothingElse) {
  const TemporaryFolder folder;
  const std::string name = folder / "U.adi";
  SaveLines(ListOf(GetParam().lines), name);
  EXPECT_EQ(ReadFileBytes(name), GetParam().bytes);
  EXPECT_EQ(FolderListing(folder.path()), (Lines{"U.adi"}));
}

TEST_P(Saving, ReplacesTheWholeOfAnEarlierFile) {
  const TemporaryFolder folder;
  const std::string name = folder / "U.adi";
  // Far longer than any document in these cases, so writing over the old file without cutting it
  // short would leave a tail of '#' bytes.
  WriteFileBytes(name, std::string(100000, '#'));
  SaveLines(ListOf(GetParam().lines), name);
  EXPECT_EQ(ReadFileBytes(name), GetParam().bytes);
  EXPECT_EQ(FolderListing(folder.path()), (Lines{"U.adi"}));
}

// Line content goes out unescaped: the line "A\nB" is written with its bare LF and would load back
// as two lines. In AnyBytes the line "\0\r" gains CR LF and becomes "\0\r\r\n", so a CR already at
// the end of a line does not replace the break.
INSTANTIATE_TEST_SUITE_P(
    Lists, Saving,
    ::testing::Values(SaveCase{"TwoLines", {"A", "B"}, "A\r\nB\r\n"},
                      SaveCase{"OneEmptyLine", {""}, "\r\n"}, SaveCase{"EmptyList", {}, ""},
                      SaveCase{"LoneLfInsideALine", {"A\nB"}, "A\nB\r\n"},
                      SaveCase{
                          "AnyBytes", {"\0\r"s, "\xFF\x80", "  "}, "\0\r\r\n\xFF\x80\r\n  \r\n"s}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

// Builds a document of about 16 MB, so an output path that works in pieces has to join many of
// them correctly.
TEST(Saving, LargeListGoesOutWhole) {
  Lines lines;
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    // Lengths run from 0 to 96 and letters from A to Z. As 97 and 26 share no factor, a pair of
    // length and letter recurs only after 2522 lines, so lost or swapped stretches are likely to
    // show.
    lines.push_back(std::string(static_cast<std::size_t>(i % 97), static_cast<char>('A' + i % 26)));
    expected += lines.back() + "\r\n";
  }
  // A single line of 6 MiB after the many short ones checks that one large piece is also written
  // whole.
  lines.push_back(std::string(6 << 20, 'L'));
  expected += lines.back() + "\r\n";
  const TemporaryFolder folder;
  SaveLines(ListOf(lines), folder / "U.adi");
  // Compares with == inside EXPECT_TRUE because EXPECT_EQ would try to print both multi-megabyte
  // strings on a mismatch.
  EXPECT_TRUE(ReadFileBytes(folder / "U.adi") == expected);
}

// ---- Loading ----

TEST(Loading, ReplacesTheLinesOfTheList) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "log", "A\nB\rC\r\n\r\nD");
  EXPECT_EQ(Loaded(folder / "log"), (Lines{"A", "B", "C", "", "D"}));
}

// An empty file is a successful load of zero lines, not an error, and it still has to remove the
// lines the list held before.
TEST(Loading, EmptyFileEmptiesTheList) {
  const TemporaryFolder folder;
  WriteFileBytes(folder / "log", "");
  EXPECT_EQ(Loaded(folder / "log"), Lines{});
}

TEST(Loading, MarkedUtf16FileIsDecoded) {
  const TemporaryFolder folder;
  // The literal is split after \xFE because 'A' is a hexadecimal digit and would be read as part
  // of the escape. The units after the mark are little-endian: 41 00 is "A", 0D 00 and 0A 00 form
  // one CR LF, and 16 04 is U+0416, whose UTF-8 form is D0 96.
  WriteFileBytes(folder / "log",
                 "\xFF\xFE"
                 "A\0\r\0\n\0\x16\x04"s);
  EXPECT_EQ(Loaded(folder / "log"), (Lines{"A", "\xD0\x96"}));
}

TEST(Loading, ThenSavingNormalisesOnlyTheLineBreaks) {
  const TemporaryFolder folder;
  // "B\r\rC" holds an empty line between two lone CRs, and " \n\rlast" holds another between LF
  // and CR, so each is saved as two CR LF pairs. Everything from the 0x00 on is dropped, and
  // "last" gains a CR LF it did not have.
  WriteFileBytes(folder / "log",
                 "\xEF\xBB\xBF"
                 "A\nB\r\rC\r\n\t\x80\xFF \n\rlast\0dropped\r\n"s);
  LineList list;
  LoadLines(list, folder / "log");
  SaveLines(list, folder / "U.adi");
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"),
            "\xEF\xBB\xBF"
            "A\r\nB\r\n\r\nC\r\n\t\x80\xFF \r\n\r\nlast\r\n");
}

TEST(Loading, SavedDocumentLoadsBackToTheSameLines) {
  // The round trip holds because no line here contains CR, LF or 0x00; a line with one of these
  // would come back split or cut.
  const Lines lines = {"<EOH>", "", "   <CALL:5>QB9ZZ", "\xD0\x96", "<EOR>"};
  const TemporaryFolder folder;
  SaveLines(ListOf(lines), folder / "U.adi");
  EXPECT_EQ(Loaded(folder / "U.adi"), lines);
}

// Ends the test process if a call blocks: a load must never wait on a FIFO or a device.
class HangGuard {
 public:
  // When the 20 seconds run out, SIGALRM's default action kills the process, so a blocked call
  // fails the run instead of stalling it. A process has one alarm timer, so these guards must not
  // be nested: the inner one's end would cancel the outer one's alarm.
  HangGuard() { ::alarm(20); }
  ~HangGuard() { ::alarm(0); }
};

// Serves both refusal suites: prepare builds an obstacle in the folder and returns the name that
// the load or save must then refuse.
struct OpenFailure {
  const char* name;
  std::function<std::string(const TemporaryFolder&)> prepare;  // gives the file name
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class LoadRefusal : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(LoadRefusal, NamesTheFileAndLeavesTheListUntouched) {
  const TemporaryFolder folder;
  const std::string name = GetParam().prepare(folder);
  const HangGuard guard;
  LineList list = EarlierList();
  EXPECT_EQ(MessageOf([&] { LoadLines(list, name); }), "Cannot open file " + name);
  // Holds because LoadLines reads the whole file before it clears the list; clearing first would
  // lose the earlier lines on each of these failures.
  EXPECT_EQ(LinesOf(list), kEarlierLines);
}

// Several of these open without error on POSIX systems, so the kind of file has to be checked
// before reading. A folder opens for reading and fails only at the read, /dev/null would pass for
// an empty file, and /dev/zero has no end. A plain open of a FIFO waits for a writer. EmptyName
// expects the message to end right after its space.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadRefusal,
    ::testing::Values(
        OpenFailure{"Missing", [](const TemporaryFolder& f) { return f / "missing.log"; }},
        OpenFailure{"InMissingFolder",
                    [](const TemporaryFolder& f) { return f / "missing/contest.log"; }},
        OpenFailure{"Folder",
                    [](const TemporaryFolder& f) {
                      ::mkdir((f / "logs").c_str(), 0755);
                      return f / "logs";
                    }},
        OpenFailure{"Fifo",
                    [](const TemporaryFolder& f) {
                      ::mkfifo((f / "fifo").c_str(), 0644);
                      return f / "fifo";
                    }},
        OpenFailure{"NullDevice", [](const TemporaryFolder&) { return std::string("/dev/null"); }},
        OpenFailure{"ZeroDevice", [](const TemporaryFolder&) { return std::string("/dev/zero"); }},
        OpenFailure{"EmptyName", [](const TemporaryFolder&) { return std::string(); }},
        OpenFailure{"FileUsedAsFolder",
                    [](const TemporaryFolder& f) {
                      WriteFileBytes(f / "plain", "A");
                      return f / "plain/contest.log";
                    }}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return info.param.name; });

TEST(Loading, UnreadableFileIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file: permissions cannot refuse it";
  const TemporaryFolder folder;
  const std::string name = folder / "log";
  WriteFileBytes(name, "A\r\n");
  ::chmod(name.c_str(), 0);
  LineList list = EarlierList();
  EXPECT_EQ(MessageOf([&] { LoadLines(list, name); }), "Cannot open file " + name);
  EXPECT_EQ(LinesOf(list), kEarlierLines);
}

// ---- Failed saves ----

const char* const kEarlierDocument = "earlier document\r\n";

class SaveRefusal : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(SaveRefusal, NamesTheFileAndLeavesTheFolderAsItWas) {
  const TemporaryFolder folder;
  // Written before prepare runs, because the FileUsedAsFolder case uses this file as if it were a
  // folder. It also shows that a refused save leaves a neighbouring document alone.
  WriteFileBytes(folder / "U.adi", kEarlierDocument);
  const std::string name = GetParam().prepare(folder);
  // Taken after prepare, so the obstacle itself counts as part of the state that must remain. A
  // replaced link or FIFO, or a leftover temporary file, would change the listing.
  const Lines before = FolderListing(folder.path());
  // Needed for saves too: a plain open of a FIFO for writing waits for a reader.
  const HangGuard guard;
  EXPECT_EQ(MessageOf([&] { SaveLines(ListOf({"A", "B"}), name); }), "Cannot create file " + name);
  EXPECT_EQ(FolderListing(folder.path()), before);
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kEarlierDocument);
}

// A plain rename onto a FIFO or a symbolic link succeeds and puts a regular file in its place, so
// these targets are refused only if the layer looks at what the name leads to. LinksInALoop has no
// final target, and LinkIntoAMissingFolder leads to a place where no file can be created.
INSTANTIATE_TEST_SUITE_P(
    Targets, SaveRefusal,
    ::testing::Values(
        OpenFailure{"MissingFolder", [](const TemporaryFolder& f) { return f / "missing/U.adi"; }},
        OpenFailure{"EmptyFolderInThePlace",
                    [](const TemporaryFolder& f) {
                      ::mkdir((f / "out").c_str(), 0755);
                      return f / "out";
                    }},
        OpenFailure{"FolderWithFilesInThePlace",
                    [](const TemporaryFolder& f) {
                      ::mkdir((f / "out").c_str(), 0755);
                      WriteFileBytes(f / "out/kept", "kept");
                      return f / "out";
                    }},
        OpenFailure{"FifoInThePlace",
                    [](const TemporaryFolder& f) {
                      ::mkfifo((f / "fifo.adi").c_str(), 0644);
                      return f / "fifo.adi";
                    }},
        OpenFailure{"FileUsedAsFolder", [](const TemporaryFolder& f) { return f / "U.adi/U.adi"; }},
        OpenFailure{"EmptyName", [](const TemporaryFolder&) { return std::string(); }},
        OpenFailure{"LinkToAFolder",
                    [](const TemporaryFolder& f) {
                      ::mkdir((f / "out").c_str(), 0755);
                      WriteFileBytes(f / "out/kept", "kept");
                      ::symlink("out", (f / "book.adi").c_str());
                      return f / "book.adi";
                    }},
        OpenFailure{"LinkToAFifo",
                    [](const TemporaryFolder& f) {
                      ::mkfifo((f / "fifo.adi").c_str(), 0644);
                      ::symlink("fifo.adi", (f / "book.adi").c_str());
                      return f / "book.adi";
                    }},
        OpenFailure{"LinksInALoop",
                    [](const TemporaryFolder& f) {
                      ::symlink("second.adi", (f / "book.adi").c_str());
                      ::symlink("book.adi", (f / "second.adi").c_str());
                      return f / "book.adi";
                    }},
        OpenFailure{"LinkIntoAMissingFolder",
                    [](const TemporaryFolder& f) {
                      ::symlink("missing/U.adi", (f / "book.adi").c_str());
                      return f / "book.adi";
                    }}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return info.param.name; });

TEST(Saving, DeviceIsNotReplaced) {
  const TemporaryFolder folder;
  const std::string name = folder / "null";
  // The device of /dev/null, made in a private folder so the real one is never at stake.
  if (::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "this process may not make device nodes";
  }
  EXPECT_EQ(MessageOf([&] { SaveLines(ListOf({"A"}), name); }), "Cannot create file " + name);
  struct stat info {};
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  // A replacement by rename would leave a regular file under the same name, which the listing
  // alone might not reveal, so the node's type is checked as well.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(FolderListing(folder.path()), (Lines{"null"}));
}

// Renaming over a file needs write permission on the folder, not on the file, so the system by
// itself would let a 0444 file be replaced. The refusal has to come from a check of the target.
TEST(Saving, ReadOnlyTargetIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file: permissions cannot refuse it";
  const TemporaryFolder folder;
  const std::string name = folder / "U.adi";
  WriteFileBytes(name, kEarlierDocument);
  ::chmod(name.c_str(), 0444);
  EXPECT_EQ(MessageOf([&] { SaveLines(ListOf({"A"}), name); }), "Cannot create file " + name);
  EXPECT_EQ(ReadFileBytes(name), kEarlierDocument);
  EXPECT_EQ(FolderListing(folder.path()), (Lines{"U.adi"}));
}

#ifdef __linux__
// Sets the immutable attribute on a file for the length of a scope; even root cannot
// replace such a file.
class ImmutableFile {
 public:
  // A read-only descriptor is enough for the attribute calls, and it stays open so that the
  // destructor can undo the change through it.
  explicit ImmutableFile(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY)) {
    int flags = 0;
    // Reads the current flags first so that the file's other attributes are kept, then adds the
    // immutable bit and writes them back. The result is true only if the open and both calls
    // succeed; otherwise the destructor leaves the flags alone and the test skips.
    set_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
  }
  // Clears only the bit the constructor set. Without this the file could not be deleted, not even
  // by root, and would outlive the test.
  ~ImmutableFile() {
    int flags = 0;
    if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  bool set() const { return set_; }

 private:
  int fd_;
  bool set_ = false;
};

TEST(Saving, ImmutableTargetIsRefused) {
  const TemporaryFolder folder;
  const std::string name = folder / "U.adi";
  WriteFileBytes(name, kEarlierDocument);
  // Declared after the folder so that it is destroyed first: the attribute has to be gone before
  // the folder's contents can be removed.
  const ImmutableFile immutable(name);
  if (!immutable.set()) GTEST_SKIP() << "no immutable attribute here (file system or rights)";
  EXPECT_EQ(MessageOf([&] { SaveLines(ListOf({"A"}), name); }), "Cannot create file " + name);
  EXPECT_EQ(ReadFileBytes(name), kEarlierDocument);
  EXPECT_EQ(FolderListing(folder.path()), (Lines{"U.adi"}));
}
#endif

TEST(Saving, WriteFailingMidwayLeavesTheEarlierFile) {
  const TemporaryFolder folder;
  const std::string name = folder / "U.adi";
  WriteFileBytes(name, kEarlierDocument);
  // Each line is 18 bytes plus CR LF, so 3000 lines make 60000 bytes, well past the 16384-byte
  // limit set below. The write therefore fails partway rather than at its start.
  const LineList list = ListOf(Lines(3000, "   <RST_SENT:3>599"));  // 60000 bytes
  // Resource limits and signal settings belong to a process, so they are changed in a child; the
  // checks below and later tests then run without them.
  const auto outcome = ChildRun([&] {
    // A file-size limit makes the system take fewer bytes than asked, then refuse more.
    const rlimit limit{16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // By default, writing past the limit kills the process. With the signal ignored the write
    // fails with an error instead, which SaveLines has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    return MessageOf([&] { SaveLines(list, name); });
  });
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.reported, "Stream write error");
  EXPECT_EQ(ReadFileBytes(name), kEarlierDocument);
  EXPECT_EQ(FolderListing(folder.path()), (Lines{"U.adi"}));
}

// With no earlier file to fall back on, a failed save must leave the folder empty: neither a
// partial document nor a temporary file may remain.
TEST(Saving, WriteFailingMidwayLeavesNoNewFile) {
  const TemporaryFolder folder;
  const LineList list = ListOf(Lines(3000, "   <RST_SENT:3>599"));
  const auto outcome = ChildRun([&] {
    const rlimit limit{16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    return MessageOf([&] { SaveLines(list, folder / "U.adi"); });
  });
  EXPECT_EQ(outcome.reported, "Stream write error");
  EXPECT_EQ(FolderListing(folder.path()), Lines{});
}

// Killed by the file-size limit's signal in the middle of the document, as by any other.
TEST(Saving, ProcessKilledMidwayLeavesNothingBehind) {
  const TemporaryFolder folder;
  // An unnamed file disappears with the process that holds it open, whereas a killed process has
  // no chance to delete a named temporary file.
  if (!test_support::FolderTakesUnnamedFiles(folder.path())) {
    GTEST_SKIP() << "no unnamed files on this file system: a temporary file would stay";
  }
  ::mkdir((folder / "import").c_str(), 0755);
  WriteFileBytes(folder / "U.adi", kEarlierDocument);
  WriteFileBytes(folder / "import/book.adi", kEarlierDocument);
  ::symlink("import/book.adi", (folder / "linked.adi").c_str());
  const LineList list = ListOf(Lines(3000, "   <RST_SENT:3>599"));  // 60000 bytes
  // Covers the three ways a save can find its target: an existing file, a link to a file in
  // another folder, and a name not yet in use.
  for (const char* name : {"U.adi", "linked.adi", "new.adi"}) {
    const Lines before = FolderListing(folder.path());
    const auto outcome = ChildRun([&] {
      // The default action of SIGXFSZ also dumps core, so core files are switched off to keep the
      // kill from leaving one behind.
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      const rlimit limit{16384, 16384};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // An ignored signal stays ignored in child processes, so the default is set explicitly in
      // case the test run inherited another setting.
      std::signal(SIGXFSZ, SIG_DFL);
      return MessageOf([&] { SaveLines(list, folder / name); });
    });
    EXPECT_EQ(outcome.signal, SIGXFSZ) << name;
    // Empty because the child died inside SaveLines, before MessageOf could return a message to
    // report.
    EXPECT_EQ(outcome.reported, "") << name;
    EXPECT_EQ(FolderListing(folder.path()), before) << name;
  }
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), kEarlierDocument);
  EXPECT_EQ(ReadFileBytes(folder / "import/book.adi"), kEarlierDocument);
}

TEST(Saving, ReplacedFileKeepsItsPermissionBits) {
  // A file that takes another's place has a mode of its own, so the earlier bits must be carried
  // over. Several modes are tried so that no single default can satisfy them all.
  for (const mode_t mode : {0600, 0640, 0755, 0604}) {
    const TemporaryFolder folder;
    const std::string name = folder / "U.adi";
    WriteFileBytes(name, kEarlierDocument);
    ::chmod(name.c_str(), mode);
    SaveLines(ListOf({"A"}), name);
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    // The mask 07777 drops the file-type bits, leaving the permission, set-ID and sticky bits to
    // compare.
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ReadFileBytes(name), "A\r\n");
  }
}

TEST(Saving, NewFileTakesTheUsualModeUnderTheUmask) {
  for (const mode_t mask : {022, 077, 002}) {
    const TemporaryFolder folder;
    // The umask belongs to the whole process, so it is put back right after the save, before the
    // checks and later tests run.
    const mode_t earlier = ::umask(mask);
    SaveLines(ListOf({"A"}), folder / "U.adi");
    ::umask(earlier);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "U.adi").c_str(), &info), 0);
    // The masks 022, 077 and 002 give 0644, 0600 and 0664. A file left with the private 0600 mode
    // that mkstemp gives would fail for the first and last.
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
}

// ---- Saving through symbolic links ----

struct LinkCase {
  const char* name;
  // Makes the links and files in the folder, which holds "import/" and "out/".
  std::function<void(const TemporaryFolder&)> prepare;
  std::string saved;     // the name SaveLines gets, in the folder
  std::string receiver;  // the file that must hold the document afterwards
  mode_t mode;           // its permission bits afterwards (under the umask 022)
  Lines listing;         // the folder afterwards; "%F" stands for the folder's own name
};

Lines WithFolderName(Lines listing, const std::string& folder) {
  for (std::string& entry : listing) {
    const auto mark = entry.find("%F");
    if (mark != std::string::npos) entry.replace(mark, 2, folder);
  }
  return listing;
}

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SavingThroughLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SavingThroughLinks, ReplacesTheFileTheLinkLeadsToAndKeepsTheLink) {
  const TemporaryFolder folder;
  ::mkdir((folder / "import").c_str(), 0755);
  ::mkdir((folder / "out").c_str(), 0755);
  GetParam().prepare(folder);
  // Fixes the umask so that the mode of a newly created file is predictable whatever the tester's
  // own setting: 0666 without 022 is 0644, as the dangling link's case expects.
  const mode_t earlierMask = ::umask(022);
  SaveLines(ListOf({"A", "B"}), folder / GetParam().saved);
  ::umask(earlierMask);
  EXPECT_EQ(ReadFileBytes(folder / GetParam().receiver), "A\r\nB\r\n");
  struct stat info {};
  // Uses lstat, which does not follow links, so the receiver must itself be a regular file and not
  // a link that happens to lead to one.
  ASSERT_EQ(::lstat((folder / GetParam().receiver).c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, GetParam().mode) << std::oct << (info.st_mode & 07777);
  // Link entries include their target text, so this shows that the link is still there and still
  // points where it did.
  EXPECT_EQ(FolderListing(folder.path()), WithFolderName(GetParam().listing, folder.path()));
}

// An earlier document in the logbook's import folder with bits of its own.
void PrepareBook(const TemporaryFolder& f) {
  // Much longer than the new 6-byte document, so leftover bytes would show. Its mode becomes 0640,
  // which differs from the 0644 of a new file, so the cases can tell whether the bits were carried
  // over.
  WriteFileBytes(f / "import/book.adi", std::string(70000, '#'));
  ::chmod((f / "import/book.adi").c_str(), 0640);
}

// A relative target is resolved from the folder that holds the link, not from the current folder.
// In ChainOfTwoLinks, import/U.adi leads to out/second.adi, whose "../import/book.adi" then counts
// from out/. Resolving both steps from one fixed folder is wrong in general, so links are placed
// in different folders here.
INSTANTIATE_TEST_SUITE_P(
    Links, SavingThroughLinks,
    ::testing::Values(
        LinkCase{"RelativeLinkToAnotherFolder",
                 [](const TemporaryFolder& f) {
                   PrepareBook(f);
                   ::symlink("../import/book.adi", (f / "out/U.adi").c_str());
                 },
                 "out/U.adi",
                 "import/book.adi",
                 0640,
                 {"import/", "import/book.adi", "out/", "out/U.adi -> ../import/book.adi"}},
        LinkCase{"AbsoluteLink",
                 [](const TemporaryFolder& f) {
                   PrepareBook(f);
                   ::symlink((f / "import/book.adi").c_str(), (f / "out/U.adi").c_str());
                 },
                 "out/U.adi",
                 "import/book.adi",
                 0640,
                 {"import/", "import/book.adi", "out/", "out/U.adi -> %F/import/book.adi"}},
        LinkCase{"ChainOfTwoLinks",
                 [](const TemporaryFolder& f) {
                   PrepareBook(f);
                   ::symlink("../out/second.adi", (f / "import/U.adi").c_str());
                   ::symlink("../import/book.adi", (f / "out/second.adi").c_str());
                 },
                 "import/U.adi",
                 "import/book.adi",
                 0640,
                 {"import/", "import/U.adi -> ../out/second.adi", "import/book.adi", "out/",
                  "out/second.adi -> ../import/book.adi"}},
        LinkCase{"DanglingLinkGetsItsFileCreated",
                 [](const TemporaryFolder& f) {
                   ::symlink("../import/new.adi", (f / "out/U.adi").c_str());
                 },
                 "out/U.adi",
                 "import/new.adi",
                 0644,
                 {"import/", "import/new.adi", "out/", "out/U.adi -> ../import/new.adi"}},
        LinkCase{
            "LinkThroughALinkedFolder",
            [](const TemporaryFolder& f) {
              PrepareBook(f);
              ::symlink("import", (f / "books").c_str());
              // Relative to the folder that holds it, which is "import" itself.
              ::symlink("book.adi", (f / "import/U.adi").c_str());
            },
            "books/U.adi",
            "import/book.adi",
            0640,
            {"books -> import", "import/", "import/U.adi -> book.adi", "import/book.adi", "out/"}}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

// Runs a scope in another current folder.
class CurrentFolder {
 public:
  // The earlier folder is recorded before the change. Given a null buffer, getcwd allocates the
  // string itself, and the destructor frees it.
  explicit CurrentFolder(const std::string& folder) : earlier_(getcwd(nullptr, 0)) {
    if (::chdir(folder.c_str()) != 0) throw std::runtime_error("chdir failed");
  }
  ~CurrentFolder() {
    // A destructor should not throw, and going on in the wrong folder would make later relative
    // names resolve elsewhere, so the process stops.
    if (::chdir(earlier_) != 0) std::abort();
    std::free(earlier_);
  }

 private:
  char* earlier_;
};

TEST(FileNames, RelativeNameResolvesAgainstTheCurrentFolder) {
  const TemporaryFolder folder;
  ::mkdir((folder / "sub").c_str(), 0755);
  {
    // The inner scope ends before the final checks, so the process has left the temporary folder
    // by the time that folder is destroyed.
    const CurrentFolder here(folder.path());
    SaveLines(ListOf({"top"}), "U.adi");
    SaveLines(ListOf({"below"}), "sub/U.adi");
    EXPECT_EQ(Loaded("U.adi"), (Lines{"top"}));
    EXPECT_EQ(Loaded("sub/U.adi"), (Lines{"below"}));
    // The message must repeat the relative name as the caller gave it, even if the layer works
    // with a resolved path internally.
    EXPECT_EQ(MessageOf([] { SaveLines(ListOf({"A"}), "missing/U.adi"); }),
              "Cannot create file missing/U.adi");
    EXPECT_EQ(MessageOf([] { Loaded("missing.log"); }), "Cannot open file missing.log");
  }
  // Read through full paths from the earlier current folder, which proves that the relative saves
  // landed in the temporary folder.
  EXPECT_EQ(ReadFileBytes(folder / "U.adi"), "top\r\n");
  EXPECT_EQ(ReadFileBytes(folder / "sub/U.adi"), "below\r\n");
  EXPECT_EQ(FolderListing(folder.path()), (Lines{"U.adi", "sub/", "sub/U.adi"}));
}

TEST(FileNames, NameIsUsedExactlyAsGiven) {
  const TemporaryFolder folder;
  // Spaces and the two UTF-8 bytes D0 96 must reach the system unchanged, without trimming,
  // quoting or conversion.
  const std::string name = folder / "a log with spaces \xD0\x96.txt";
  SaveLines(ListOf({"A"}), name);
  EXPECT_EQ(Loaded(name), (Lines{"A"}));
  // The folder "missing" does not exist, so the system cannot simplify the name away.
  EXPECT_EQ(MessageOf([&] { Loaded(folder / "./missing/../x.log"); }),
            "Cannot open file " + folder / "./missing/../x.log");
}

}  // namespace
}  // namespace tarvimek
