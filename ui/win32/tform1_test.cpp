// Tests of the Win32 main window: its form description, its menu, its boxes and its closing.
#include "ui/win32/tform1.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win32/wide_text.h"

namespace {

using tarvimek::CommandWindow;
using tarvimek::win32::WideFromUtf8;

// The reported length leaves out the terminating null, so the buffer gets one more place and is
// then cut to the count really copied: the caption "41" gives length 2, a buffer of 3 and a final
// size of 2.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  // Names longer than 63 characters would be cut; the ones compared in these tests, such as
  // "TForm1" and "#32770", fit easily.
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// `position` counts from zero, not a command identifier. The text comes back with its ampersand,
// so expected values read "&File" rather than "File".
std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[64] = {};
  ::GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
  return text;
}

// Drops the messages the test's own window left, the quit request included.
bool TakeQuitRequest(WPARAM* code) {
  MSG message;
  bool quit = false;
  // Messages are removed without being dispatched, so no handler runs here. `code` is written only
  // when a quit request turns up; otherwise the caller's value stays.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      *code = message.wParam;
    }
  }
  return quit;
}

// Gives each test a fresh form that is never shown, and clears the thread's message queue
// afterwards, because all tests share one thread.
class TForm1Test : public ::testing::Test {
 protected:
  TForm1 form{::GetModuleHandleW(nullptr), L"Tarvimek"};
  // TForm1 overrides these functions as private, while CommandWindow declares them public, so the
  // tests can call them only through this base reference.
  CommandWindow& window = form;  // what the commands see of it

  void TearDown() override {
    WPARAM ignored;
    // Closing must come before draining, since it is the closing that leaves the quit request. A
    // request left in the queue would end the next test's modal box at once. This also runs after
    // tests that have already closed the window, so a second close has to be harmless.
    window.CloseWindow();
    TakeQuitRequest(&ignored);
  }
};

TEST_F(TForm1Test, FormDescription) {
  EXPECT_EQ(ClassOf(form.Handle()), L"TForm1");
  EXPECT_EQ(TextOf(form.Handle()), L"Tarvimek");
  RECT outer{};
  ::GetWindowRect(form.Handle(), &outer);
  EXPECT_EQ(outer.left, 230);
  EXPECT_EQ(outer.top, 287);
  EXPECT_EQ(outer.right - outer.left, 322);
  EXPECT_EQ(outer.bottom - outer.top, 96);
  const LONG style = ::GetWindowLongW(form.Handle(), GWL_STYLE);
  // Compared with the whole part rather than with zero, because WS_CAPTION consists of two bits
  // and one of them alone would not make a caption.
  for (LONG part : {WS_CAPTION, WS_THICKFRAME, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX}) {
    EXPECT_EQ(style & part, part) << std::hex << part;
  }
  // A window class may name a system colour instead of a brush, written as the colour index plus
  // one; the one keeps index 0 distinct from "no brush".
  EXPECT_EQ(::GetClassLongPtrW(form.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_NE(::GetClassLongPtrW(form.Handle(), GCLP_HICON), 0) << "the window's own icon";
}

TEST_F(TForm1Test, RedLabelInTheDefaultGuiFont) {
  ASSERT_NE(form.Label1, nullptr);
  EXPECT_EQ(ClassOf(form.Label1), L"Static");
  EXPECT_EQ(TextOf(form.Label1), L"Не забываем делать копию основного лога!!!");
  // Read in screen coordinates, then mapped to the form's client area as two points, so the
  // expected 40 and 16 don't depend on where the window stands.
  RECT place{};
  ::GetWindowRect(form.Label1, &place);
  ::MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 40);
  EXPECT_EQ(place.top, 16);
  // Sized to its text: one line, wide enough for every letter.
  EXPECT_GT(place.right - place.left, 150);
  EXPECT_GE(place.bottom - place.top, 10);
  EXPECT_LE(place.bottom - place.top, 20);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(::SendMessageW(form.Label1, WM_GETFONT, 0, 0)),
            ::GetStockObject(DEFAULT_GUI_FONT));

  // A memory context takes the place of the one a painting label would pass. The form must set the
  // colours on it and return the background brush, which can be checked without drawing anything.
  const HDC context = ::CreateCompatibleDC(nullptr);
  const LRESULT brush =
      ::SendMessageW(form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                     reinterpret_cast<LPARAM>(form.Label1));
  EXPECT_EQ(::GetTextColor(context), RGB(255, 0, 0));
  EXPECT_EQ(::GetBkColor(context), ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), ::GetSysColorBrush(COLOR_BTNFACE));
  ::DeleteDC(context);
}

