// Runs the built tarvimek-convert as a child process for the program's tests, with what it
// printed and how it ended.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "linefiles/test_support.h"

namespace tarvimek {

struct Invocation {
  std::vector<std::string> args;
  std::string workingFolder;  // empty: the test's own
  std::string stdinFile = "/dev/null";
  const std::string* stdinBytes = nullptr;  // when set, standard input is a pipe holding them
  std::string stdoutFile;                   // empty: captured into Outcome::out
  rlim_t fileSizeLimit = RLIM_INFINITY;
  std::vector<std::string> environment;  // NAME=VALUE added to the program's environment
  std::chrono::seconds timeout{60};
};

struct Outcome {
  int exitCode = -1;  // -1 when a signal ended the program
  int signal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs tarvimek-convert and waits for it, killing it when it overruns the timeout so that a
// hang fails the test instead of blocking it.
inline Outcome RunConvert(const Invocation& run) {
  const test_support::TemporaryFolder capture;
  const std::string outName = run.stdoutFile.empty() ? capture / "out" : run.stdoutFile;
  const std::string errName = capture / "err";
  int inPipe[2] = {-1, -1};
  if (run.stdinBytes != nullptr && ::pipe(inPipe) != 0) throw std::runtime_error("pipe failed");

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!run.workingFolder.empty() && ::chdir(run.workingFolder.c_str()) != 0) ::_exit(125);
    const int in = run.stdinBytes ? inPipe[0] : ::open(run.stdinFile.c_str(), O_RDONLY);
    const int out = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(125);
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
    if (run.stdinBytes) ::close(inPipe[1]);
    const rlimit limit{run.fileSizeLimit, run.fileSizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    for (const std::string& setting : run.environment) ::putenv(::strdup(setting.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TARVIMEK_CONVERT));
    for (const std::string& arg : run.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(TARVIMEK_CONVERT, argv.data());
    ::_exit(127);
  }

  std::thread feeder;
  if (run.stdinBytes) {
    ::close(inPipe[0]);
    feeder = std::thread([fd = inPipe[1], bytes = std::string_view(*run.stdinBytes)]() mutable {
      const auto ignored = ::signal(SIGPIPE, SIG_IGN);
      (void)ignored;
      while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put <= 0) break;
        bytes.remove_prefix(static_cast<std::size_t>(put));
      }
      ::close(fd);
    });
  }

  Outcome outcome;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + run.timeout;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      outcome.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (feeder.joinable()) feeder.join();
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (run.stdoutFile.empty()) outcome.out = test_support::ReadFileBytes(outName);
  outcome.err = test_support::ReadFileBytes(errName);
  return outcome;
}

inline Outcome RunConvert(const std::vector<std::string>& args,
                          const std::string& workingFolder = {}) {
  Invocation run;
  run.args = args;
  run.workingFolder = workingFolder;
  return RunConvert(run);
}

// The first line of the usage, which a wrong command line prints after its problem.
inline const std::string kUsageLine = "usage: tarvimek-convert [-o OUTPUT] LOGFILE\n";

// A wrong command line: its name in the test list, its arguments, the problem it gives.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string problem;
};

inline void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// Runs `usage.args` in a folder that holds only "a.log" with the bytes `log`, and expects
// exit status 2, nothing on standard output, "tarvimek-convert: PROBLEM" and then the
// usage on standard error, and the folder as it was.
inline void ExpectUsageError(const UsageCase& usage, const std::string& log) {
  const test_support::TemporaryFolder folder;
  test_support::WriteFileBytes(folder / "a.log", log);
  const Outcome outcome = RunConvert(usage.args, folder.path());
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1),
            "tarvimek-convert: " + usage.problem + "\n");
  EXPECT_NE(outcome.err.find(kUsageLine), std::string::npos) << outcome.err;
  EXPECT_EQ(test_support::FolderListing(folder.path()), std::vector<std::string>{"a.log"});
}

}  // namespace tarvimek
