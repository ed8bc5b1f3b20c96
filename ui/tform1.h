// The main window in Qt: the form with its label and menu, carrying out the window commands.
#pragma once

#include <QMainWindow>
#include <QString>
#include <optional>
#include <string>

#include "ui/window_commands.h"

class QAction;
class QDialog;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QMessageBox;

// The one main window. Its components keep the names the form designer gave them; each
// menu item's handler runs its command through the top-level error handler.
class TForm1 : public QMainWindow, private tarvimek::CommandWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  QLabel* Label1;
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* Open1;
  QAction* Exit1;
  QAction* N3;
  QFileDialog* OpenDialog1;

  // The caption of both message boxes, from the program file's name.
  const QString& ApplicationTitle() const { return applicationTitle_; }
  // The state the commands keep.
  const tarvimek::WindowCommands& Commands() const { return commands_; }

 public slots:
  void Open1Click();
  void N3Click();
  void Exit1Click();

 protected:
  // Runs a modal dialog or message box and returns its result. Tests override it to
  // answer without a user.
  virtual int RunModal(QDialog& dialog);

  bool event(QEvent* e) override;

 private:
  std::optional<std::string> RunOpenDialog() override;
  bool MakeFolderOfPathCurrent(const std::string& path) override;
  bool IsExistingFile(const std::string& path) override;
  void SetCaption(const std::string& caption) override;
  void ShowFireCommand() override;
  void ShowMessage(const std::string& text) override;
  void ShowErrorBox(const std::string& text) override;
  void CloseWindow() override;

  void RunMessageBox(const std::string& text, bool critical);

  QString applicationTitle_;
  QString fileName_;  // the path confirmed last in OpenDialog1
  bool outerSizeFitted_ = false;
  tarvimek::WindowCommands commands_;
};

// The main window, once the program has made it.
extern TForm1* Form1;
