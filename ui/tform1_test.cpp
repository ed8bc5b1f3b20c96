// Tests of the Qt main window on Qt's offscreen platform: the form, the menu, the boxes.
#include "ui/tform1.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "linefiles/test_support.h"

namespace {

namespace fs = std::filesystem;

// One application object for the test process, on a platform that needs no display.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tarvimek_window_test";
    static char* argv[] = {name, nullptr};
    application_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete application_; }

 private:
  QApplication* application_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// What a message box looked like when it came up.
struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  Qt::TextFormat format;
  QStringList buttons;
  bool okIsDefault;
  bool okIsEscape;
  bool parentless;
  QString windowCaption;  // the main window's caption while the box was up
};

// The window with its modal runs answered by the test: the file dialog by `dialogAnswers`
// (a path confirms it, an empty string cancels), every message box with OK.
class AnsweredForm : public TForm1 {
 public:
  std::vector<QString> dialogAnswers;
  std::vector<QStringList> dialogStartFiles;  // what the dialog offered at each run
  std::vector<BoxSeen> boxes;

 protected:
  int RunModal(QDialog& dialog) override {
    if (&dialog == OpenDialog1) {
      dialogStartFiles.push_back(OpenDialog1->selectedFiles());
      if (dialogAnswers.empty()) return QDialog::Rejected;
      const QString answer = dialogAnswers.front();
      dialogAnswers.erase(dialogAnswers.begin());
      if (answer.isEmpty()) return QDialog::Rejected;
      OpenDialog1->selectFile(answer);
      return QDialog::Accepted;
    }
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (box == nullptr) return QDialog::Rejected;
    QStringList buttons;
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    QAbstractButton* const ok = box->button(QMessageBox::Ok);
    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->textFormat(), buttons,
                     ok != nullptr && static_cast<QAbstractButton*>(box->defaultButton()) == ok,
                     ok != nullptr && box->escapeButton() == ok, box->parentWidget() == nullptr,
                     windowTitle()});
    return QMessageBox::Ok;
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char kContact[] =
    "QSO:  7085 PH 2024-01-15 1301 QA1XYZ         59 002    QC3WW          57   0123";
const char kDocument[] =
    "Tarvimek   73! QX0QX\r\n<EOH>\r\n"
    "<QSO_DATE:8>20240115 <TIME_ON:4>1301 <FREQ:5>7.085<MODE:3>SSB\r\n"
    "   <CALL:5>QC3WW\r\n   <RST_SENT:2>59\r\n   <RST_RCVD:2>57\r\n<EOR>\r\n";

// Each test gets a folder of its own, holding a three-line log, and leaves the current
// folder as it found it.
class TForm1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temporary_.path();
    log_ = folder_ / "contest.log";
    std::ofstream(log_, std::ios::binary) << "START-OF-LOG: 3.0\r\n" << kContact << "\r\nEND\r\n";
  }

  QString LogPath() const { return QString::fromStdString(log_.string()); }

  // Declared in this order so that the current folder is back before the folder goes.
  const tarvimek::test_support::TemporaryFolder temporary_;
  const tarvimek::test_support::KeptCurrentFolder keptCurrentFolder_;
  fs::path folder_, log_;
};

TEST_F(TForm1Test, TheFormHasItsCaptionPlaceAndOuterSize) {
  AnsweredForm form;
  form.show();
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Tarvimek");
  EXPECT_EQ(form.frameGeometry(), QRect(230, 287, 322, 96));               // no frame offscreen
  EXPECT_EQ(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));  // sizeable
  EXPECT_EQ(form.windowState(), Qt::WindowNoState);
}

