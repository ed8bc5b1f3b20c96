// The main window in Win32: the form with its label and menu, carrying out the window commands.
#pragma once

#include <string>

#include "linefiles/windows_api.h"
#include "ui/window_commands.h"

// The one main window, a plain Win32 window of the class "TForm1". Its parts keep the
// names the form designer gave them; each menu item's handler runs its command through
// the top-level error handler. Everything is UTF-16 towards Windows, so the Cyrillic
// texts show on any system, and UTF-8 towards the commands.
class TForm1 : public tarvimek::CommandWindow {
 public:
  // The menu items' command identifiers.
  static constexpr UINT Open1 = 101;
  static constexpr UINT Exit1 = 102;
  static constexpr UINT N3 = 103;

  // Makes the window as its form description gives it, not yet shown. `applicationTitle`
  // is the caption of both message boxes. Throws std::runtime_error when Windows refuses.
  TForm1(HINSTANCE instance, std::wstring applicationTitle);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;
  ~TForm1() override;

  // Shows the window in the state the program was started with (SW_SHOWNORMAL,
  // SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, ...).
  void Show(int showCommand);

  // The window, or null once it has been closed.
  HWND Handle() const { return handle_; }

  HWND Label1 = nullptr;
  HMENU MainMenu1 = nullptr;
  HMENU File1 = nullptr;

  void Open1Click();
  void N3Click();
  void Exit1Click();

  const std::wstring& ApplicationTitle() const { return applicationTitle_; }
  // The path confirmed last in the open dialog, its starting file name next time.
  const std::wstring& OpenDialog1FileName() const { return openDialog1FileName_; }
  const tarvimek::WindowCommands& Commands() const { return commands_; }

 private:
  std::optional<std::string> RunOpenDialog() override;
  bool MakeFolderOfPathCurrent(const std::string& path) override;
  bool IsExistingFile(const std::string& path) override;
  void SetCaption(const std::string& caption) override;
  void ShowFireCommand() override;
  void ShowMessage(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  void CloseWindow() override;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  std::wstring applicationTitle_;
  std::wstring openDialog1FileName_;
  bool fireShown_ = false;
  tarvimek::WindowCommands commands_;
};

// The main window, once the program has made it.
extern TForm1* Form1;