TEST_F(TForm1Test, MenuWithFileAndTheHiddenCommandShownOnce) {
  EXPECT_EQ(::GetMenu(form.Handle()), form.MainMenu1);
  ASSERT_EQ(::GetMenuItemCount(form.MainMenu1), 1);
  EXPECT_EQ(MenuText(form.MainMenu1, 0), L"&File");
  EXPECT_EQ(::GetSubMenu(form.MainMenu1, 0), form.File1);
  ASSERT_EQ(::GetMenuItemCount(form.File1), 2);
  EXPECT_EQ(MenuText(form.File1, 0), L"&Open");
  EXPECT_EQ(::GetMenuItemID(form.File1, 0), TForm1::Open1);
  EXPECT_EQ(MenuText(form.File1, 1), L"&Exit");
  EXPECT_EQ(::GetMenuItemID(form.File1, 1), TForm1::Exit1);

  // The second call must add nothing: the menu bar goes from one item to two, not three.
  window.ShowFireCommand();
  window.ShowFireCommand();
  ASSERT_EQ(::GetMenuItemCount(form.MainMenu1), 2);
  EXPECT_EQ(MenuText(form.MainMenu1, 1), L"Огонь");
  EXPECT_EQ(::GetMenuItemID(form.MainMenu1, 1), TForm1::N3);
}

TEST_F(TForm1Test, CaptionShowsWhatTheCommandsSet) {
  window.SetCaption("41");
  EXPECT_EQ(TextOf(form.Handle()), L"41");
  window.SetCaption("0");
  EXPECT_EQ(TextOf(form.Handle()), L"0");
}

// What a modal message box showed, read while it was up.
struct BoxSeen {
  bool found = false;
  std::wstring caption;
  std::vector<std::wstring> texts;
  HICON icon = nullptr;
  bool hasOk = false;
  bool hasCancel = false;
  bool ownerDisabled = false;
};

// A timer callback has no parameter for user data, so the box reader finds its target and the
// owner window here. Both are set by WhileBoxIsUp, and `boxSeen` is valid only while it runs.
BoxSeen* boxSeen = nullptr;
HWND boxOwner = nullptr;

BOOL CALLBACK ReadBoxPart(HWND part, LPARAM) {
  if (ClassOf(part) == L"Static" && ::IsWindowVisible(part)) {
    // The static control's type is a value in the low style bits, not a flag, so it is masked out
    // before comparing. An icon control goes to `icon`; other controls count only when they have
    // text.
    if ((::GetWindowLongW(part, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      boxSeen->icon = reinterpret_cast<HICON>(::SendMessageW(part, STM_GETICON, 0, 0));
    } else if (::GetWindowTextLengthW(part) > 0) {
      boxSeen->texts.push_back(TextOf(part));
    }
  }
  return TRUE;
}

BOOL CALLBACK FindBox(HWND candidate, LPARAM) {
  // "#32770" is the system's dialog class, which message boxes use. TRUE moves on to the thread's
  // next window, so the form itself is passed over.
  if (ClassOf(candidate) != L"#32770" || !::IsWindowVisible(candidate)) return TRUE;
  // Once set, later timer ticks stop looking, so the box is read and dismissed just once.
  boxSeen->found = true;
  boxSeen->caption = TextOf(candidate);
  boxSeen->hasOk = ::GetDlgItem(candidate, IDOK) != nullptr;
  boxSeen->hasCancel = ::GetDlgItem(candidate, IDCANCEL) != nullptr;
  boxSeen->ownerDisabled = !::IsWindowEnabled(boxOwner);
  ::EnumChildWindows(candidate, ReadBoxPart, 0);
  // The box's single button is also its cancel button: Esc dismisses it.
  ::PostMessageW(candidate, WM_COMMAND, IDCANCEL, 0);
  // Ends the enumeration. The dismissal was posted, not sent, so the box handles it in its own
  // loop after this callback has returned.
  return FALSE;
}

// Called from the message box's own modal loop, on the thread that opened it; that is why
// searching the current thread's windows is enough.
void CALLBACK LookForBox(HWND, UINT, UINT_PTR, DWORD) {
  if (!boxSeen->found) ::EnumThreadWindows(::GetCurrentThreadId(), FindBox, 0);
}

// Runs `show`, which puts up a modal box, and reads the box while it is up.
BoxSeen WhileBoxIsUp(HWND owner, const std::function<void()>& show) {
  BoxSeen seen;
  boxSeen = &seen;
  boxOwner = owner;
  // Must be started before `show`, which blocks until the box is gone. With no window given, the
  // system chooses the identifier, and the returned one is needed to stop the timer.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, LookForBox);
  show();
  ::KillTimer(nullptr, timer);
  boxSeen = nullptr;
  return seen;
}

TEST_F(TForm1Test, PlainBoxHasTheTitleNoIconAndOneButton) {
  const BoxSeen box = WhileBoxIsUp(
      form.Handle(), [&] { window.ShowMessage(std::string(tarvimek::CompletionMessage)); });
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.caption, L"Tarvimek");
  // Comparing the whole vector also proves that the box holds no other visible text.
  EXPECT_EQ(box.texts, std::vector<std::wstring>{L"Готово! имя Файла - U.adi"});
  EXPECT_EQ(box.icon, nullptr);
  EXPECT_TRUE(box.hasOk);
  EXPECT_FALSE(box.hasCancel);
  EXPECT_TRUE(box.ownerDisabled) << "modal to the main window";
  // The owner must be usable again once the box has gone.
  EXPECT_TRUE(::IsWindowEnabled(form.Handle()));
}

TEST_F(TForm1Test, ErrorBoxHasTheStopIcon) {
  const BoxSeen box = WhileBoxIsUp(
      form.Handle(), [&] { window.ShowErrorBox("Cannot open file C:\\logs\\контест.log."); });
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.caption, L"Tarvimek");
  EXPECT_EQ(box.texts, std::vector<std::wstring>{L"Cannot open file C:\\logs\\контест.log."});
  // System icons are shared, so loading the same one again gives the same handle and comparing
  // handles is enough.
  EXPECT_EQ(box.icon, ::LoadIconW(nullptr, MAKEINTRESOURCEW(32513) /* IDI_HAND */));
  EXPECT_TRUE(box.hasOk);
  EXPECT_FALSE(box.hasCancel);
}

