#pragma once

// The main window's Qt tests, one test class: its slots are defined in form1_tests.cpp
// (the window as it starts, its controls, tab order and focus marks),
// form1_interaction_tests.cpp (clicks, keys, choosers, commands, and the windows'
// lifetimes) and form1_accessibility_tests.cpp (what a screen reader is told as it is used).
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "tests/fake_common_dialog.h"
#include "mainwindow/qt/form1.h"
#include "about/qt/form2.h"

namespace zelk::qt {

class Form1Test : public QObject {
  Q_OBJECT

 private:
  // A main window whose choosers answer from a fake, staging into the test's folder.
  struct Window {
    explicit Window(const QString& folder) {
      auto chooser = std::make_unique<testing::FakeCommonDialog>();
      dialog = chooser.get();
      form1 = std::make_unique<Form1>(std::move(chooser), (folder + QStringLiteral("/TEMPZelk")).toStdString());
    }
    void Choose(QPushButton* button, const QString& path) {
      dialog->next = path.toStdString();
      QTest::mouseClick(button, Qt::LeftButton);
    }
    void ShowActive() {
      form1->show();
      form1->activateWindow();
      if (!QTest::qWaitForWindowActive(form1.get())) qWarning("main window did not become active");
    }
    std::unique_ptr<Form1> form1;
    testing::FakeCommonDialog* dialog;
  };

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QString Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qWarning("cannot write test file");
    return path;
  }
  static int OpenAboutWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<Form2*>(widget) != nullptr) ++count;
    return count;
  }
  // Runs the event loop as the program does, failing if it has not ended within a few seconds.
  static bool ProgramEnds() {
    bool timedOut = false;
    QTimer::singleShot(5000, [&] {
      timedOut = true;
      QCoreApplication::exit(1);
    });
    return QApplication::exec() == 0 && !timedOut;
  }

  QTemporaryDir dir_;

 private slots:
  // The desktop's chooser keeps its state in the user's settings: in the test's folder.
  void initTestCase() { qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit()); }
  void cleanup() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<Form2*>(widget) != nullptr) delete widget;
  }

  void initialState();
  void controls_data();
  void controls();
  void statusSentencesFitTheStatusLine();
  void checkBoxCaptionKeepsItsGapFromTheMark();
  void tabOrder_data();
  void tabOrder();
  void everyFocusStopShowsAMark();
  void optionsAreOneExclusivePair();
  void checkBoxCaptionTogglesIt();
  void choosersFillThePathFields();
  void desktopChooserOffersTheLastPath();
  void focusReturnsToTheOpeningButton();
  void desktopChooserSaysWhichFileItAsksFor();
  void choisirButtonsDescribeTheChosenFile();
  void optionsAreOneGroupForAScreenReader();
  void commandsThroughTheWindow();
  void enterClicksTheFocusedButton();
  void escapeDoesNothing();
  void aboutWindowIsSingleAndModeless();
  void quitterEndsTheProgramWithBothWindows();
  void programEndsWhenItsLastWindowCloses();
};

}  // namespace zelk::qt
