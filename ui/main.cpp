// tarvimek: the window program; shows the main window and runs until it is closed.
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "ui/tform1.h"

#ifdef TARVIMEK_CHECK_DISPLAY
#include "ui/display_check.h"
#endif

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A file-size limit must end in "Stream write error", not in a killed process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef TARVIMEK_CHECK_DISPLAY
  // Qt aborts when it finds no display to connect to; say why in one line instead.
  std::optional<tarvimek::XServerConnection> probe;
  if (const std::optional<std::string> message = tarvimek::NoDisplayMessage(
          [](const char* name) { return std::getenv(name); },
          [&probe](const std::string& display) { return probe.emplace(display).IsOpen(); })) {
    std::fprintf(stderr, "%s\n", message->c_str());
    return 1;
  }
#endif
  // The program reads no command line, Qt's own options included: Qt is handed the
  // program's name alone.
  char fallbackName[] = "tarvimek";
  char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
  int qtArgc = 1;
  QApplication application(qtArgc, qtArgv);
#ifdef TARVIMEK_CHECK_DISPLAY
  probe.reset();  // Qt holds a connection of its own now
#endif
  QApplication::setApplicationVersion(QStringLiteral(TARVIMEK_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("tarvimek"));

  TForm1 form;
  Form1 = &form;
  // The message boxes have no parent window; they carry the window's icon too.
  QApplication::setWindowIcon(form.windowIcon());
  form.show();
  const int status = QApplication::exec();
  Form1 = nullptr;
  return status;
}
