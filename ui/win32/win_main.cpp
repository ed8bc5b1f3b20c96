// tarvimek.exe: the Windows window program; shows the main window and runs until it is closed.
#include <string>

#include "linefiles/error.h"
#include "linefiles/file_names_windows.h"
#include "ui/win32/tform1.h"
#include "ui/win32/wide_text.h"
#include "ui/window_commands.h"

namespace {

// The application title from the program file's name ("TARVIMEK.EXE" gives "Tarvimek").
std::wstring ApplicationTitle() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  using tarvimek::win32::Utf8FromWide;
  using tarvimek::win32::WideFromUtf8;
  return WideFromUtf8(tarvimek::ApplicationTitle(Utf8FromWide(path)));
}

}  // namespace

// The program reads no command line.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // The dialog answers in UTF-16; the file layer gets its paths as UTF-8 and still uses the
  // 8-bit calls wherever the ANSI code page can carry the name.
  tarvimek::SetFileNameEncoding(tarvimek::FileNameEncoding::Utf8);
  const std::wstring title = ApplicationTitle();
  try {
    TForm1 form(instance, title);
    Form1 = &form;
    form.Show(showCommand);
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    Form1 = nullptr;
    return static_cast<int>(message.wParam);
  } catch (...) {
    Form1 = nullptr;
    const std::string text = tarvimek::ErrorBoxText(tarvimek::CurrentErrorMessage());
    ::MessageBoxW(nullptr, tarvimek::win32::WideFromUtf8(text).c_str(), title.c_str(),
                  MB_OK | MB_ICONSTOP);
    return 1;
  }
}
