// The main window's commands, their state, the progress caption and the error handler.
#include "ui/window_commands.h"

#include <exception>
#include <utility>

#include "conversion/conversion_run.h"
#include "linefiles/error.h"
#include "linefiles/line_files.h"

namespace tarvimek {

WindowCommands::WindowCommands(CommandWindow& window, std::chrono::milliseconds captionInterval)
    : window_(window), captionInterval_(captionInterval) {}

void WindowCommands::Open1Click() {
  const std::optional<std::string> path = window_.RunOpenDialog();
  if (!path) return;
  if (!window_.IsExistingFile(*path)) return;

  // Loaded aside and kept only on success: a failed Open must not leave an empty log
  // behind that "Огонь" would turn into a header-only "U.adi".
  LineList loaded;
  LoadLines(loaded, *path);
  // The folder changes with the log and never without it: "Огонь" saves "U.adi" in the
  // current folder, which must stay the folder of the log that is loaded.
  if (!window_.MakeFolderOfPathCurrent(*path)) throw CannotOpenFile(*path);
  sourceLines_ = std::move(loaded);

  window_.ShowFireCommand();
  fireCommandVisible_ = true;
}

void WindowCommands::N3Click() {
  if (!sourceLines_) return;

  ProgressCaption progress(window_, captionInterval_);
  try {
    adifLines_ =
        RunConversion(*sourceLines_, [&progress](std::int64_t index) { progress.Report(index); });
  } catch (...) {
    progress.Finish();
    throw;
  }
  progress.Finish();

  SaveLines(*adifLines_, std::string(OutputFileName));
  sourceLines_.reset();
  adifLines_.reset();

  window_.ShowMessage(std::string(CompletionMessage));
  window_.CloseWindow();
}

void WindowCommands::Exit1Click() { window_.CloseWindow(); }

ProgressCaption::ProgressCaption(CommandWindow& window, std::chrono::milliseconds interval, Now now,
                                 int reportsPerClockRead)
    : window_(window),
      interval_(interval),
      now_(std::move(now)),
      reportsPerClockRead_(interval.count() == 0 ? 1 : reportsPerClockRead) {}

void ProgressCaption::Report(std::int64_t index) {
  reported_ = index;
  if (pushedAny_ && ++reportsSinceClockRead_ < reportsPerClockRead_) return;
  reportsSinceClockRead_ = 0;
  const Clock::time_point now = now_();
  if (!pushedAny_ || now - lastPush_ >= interval_) {
    lastPush_ = now;
    pushedAny_ = true;
    Push(index);
  }
}

void ProgressCaption::Finish() {
  if (reported_ >= 0 && reported_ != shown_) Push(reported_);
}

void ProgressCaption::Push(std::int64_t index) {
  // Counted as shown only once the window took it, so that Finish() tries again after a
  // failure.
  window_.SetCaption(std::to_string(index));
  shown_ = index;
}

void RunHandler(CommandWindow& window, const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    // When even the box cannot be shown (no memory left), nothing else could show the
    // error; it is dropped and the window goes on.
    try {
      window.ShowErrorBox(ErrorBoxText(CurrentErrorMessage()));
    } catch (...) {
    }
  }
}

std::string ErrorBoxText(std::string message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > 0x2E) message += '.';
  return message;
}

std::string ApplicationTitle(std::string_view programFile) {
#ifdef _WIN32
  constexpr std::string_view kSeparators = "/\\";
#else
  constexpr std::string_view kSeparators = "/";
#endif
  const std::size_t separator = programFile.find_last_of(kSeparators);
  std::string_view name =
      separator == std::string_view::npos ? programFile : programFile.substr(separator + 1);
  name = name.substr(0, name.find('.'));

  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i) {
    if (title[i] >= 'A' && title[i] <= 'Z') title[i] = static_cast<char>(title[i] - 'A' + 'a');
  }
  return title;
}

}  // namespace tarvimek
