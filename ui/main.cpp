// tarvimek: the window program; shows the main window and runs until it is closed.
#include <QApplication>
#include <csignal>

#include "ui/tform1.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A file-size limit must end in "Stream write error", not in a killed process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // The program reads no command line, Qt's own options included: Qt is handed the
  // program's name alone.
  char fallbackName[] = "tarvimek";
  char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
  int qtArgc = 1;
  QApplication application(qtArgc, qtArgv);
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