TEST_F(TForm1Test, TheWindowCarriesTheBuiltInIconInEverySize) {
  AnsweredForm form;
  const QIcon icon = form.windowIcon();
  std::vector<int> sizes;
  for (const QSize& size : icon.availableSizes()) {
    EXPECT_EQ(size.width(), size.height());
    sizes.push_back(size.width());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64, 128, 256}));
  EXPECT_TRUE(icon.name().isEmpty()) << "not looked up in the icon theme";
  // The picture is the one drawn in data/tarvimek.svg: a white log sheet with a red
  // signal on a blue rounded square.
  const QImage picture = icon.pixmap(256, 256).toImage();
  ASSERT_EQ(picture.size(), QSize(256, 256));
  EXPECT_EQ(picture.pixelColor(2, 2).alpha(), 0);                     // outside the corner
  EXPECT_EQ(picture.pixelColor(20, 128), QColor(0x1d, 0x4f, 0x7c));   // the square
  EXPECT_EQ(picture.pixelColor(110, 160), QColor(0xff, 0xff, 0xff));  // the sheet
  EXPECT_EQ(picture.pixelColor(96, 184), QColor(0xe8, 0x42, 0x3b));   // the signal
}

TEST_F(TForm1Test, TheLabelIsARedReminderAt40By16BelowTheMenu) {
  AnsweredForm form;
  form.show();
  const QLabel* label = form.Label1;
  EXPECT_EQ(label->objectName(), "Label1");
  EXPECT_EQ(label->text(), QString::fromUtf8("Не забываем делать копию основного лога!!!"));
  EXPECT_EQ(label->parentWidget(), form.centralWidget());
  EXPECT_EQ(label->pos(), QPoint(40, 16));
  EXPECT_EQ(label->size(), label->sizeHint());  // sized to its text
  EXPECT_GE(form.centralWidget()->y(), form.MainMenu1->height());
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(label->font().family(), "MS Sans Serif");
  EXPECT_EQ(label->font().pointSize(), 8);
}