TEST_F(TForm1Test, ExitClosesTheWindowAndEndsTheLoopWithZero) {
  ::SendMessageW(form.Handle(), WM_COMMAND, TForm1::Exit1, 0);
  EXPECT_EQ(form.Handle(), nullptr);
  // Starts at a value other than the expected one, so a zero afterwards must have come from the
  // quit request.
  WPARAM code = 99;
  EXPECT_TRUE(TakeQuitRequest(&code));
  EXPECT_EQ(code, 0u);
}

TEST_F(TForm1Test, CloseButtonEndsTheLoopWithZero) {
  // Kept beforehand because Handle() turns null on closing, and IsWindow needs the old value.
  const HWND handle = form.Handle();
  ::SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(::IsWindow(handle));
  WPARAM code = 99;
  EXPECT_TRUE(TakeQuitRequest(&code));
  EXPECT_EQ(code, 0u);
}

// Sends the command although its menu item is still hidden. N3Click returns early when no log is
// loaded, so the window stays open with its caption unchanged.
TEST_F(TForm1Test, FireWithoutALogDoesNothing) {
  ::SendMessageW(form.Handle(), WM_COMMAND, TForm1::N3, 0);
  EXPECT_NE(form.Handle(), nullptr);
  EXPECT_EQ(TextOf(form.Handle()), L"Tarvimek");
}

// A name the ANSI code page of this system cannot carry, as UTF-8.
std::string NameOutsideAnsiCodePage() {
  for (const char* candidate : {"\xE4\xB8\xAD", "\xD0\x96", "\xCE\xA9"}) {
    const std::wstring wide = WideFromUtf8(candidate);
    // Set when a character has no counterpart in the code page. The no-best-fit flag keeps a
    // lookalike letter from passing as a match.
    BOOL usedDefault = FALSE;
    char buffer[16];
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                          buffer, sizeof buffer, nullptr, &usedDefault);
    if (usedDefault) return std::string("log ") + candidate;
  }
  // No candidate was reported as unmappable, so the test goes on with a plain name.
  return "log";
}

TEST_F(TForm1Test, FileTestAndFolderChangeTakeUtf8Paths) {
  wchar_t base[MAX_PATH + 1];
  ::GetTempPathW(MAX_PATH + 1, base);
  // The temporary path already ends in a backslash. The process number keeps runs at the same time
  // apart.
  const std::string folder = tarvimek::win32::Utf8FromWide(base) + NameOutsideAnsiCodePage() + " " +
                             std::to_string(::GetCurrentProcessId());
  const std::string file = folder + "\\contest.log";
  ASSERT_TRUE(::CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr));
  const HANDLE created = ::CreateFileW(WideFromUtf8(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  ::CloseHandle(created);

  EXPECT_TRUE(window.IsExistingFile(file));
  EXPECT_FALSE(window.IsExistingFile(folder)) << "a folder is no file";
  EXPECT_FALSE(window.IsExistingFile(folder + "\\missing.log"));

  // The current folder belongs to the whole process, so it is put back before cleaning up; Windows
  // also refuses to remove a folder that is still current.
  wchar_t previous[MAX_PATH + 1];
  ::GetCurrentDirectoryW(MAX_PATH + 1, previous);
  EXPECT_TRUE(window.MakeFolderOfPathCurrent(file));
  // A bare name is looked up in the current folder, so finding it proves that the change took
  // place.
  EXPECT_TRUE(window.IsExistingFile("contest.log")) << "the log's folder is current";
  EXPECT_FALSE(window.MakeFolderOfPathCurrent(folder + "\\missing\\deeper.log"));
  EXPECT_TRUE(window.IsExistingFile("contest.log")) << "a folder not entered changes nothing";
  EXPECT_TRUE(window.MakeFolderOfPathCurrent("contest.log")) << "a bare name: already there";
  EXPECT_TRUE(window.IsExistingFile("contest.log"));
  ::SetCurrentDirectoryW(previous);

  ::DeleteFileW(WideFromUtf8(file).c_str());
  ::RemoveDirectoryW(WideFromUtf8(folder).c_str());
}

}  // namespace
