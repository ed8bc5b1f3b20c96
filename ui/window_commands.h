// The main window's state and its three menu commands, free of any desktop toolkit.
//
// A toolkit's main window implements CommandWindow (the few things the commands need a
// window to do), owns one WindowCommands, and binds each menu item to a handler that
// runs the command through RunHandler. Every rule of the commands lives here, so each
// toolkit's window stays a thin shell and the rules are tested once, with a fake window.
//
// Text crossing this interface is std::string: paths are the bytes the file layer takes
// (UTF-8 on Linux), captions and messages are UTF-8.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "linefiles/line_list.h"

namespace tarvimek {

// What the commands need of the main window. Every call happens on the window's one
// thread, inside a menu handler. None of these may throw anything but std::bad_alloc.
class CommandWindow {
 public:
  virtual ~CommandWindow() = default;

  // Runs the modal file-open dialog. Returns the full path the user confirmed, or nothing
  // when the user cancelled. The dialog asks for an existing file and answers a missing
  // name itself, but the confirmed path may still be gone, or be no regular file, by the
  // time the commands look. The dialog offers the path confirmed last as its starting
  // file name; a cancelled run leaves that as it was. It never changes the current
  // folder: the commands decide that.
  virtual std::optional<std::string> RunOpenDialog() = 0;

  // Makes the folder that holds `path` the process's current folder. Returns false, with
  // the current folder unchanged, when that folder cannot be entered.
  virtual bool MakeFolderOfPathCurrent(const std::string& path) = 0;

  // True only when `path` names an existing regular file (a link to one counts); false
  // for a missing path, a folder and anything else that is not a regular file.
  virtual bool IsExistingFile(const std::string& path) = 0;

  // Shows `caption` as the window's caption; it must reach the window system at once.
  virtual void SetCaption(const std::string& caption) = 0;

  // Shows the hidden top-level menu command "Огонь"; harmless when it shows already.
  virtual void ShowFireCommand() = 0;

  // The plain message box: modal, the application title as caption, no icon, one OK
  // button that is both default and cancel. Returns when the user dismisses it.
  virtual void ShowMessage(const std::string& text) = 0;

  // The error box: as ShowMessage, with the system's stop (critical) icon. `text` is
  // final: ErrorBoxText has been applied to it.
  virtual void ShowErrorBox(const std::string& text) = 0;

  // Closes the main window, which ends the program; asks nothing and saves nothing.
  virtual void CloseWindow() = 0;
};

// The completion message of a successful conversion.
inline constexpr std::string_view CompletionMessage = "Готово! имя Файла - U.adi";

// The state and the commands of the main window.
//
// The commands throw; they catch nothing. A window runs each of them through RunHandler,
// which shows an escaping error in the error box and leaves the state as the failed
// command left it.
class WindowCommands {
 public:
  // How often at most the progress display pushes a caption to the window during a
  // conversion. Zero pushes every index.
  static constexpr std::chrono::milliseconds DefaultCaptionInterval{20};

  explicit WindowCommands(CommandWindow& window,
                          std::chrono::milliseconds captionInterval = DefaultCaptionInterval);

  // Open: runs the dialog; when the confirmed path names an existing file, loads it into
  // a new list, makes the file's folder current and only then makes the list SourceLines
  // and shows "Огонь". An Open that loads nothing (cancelled, a missing path, a folder, a
  // failed load) changes neither SourceLines nor the current folder, so "U.adi" always
  // goes beside the log it comes from. Throws what LoadLines throws, and "Cannot open
  // file PATH" when the loaded file's folder cannot be entered.
  void Open1Click();

  // "Огонь": converts SourceLines with the caption showing each line index (see
  // ProgressCaption), keeps the result as AdifLines, saves it as "U.adi" in the current
  // folder (the folder of the log, see Open1Click), releases both lists, shows the
  // completion message and closes the window.
  // On a failure SourceLines stays, so the command can run again. Does nothing when no
  // log has been loaded (the menu item is hidden then). Throws what RunConversion and
  // SaveLines throw.
  void N3Click();

  // Exit: closes the window.
  void Exit1Click();

  // The lines of the log read last, or null when none is loaded.
  const LineList* SourceLines() const { return sourceLines_ ? &*sourceLines_ : nullptr; }
  // The document of a conversion whose save failed, or null.
  const LineList* AdifLines() const { return adifLines_ ? &*adifLines_ : nullptr; }
  // Whether "Огонь" has been shown.
  bool FireCommandVisible() const { return fireCommandVisible_; }

 private:
  CommandWindow& window_;
  std::chrono::milliseconds captionInterval_;
  std::optional<LineList> sourceLines_;
  std::optional<LineList> adifLines_;
  bool fireCommandVisible_ = false;
};

// The progress display of a conversion: told every line index, it sets the caption to
// the index in decimal, pushing to the window at most once per `interval` (the first
// index at once); Finish() then makes sure the caption shows the last index reported.
// Reading the clock costs more than examining a short line, so the clock is read only
// once every `reportsPerClockRead` reports; a zero interval pushes every index.
class ProgressCaption {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  static constexpr int DefaultReportsPerClockRead = 256;

  ProgressCaption(CommandWindow& window, std::chrono::milliseconds interval, Now now = &Clock::now,
                  int reportsPerClockRead = DefaultReportsPerClockRead);

  void Report(std::int64_t index);
  void Finish();

 private:
  void Push(std::int64_t index);

  CommandWindow& window_;
  Clock::duration interval_;
  Now now_;
  int reportsPerClockRead_;
  int reportsSinceClockRead_ = 0;
  std::int64_t reported_ = -1;
  std::int64_t shown_ = -1;
  Clock::time_point lastPush_{};
  bool pushedAny_ = false;
};

// The top-level error handler: runs `handler`; an exception escaping from it is shown
// in the window's error box, its text from CurrentErrorMessage() and ErrorBoxText().
// Every menu handler of a window runs through this one function.
void RunHandler(CommandWindow& window, const std::function<void()>& handler) noexcept;

// The error box text for `message`: a full stop is appended when the message is not
// empty and its last byte, as an unsigned value, is above '.' (0x2E).
std::string ErrorBoxText(std::string message);

// The application title from the program file's path: the name after the last '/'
// (on Windows also '\\'), cut before its first '.', with every ASCII letter after the
// first byte lowered ("CONVERT.EXE" gives "Convert"). Bytes outside ASCII are left as
// they are, so a UTF-8 name keeps its non-Latin letters unchanged.
std::string ApplicationTitle(std::string_view programFile);

}  // namespace tarvimek