TEST_F(TForm1Test, TheReminderIsPaintedRedOnTheButtonFaceColour) {
  AnsweredForm form;
  form.show();
  const QImage client = form.centralWidget()->grab().toImage();
  const QColor buttonFace = form.palette().color(QPalette::Button);
  EXPECT_EQ(client.pixelColor(2, 2), buttonFace);

  const QRect labelArea = form.Label1->geometry();
  int red = 0;
  int redOutside = 0;
  for (int y = 0; y < client.height(); ++y) {
    for (int x = 0; x < client.width(); ++x) {
      const QColor c = client.pixelColor(x, y);
      const bool reddish = c.red() > 160 && c.green() < 90 && c.blue() < 90;
      if (!reddish) continue;
      (labelArea.contains(x, y) ? red : redOutside) += 1;
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_EQ(redOutside, 0);
}

TEST_F(TForm1Test, TheMenuHoldsFileWithOpenAndExitThenTheHiddenFireCommand) {
  AnsweredForm form;
  form.show();
  EXPECT_EQ(form.MainMenu1->objectName(), "MainMenu1");
  EXPECT_EQ(form.MainMenu1, form.menuBar());
  EXPECT_FALSE(form.MainMenu1->isNativeMenuBar());
  EXPECT_EQ(form.MainMenu1->actions(), (QList<QAction*>{form.File1->menuAction(), form.N3}));
  EXPECT_EQ(form.File1->objectName(), "File1");
  EXPECT_EQ(form.File1->title(), "&File");
  EXPECT_EQ(form.File1->actions(), (QList<QAction*>{form.Open1, form.Exit1}));
  EXPECT_EQ(form.Open1->text(), "&Open");
  EXPECT_EQ(form.Exit1->text(), "&Exit");
  EXPECT_EQ(form.N3->text(), QString::fromUtf8("Огонь"));
  EXPECT_FALSE(form.N3->isVisible());
  for (QAction* item : {form.File1->menuAction(), form.Open1, form.Exit1, form.N3}) {
    EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
    EXPECT_FALSE(item->isCheckable()) << item->text().toStdString();
    EXPECT_TRUE(item->icon().isNull()) << item->text().toStdString();
    EXPECT_FALSE(item->isSeparator()) << item->text().toStdString();
  }
}

TEST_F(TForm1Test, TheOpenDialogKeepsQtDefaultsForOneExistingFile) {
  AnsweredForm form;
  const QFileDialog* dialog = form.OpenDialog1;
  EXPECT_EQ(dialog->objectName(), "OpenDialog1");
  EXPECT_EQ(dialog->parentWidget(), &form);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog->windowTitle(), "Open");  // none of ours: Qt's standard title
}

TEST_F(TForm1Test, OpenShowsTheFireCommandAndEntersTheLogsFolder) {
  AnsweredForm form;
  form.show();
  form.dialogAnswers = {LogPath()};
  form.Open1->trigger();
  EXPECT_TRUE(form.N3->isVisible());
  ASSERT_NE(form.Commands().SourceLines(), nullptr);
  EXPECT_EQ(form.Commands().SourceLines()->LineCount(), 3);
  EXPECT_EQ(fs::current_path(), folder_);
  EXPECT_EQ(form.windowTitle(), "Tarvimek");
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(TForm1Test, TheDialogStartsAtThePathConfirmedLastAndCancelKeepsIt) {
  AnsweredForm form;
  form.dialogAnswers = {LogPath(), QString(), QString()};
  form.Open1->trigger();
  form.Open1->trigger();  // cancelled
  form.Open1->trigger();
  ASSERT_EQ(form.dialogStartFiles.size(), 3u);
  EXPECT_EQ(form.dialogStartFiles[1], QStringList{LogPath()});
  EXPECT_EQ(form.dialogStartFiles[2], QStringList{LogPath()});
  EXPECT_TRUE(form.N3->isVisible());
}

TEST_F(TForm1Test, AFolderOrAMissingFileLeavesTheFireCommandHidden) {
  AnsweredForm form;
  fs::create_directory(folder_ / "sub");
  form.dialogAnswers = {QString::fromStdString((folder_ / "sub").string()),
                        QString::fromStdString((folder_ / "missing.log").string())};
  form.Open1->trigger();
  form.Open1->trigger();
  EXPECT_FALSE(form.N3->isVisible());
  EXPECT_TRUE(form.boxes.empty());
  EXPECT_EQ(form.Commands().SourceLines(), nullptr);
  EXPECT_NE(fs::current_path(), folder_);
}

// The log is read from its folder; an Open in another folder that loads nothing leaves
// the folder where "Огонь" writes as it was.
TEST_F(TForm1Test, AnOpenThatLoadsNothingElsewhereLeavesUAdiBesideTheLog) {
  AnsweredForm form;
  form.show();
  const fs::path other = folder_ / "other";
  fs::create_directories(other / "sub");
  std::ofstream(other / "U.adi", std::ios::binary) << "B's own\r\n";
  form.dialogAnswers = {LogPath(), QString::fromStdString((other / "missing.log").string()),
                        QString::fromStdString((other / "sub").string())};
  form.Open1->trigger();
  form.Open1->trigger();
  form.Open1->trigger();
  EXPECT_EQ(fs::current_path(), folder_);
  form.N3->trigger();
  EXPECT_EQ(ReadFile(folder_ / "U.adi"), kDocument);
  EXPECT_EQ(ReadFile(other / "U.adi"), "B's own\r\n");
  EXPECT_FALSE(fs::exists(other / "sub" / "U.adi"));
}

TEST_F(TForm1Test, FireWritesTheDocumentShowsTheMessageAndCloses) {
  AnsweredForm form;
  form.show();
  form.dialogAnswers = {LogPath()};
  form.Open1->trigger();
  form.N3->trigger();

  EXPECT_EQ(ReadFile(folder_ / "U.adi"), kDocument);
  ASSERT_EQ(form.boxes.size(), 1u);
  const BoxSeen& box = form.boxes[0];
  EXPECT_EQ(box.title, "tarvimek_window_test");
  EXPECT_EQ(box.title, form.ApplicationTitle());
  EXPECT_EQ(box.text, QString::fromUtf8("Готово! имя Файла - U.adi"));
  EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  EXPECT_EQ(box.format, Qt::PlainText);
  EXPECT_EQ(box.buttons, QStringList{"OK"});
  EXPECT_TRUE(box.okIsDefault);
  EXPECT_TRUE(box.okIsEscape);
  EXPECT_TRUE(box.parentless);
  EXPECT_EQ(box.windowCaption, "2");  // the last line index, while the box is up
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TForm1Test, AFailedSaveShowsTheErrorBoxAndKeepsTheWindowOpen) {
  AnsweredForm form;
  form.show();
  form.dialogAnswers = {LogPath()};
  form.Open1->trigger();
  fs::create_directory(folder_ / "U.adi");
  form.N3->trigger();

  ASSERT_EQ(form.boxes.size(), 1u);
  const BoxSeen& box = form.boxes[0];
  EXPECT_EQ(box.title, "tarvimek_window_test");
  EXPECT_EQ(box.text, "Cannot create file U.adi.");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.format, Qt::PlainText);
  EXPECT_EQ(box.buttons, QStringList{"OK"});
  EXPECT_TRUE(box.okIsDefault);
  EXPECT_TRUE(box.okIsEscape);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.N3->isVisible());
  EXPECT_EQ(form.windowTitle(), "2");
  EXPECT_NE(form.Commands().SourceLines(), nullptr);

  fs::remove(folder_ / "U.adi");
  form.N3->trigger();
  EXPECT_EQ(ReadFile(folder_ / "U.adi"), kDocument);
  EXPECT_EQ(form.boxes.size(), 2u);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TForm1Test, ExitClosesTheWindow) {
  AnsweredForm form;
  form.show();
  form.Exit1->trigger();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.boxes.empty());
  EXPECT_FALSE(fs::exists(folder_ / "U.adi"));
}

