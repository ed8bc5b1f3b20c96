// Helpers for tests that touch real files: private temporary folders, whole-file reads and
// writes, folder listings and running a piece of code in a child process.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "linefiles/error.h"

namespace tarvimek::test_support {

// A new empty folder under $TMPDIR (or /tmp), removed with everything in it at the end of
// the scope.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
#ifdef _WIN32
    // No mkdtemp on Windows: a new folder under a name not taken yet.
    (void)base;
    const std::filesystem::path root = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 100) throw std::runtime_error("no temporary folder");
      const std::filesystem::path candidate =
          root / ("tarvimek-test-" + std::to_string(::_getpid()) + "-" +
                  std::to_string(NextFolderNumber()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
    }
#else
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvimek-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }
  // The full name of `relative` inside the folder.
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

 private:
#ifdef _WIN32
  static unsigned NextFolderNumber() {
    static unsigned next = 0;
    return next++;
  }
#endif
  std::string path_;
};

// Puts the current folder back at the end of the scope, wherever the code under test
// left it.
class KeptCurrentFolder {
 public:
  KeptCurrentFolder() : original_(std::filesystem::current_path()) {}
  KeptCurrentFolder(const KeptCurrentFolder&) = delete;
  KeptCurrentFolder& operator=(const KeptCurrentFolder&) = delete;
  ~KeptCurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(original_, ignored);
  }

 private:
  std::filesystem::path original_;
};

inline std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

// The code units `units` as UTF-16 bytes after the mark of the byte order.
inline std::string Utf16(bool littleEndian, const std::u16string& units) {
  std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += littleEndian ? low : high;
    bytes += littleEndian ? high : low;
  }
  return bytes;
}

// Every entry below `folder`, hidden ones included, as sorted relative names; a folder's
// name ends with "/", a symbolic link's is followed by " -> " and its text (links are
// listed, never followed).
inline std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // relative() resolves links, so a link's own name is joined to its resolved folder.
    const std::filesystem::path& path = entry.path();
    std::string name =
        entry.is_symlink()
            ? (std::filesystem::relative(path.parent_path(), folder) / path.filename()).string()
            : std::filesystem::relative(path, folder).string();
    if (name.starts_with("./")) name.erase(0, 2);
    if (entry.is_symlink()) {
      name += " -> " + std::filesystem::read_symlink(path).string();
    } else if (entry.is_directory()) {
      name += "/";
    }
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The message of the error `action` throws, as the user would see it; "(no error)" when it
// throws none.
inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    return CurrentErrorMessage();
  }
  return "(no error)";
}

#ifndef _WIN32
// What a child process made of ChildRun's body.
struct ChildOutcome {
  int exitCode = -1;     // the child's exit status, or -1 when a signal ended it
  int signal = 0;        // the signal that ended it, if one did
  std::string reported;  // what the body returned
};

// Runs `body` in a forked child (for process-wide settings such as resource limits) and
// returns what it returned. The child exits with status 0 without running exit handlers.
inline ChildOutcome ChildRun(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(fds[0]);
    const std::string text = body();
    std::string_view rest = text;
    while (!rest.empty()) {
      const ssize_t put = ::write(fds[1], rest.data(), rest.size());
      if (put <= 0) ::_exit(3);
      rest.remove_prefix(static_cast<std::size_t>(put));
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  ChildOutcome outcome;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    outcome.reported.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// Whether the file system of `folder` makes unnamed files (O_TMPFILE), which a save uses so
// that a killed process leaves nothing behind.
inline bool FolderTakesUnnamedFiles(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
#else
  (void)folder;
  return false;
#endif
}

#endif  // _WIN32

}  // namespace tarvimek::test_support
