// tarvimek-convert: converts one Cabrillo log into an ADIF document from the command line.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "conversion/conversion_run.h"
#include "linefiles/error.h"
#include "linefiles/file_access.h"
#include "linefiles/line_files.h"

namespace {

constexpr std::string_view kProgram = "tarvimek-convert";
constexpr std::string_view kUsage =
    "usage: tarvimek-convert [-o OUTPUT] LOGFILE\n"
    "\n"
    "Converts the Cabrillo log LOGFILE into an ADIF document.\n"
    "\n"
    "  LOGFILE      the log to convert; - reads standard input\n"
    "  -o OUTPUT    where to write the document; - writes standard output\n"
    "               (default: U.adi in LOGFILE's folder, or in the current\n"
    "               folder when LOGFILE is -)\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n";

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

struct Arguments {
  std::string logFile;
  std::string output;  // empty: the default beside the log
};

int UsageError(std::string_view problem) {
  std::fprintf(stderr, "%.*s: %.*s\n%.*s", static_cast<int>(kProgram.size()), kProgram.data(),
               static_cast<int>(problem.size()), problem.data(),
               static_cast<int>(kUsage.size()), kUsage.data());
  return kUsageError;
}

// "U.adi" in the folder of `logFile`, the name as short as the log's own.
std::string DefaultOutput(const std::string& logFile) {
  const std::string name(tarvimek::OutputFileName);
  if (logFile == "-") return name;
#ifdef _WIN32
  // Either slash ends a Windows folder, and "C:contest.log" lies in drive C's current one.
  const auto slash = logFile.find_last_of("/\\:");
#else
  const auto slash = logFile.find_last_of('/');
#endif
  if (slash == std::string::npos) return name;
  return logFile.substr(0, slash + 1) + name;
}

void Convert(const Arguments& args) {
  tarvimek::LineList sourceLines;
  if (args.logFile == "-") {
    tarvimek::SplitLines(tarvimek::ReadStandardInput(), sourceLines);
  } else {
    tarvimek::LoadLines(sourceLines, args.logFile);
  }
  const tarvimek::LineList adifLines = tarvimek::RunConversion(sourceLines, {});
  if (args.output == "-") {
    tarvimek::WriteStandardOutput(adifLines.TextPieces());
  } else {
    tarvimek::SaveLines(adifLines, args.output.empty() ? DefaultOutput(args.logFile)
                                                      : args.output);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  bool haveLog = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      std::fputs(kUsage.data(), stdout);
      return kSuccess;
    }
    if (!optionsEnded && arg == "--version") {
      std::printf("%s %s\n", kProgram.data(), TARVIMEK_VERSION);
      return kSuccess;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "-o") {
      if (++i == argc) return UsageError("-o needs an OUTPUT");
      args.output = argv[i];
      if (args.output.empty()) return UsageError("OUTPUT is empty");
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + std::string(arg));
    } else if (haveLog) {
      return UsageError("only one LOGFILE can be converted at a time");
    } else {
      if (arg.empty()) return UsageError("LOGFILE is empty");
      args.logFile = arg;
      haveLog = true;
    }
  }
  if (!haveLog) return UsageError("LOGFILE is missing");

#ifdef SIGXFSZ
  // A file-size limit must end in "Stream write error", not in a killed process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    Convert(args);
  } catch (...) {
    const std::string message = tarvimek::CurrentErrorMessage();
    std::fprintf(stderr, "%s: %s\n", kProgram.data(), message.c_str());
    return kFailure;
  }
  return kSuccess;
}