// The real modal runs, answered from the event loop they run: the file dialog takes a
// path, the error box is looked at and dismissed with Escape.
TEST_F(TForm1Test, TheRealDialogAndErrorBoxRunModally) {
  TForm1 form;
  form.show();
  fs::create_directory(folder_ / "U.adi");
  std::vector<std::string> seen;
  std::function<void()> answer = [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      seen.push_back("dialog");
      dialog->selectFile(LogPath());
      QMetaObject::invokeMethod(dialog, "accept");  // the Open button's slot
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.push_back(box->windowTitle().toStdString() + "|" + box->text().toStdString() + "|" +
                     std::to_string(box->icon()));
      box->reject();  // what Escape does
    } else {
      QTimer::singleShot(10, answer);  // not up yet
    }
  };
  QTimer::singleShot(0, answer);
  form.Open1->trigger();
  EXPECT_TRUE(form.N3->isVisible());
  QTimer::singleShot(0, answer);
  form.N3->trigger();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"dialog", "tarvimek_window_test|Cannot create file U.adi.|" +
                                                    std::to_string(QMessageBox::Critical)}));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The real dialog answers a name that does not exist with its own notice and stays open;
// the current folder stays until a log has loaded.
TEST_F(TForm1Test, TheRealDialogRefusesAMissingNameAndStaysOpen) {
  TForm1 form;
  form.show();
  const fs::path start = fs::current_path();
  const QString missing = QString::fromStdString((folder_ / "missing.log").string());
  std::vector<std::string> seen;
  std::function<void()> answer = [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (dialog != nullptr && seen.empty()) {
      seen.push_back("dialog");
      dialog->selectFile(missing);
      QTimer::singleShot(0, answer);
      QMetaObject::invokeMethod(dialog, "accept");  // returns once the notice is gone
      seen.push_back(dialog->isVisible() ? "still open" : "closed");
    } else if (box != nullptr) {
      seen.push_back(box->parentWidget() == form.OpenDialog1 &&
                             box->text().contains(QStringLiteral("missing.log"))
                         ? "notice"
                         : "other box: " + box->text().toStdString());
      QTimer::singleShot(10, answer);
      box->reject();
    } else if (dialog != nullptr && seen.back() == "still open") {
      seen.push_back("dialog again");
      dialog->selectFile(LogPath());
      QMetaObject::invokeMethod(dialog, "accept");
    } else {
      QTimer::singleShot(10, answer);  // not up yet
    }
  };
  QTimer::singleShot(0, answer);
  form.Open1->trigger();
  // The first answer waits in accept() while the notice is up, and finds the dialog still
  // open once the notice is gone.
  EXPECT_EQ(seen, (std::vector<std::string>{"dialog", "notice", "still open", "dialog again"}));
  EXPECT_TRUE(form.N3->isVisible());
  EXPECT_EQ(fs::current_path(), folder_);
  EXPECT_NE(start, folder_);
}

}  // namespace
