// tarvimek_window_bench: times the window's Open and "Огонь" on a log, on Qt's offscreen
// platform, with the dialog and the message box answered at once.
#include <sys/resource.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/tform1.h"

namespace {

// The form with its modal runs answered without a user: the dialog confirms `log`, every
// message box is dismissed.
class BenchForm : public TForm1 {
 public:
  explicit BenchForm(QString log) : log_(std::move(log)) {}
  int boxes = 0;

 protected:
  int RunModal(QDialog& dialog) override {
    if (&dialog == OpenDialog1) {
      OpenDialog1->selectFile(log_);
      return QDialog::Accepted;
    }
    ++boxes;
    return QMessageBox::Ok;
  }

 private:
  QString log_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time the process has used so far, user and system together.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: tarvimek_window_bench LOGFILE [RUNS]\n", stderr);
    return 2;
  }
  const QString log = QFile::decodeName(argv[1]);
  const int runs = argc == 3 ? std::atoi(argv[2]) : 3;

  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);

  for (int run = 1; run <= runs; ++run) {
    BenchForm form(log);
    form.show();
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    form.Open1Click();
    const double open = SecondsSince(start);
    form.N3Click();
    const double total = SecondsSince(start);
    const double cpu = CpuSeconds() - cpuStart;
    // One box: the completion message. Anything else was an error.
    if (form.boxes != 1 || form.isVisible() || form.windowTitle().isEmpty()) {
      std::fprintf(stderr, "tarvimek_window_bench: the conversion did not complete\n");
      return 1;
    }
    std::printf("run %d: Open %.2f s + Огонь %.2f s = elapsed %.2f s, CPU %.2f s, caption %s\n",
                run, open, total - open, total, cpu, form.windowTitle().toUtf8().constData());
  }
  return 0;
}
