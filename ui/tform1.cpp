// The main window in Qt: builds the form and carries out what the window commands ask.
#include "ui/tform1.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>

TForm1* Form1 = nullptr;

namespace {

// The form as designed, in pixels at 96 per inch: the outer frame's place and size.
constexpr QPoint kOuterPlace(230, 287);
constexpr QSize kOuterSize(322, 96);
constexpr QPoint kLabelPlace(40, 16);

const char kCaption[] = "Tarvimek";
const char kReminder[] = "Не забываем делать копию основного лога!!!";

// The application icon in every size built into the program.
QIcon ProgramIcon() {
  QIcon icon;
  const QDir sizes(QStringLiteral(":/icons/hicolor"));
  for (const QString& size : sizes.entryList(QDir::Dirs)) {
    icon.addFile(sizes.filePath(size + QStringLiteral("/apps/tarvimek.png")));
  }
  return icon;
}

QString ProgramFileTitle() {
  const QByteArray programFile = QFile::encodeName(QCoreApplication::applicationFilePath());
  return QString::fromStdString(tarvimek::ApplicationTitle(programFile.toStdString()));
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), applicationTitle_(ProgramFileTitle()), commands_(*this) {
  setObjectName("Form1");
  setWindowTitle(QString::fromUtf8(kCaption));
  setWindowIcon(ProgramIcon());
  move(kOuterPlace);
  resize(kOuterSize);

  // The client area: the window's colour and font, with the reminder on it.
  auto* client = new QWidget(this);
  client->setObjectName("ClientArea");
  QPalette buttonFace = client->palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  client->setPalette(buttonFace);
  client->setAutoFillBackground(true);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  client->setFont(font);
  setCentralWidget(client);

  Label1 = new QLabel(QString::fromUtf8(kReminder), client);
  Label1->setObjectName("Label1");
  Label1->setTextFormat(Qt::PlainText);
  QPalette red = Label1->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  Label1->setPalette(red);
  Label1->move(kLabelPlace);
  Label1->adjustSize();

  // The menu stays in the window, also on desktops with a global menu bar, so that the
  // outer size holds it as designed.
  MainMenu1 = menuBar();
  MainMenu1->setObjectName("MainMenu1");
  MainMenu1->setNativeMenuBar(false);
  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  File1->setObjectName("File1");
  File1->menuAction()->setObjectName("File1Item");
  Open1 = File1->addAction(QStringLiteral("&Open"));
  Open1->setObjectName("Open1");
  Exit1 = File1->addAction(QStringLiteral("&Exit"));
  Exit1->setObjectName("Exit1");
  N3 = MainMenu1->addAction(QString::fromUtf8("Огонь"));
  N3->setObjectName("N3");
  N3->setVisible(false);
  connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
  connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
  connect(N3, &QAction::triggered, this, &TForm1::N3Click);

  // Qt's own dialog everywhere, so it behaves the same on every desktop. It takes existing
  // files only: a mistyped name gets the dialog's own notice and the dialog stays open.
  // It leaves the current folder alone; the Open command moves it with a loaded log.
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
}

TForm1::~TForm1() = default;

void TForm1::Open1Click() {
  tarvimek::RunHandler(*this, [this] { commands_.Open1Click(); });
}

void TForm1::N3Click() {
  tarvimek::RunHandler(*this, [this] { commands_.N3Click(); });
}

void TForm1::Exit1Click() {
  tarvimek::RunHandler(*this, [this] { commands_.Exit1Click(); });
}

int TForm1::RunModal(QDialog& dialog) { return dialog.exec(); }

bool TForm1::event(QEvent* e) {
  const bool result = QMainWindow::event(e);
  // Qt sizes the inside of a window; the design gives the outside. The frame's size is
  // known once a window manager has framed the window, so the inside is fitted then,
  // once. Without a frame the inside is the outside and nothing needs fitting.
  if (!outerSizeFitted_ && isVisible() &&
      (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show)) {
    const QSize frame = frameGeometry().size() - geometry().size();
    if (!frame.isNull()) {
      outerSizeFitted_ = true;
      resize(kOuterSize - frame);
    }
  }
  return result;
}

std::optional<std::string> TForm1::RunOpenDialog() {
  if (!fileName_.isEmpty()) OpenDialog1->selectFile(fileName_);
  const int result = RunModal(*OpenDialog1);
  // Enter pressed while the dialog's name completion list shows closes the dialog but
  // leaves the list open, and the list would take the next key or click meant for the
  // window; no other popup can be open once the dialog has returned.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList files = OpenDialog1->selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  fileName_ = files.constFirst();
  return QFile::encodeName(fileName_).toStdString();
}

bool TForm1::MakeFolderOfPathCurrent(const std::string& path) {
  const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path)));
  return QDir::setCurrent(file.absolutePath());
}

bool TForm1::IsExistingFile(const std::string& path) {
  return QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).isFile();
}

void TForm1::SetCaption(const std::string& caption) {
  // Qt hands a new title to the window system at once (on X11 it flushes the request),
  // so the caption shows while the conversion holds the event loop; no events are
  // taken here, so no other command can start in between.
  setWindowTitle(QString::fromStdString(caption));
}

void TForm1::ShowFireCommand() { N3->setVisible(true); }

void TForm1::ShowMessage(const std::string& text) { RunMessageBox(text, false); }

void TForm1::ShowErrorBox(const std::string& text) { RunMessageBox(text, true); }

void TForm1::RunMessageBox(const std::string& text, bool critical) {
  // No parent: the box is centred on the screen, and modal to the whole program.
  QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::NoIcon, applicationTitle_,
                  QString::fromStdString(text), QMessageBox::Ok);
  box.setObjectName(critical ? "ErrorBox" : "MessageBox");
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  RunModal(box);
}

void TForm1::CloseWindow() { close(); }
