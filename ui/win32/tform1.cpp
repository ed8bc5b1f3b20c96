// The Win32 main window: its form description, its menu and how it carries out the commands.
#include "ui/win32/tform1.h"

#include <commdlg.h>

#include <stdexcept>
#include <string_view>
#include <utility>

#include "ui/win32/wide_text.h"

using tarvimek::win32::Utf8FromWide;
using tarvimek::win32::WideFromUtf8;

TForm1* Form1 = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"TForm1";

// The form description: outer place and size at 96 pixels per inch, frame, caption bar
// and menu bar included.
constexpr int kLeft = 230;
constexpr int kTop = 287;
constexpr int kWidth = 322;
constexpr int kHeight = 96;
constexpr wchar_t kCaption[] = L"Tarvimek";

constexpr int kLabelLeft = 40;
constexpr int kLabelTop = 16;
constexpr wchar_t kLabelText[] = L"Не забываем делать копию основного лога!!!";
constexpr COLORREF kLabelColour = RGB(255, 0, 0);

// The open dialog's path buffer, the terminating zero included.
constexpr DWORD kPathBuffer = 260;

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExW(instance, kClassName, &existing)) return;

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  // The program file's icon (resource 1) is the window's icon as well.
  windowClass.hIcon = static_cast<HICON>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                   ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  windowClass.hIconSm = static_cast<HICON>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                   ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (!::RegisterClassExW(&windowClass)) throw std::runtime_error("cannot register the window");
}

// The folder that holds `path`: the part before its last separator, a drive's root kept
// whole ("C:\" for "C:\log.txt").
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  if (separator == 0 || path[separator - 1] == L':') return path.substr(0, separator + 1);
  return path.substr(0, separator);
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, std::wstring applicationTitle)
    : applicationTitle_(std::move(applicationTitle)), commands_(*this) {
  RegisterWindowClass(instance, &TForm1::WindowProc);

  // The system's default GUI font (MS Sans Serif 8 or its stand-in), not the bold system
  // font a plain window would draw with.
  font_ = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));

  MainMenu1 = ::CreateMenu();
  File1 = ::CreatePopupMenu();
  // Access keys as the menu would assign them: F, O and E; "Огонь" has none.
  ::AppendMenuW(File1, MF_STRING, Open1, L"&Open");
  ::AppendMenuW(File1, MF_STRING, Exit1, L"&Exit");
  ::AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(File1), L"&File");

  handle_ = ::CreateWindowExW(0, kClassName, kCaption, WS_OVERLAPPEDWINDOW, kLeft, kTop, kWidth,
                              kHeight, nullptr, MainMenu1, instance, this);
  if (handle_ == nullptr) {
    ::DestroyMenu(MainMenu1);
    throw std::runtime_error("cannot create the window");
  }

  Label1 =
      ::CreateWindowExW(0, L"STATIC", kLabelText, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                        kLabelLeft, kLabelTop, 0, 0, handle_, nullptr, instance, nullptr);
  ::SendMessageW(Label1, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // The label sizes itself to its one line of text.
  RECT text{};
  const HDC context = ::GetDC(Label1);
  const HGDIOBJ previous = ::SelectObject(context, font_);
  ::DrawTextW(context, kLabelText, -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(context, previous);
  ::ReleaseDC(Label1, context);
  ::SetWindowPos(Label1, nullptr, 0, 0, text.right - text.left, text.bottom - text.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TForm1::~TForm1() {
  if (handle_ != nullptr) ::DestroyWindow(handle_);
}

void TForm1::Show(int showCommand) {
  ::ShowWindow(handle_, showCommand);
  ::UpdateWindow(handle_);
}

void TForm1::Open1Click() {
  tarvimek::RunHandler(*this, [this] { commands_.Open1Click(); });
}

void TForm1::N3Click() {
  tarvimek::RunHandler(*this, [this] { commands_.N3Click(); });
}

void TForm1::Exit1Click() {
  tarvimek::RunHandler(*this, [this] { commands_.Exit1Click(); });
}

std::optional<std::string> TForm1::RunOpenDialog() {
  // The last confirmed path is the starting file name; a longer one than the buffer
  // holds is not offered at all.
  wchar_t path[kPathBuffer] = {};
  if (openDialog1FileName_.size() < kPathBuffer) {
    openDialog1FileName_.copy(path, openDialog1FileName_.size());
  }
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = handle_;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kPathBuffer;
  // No filter, no title, no starting folder. A typed name must exist: the dialog answers
  // a missing one itself and stays open. The dialog must not change the current folder
  // (OFN_NOCHANGEDIR): the Open command moves it only once the log has loaded.
  dialog.Flags =
      OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  openDialog1FileName_ = path;
  return Utf8FromWide(openDialog1FileName_);
}

bool TForm1::MakeFolderOfPathCurrent(const std::string& path) {
  // A bare name is in the current folder already.
  const std::wstring folder = FolderOf(WideFromUtf8(path));
  return folder.empty() || ::SetCurrentDirectoryW(folder.c_str()) != 0;
}

bool TForm1::IsExistingFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void TForm1::SetCaption(const std::string& caption) {
  // WM_SETTEXT repaints the caption bar before it returns.
  ::SetWindowTextW(handle_, WideFromUtf8(caption).c_str());
}

void TForm1::ShowFireCommand() {
  if (fireShown_) return;
  ::AppendMenuW(MainMenu1, MF_STRING, N3, L"Огонь");
  ::DrawMenuBar(handle_);
  fireShown_ = true;
}

void TForm1::ShowMessage(const std::string& text) {
  ::MessageBoxW(handle_, WideFromUtf8(text).c_str(), applicationTitle_.c_str(), MB_OK);
}

void TForm1::ShowErrorBox(const std::string& text) {
  ::MessageBoxW(handle_, WideFromUtf8(text).c_str(), applicationTitle_.c_str(),
                MB_OK | MB_ICONSTOP);
}

void TForm1::CloseWindow() {
  if (handle_ != nullptr) ::DestroyWindow(handle_);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* form = static_cast<TForm1*>(creation->lpCreateParams);
    form->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = handle_;
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && lParam == 0) {  // from the menu
        switch (LOWORD(wParam)) {
          case Open1:
            Open1Click();
            return 0;
          case N3:
            N3Click();
            return 0;
          case Exit1:
            Exit1Click();
            return 0;
        }
      }
      break;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == Label1) {
        const HDC context = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(context, kLabelColour);
        ::SetBkColor(context, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_DESTROY:
      // Closing the main window ends the message loop, and with it the program.
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      handle_ = nullptr;
      Label1 = nullptr;
      MainMenu1 = nullptr;  // destroyed with the window
      File1 = nullptr;
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}
