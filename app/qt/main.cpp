#include <QApplication>
#include <csignal>

#include "engine/interrupt_cleanup.h"
#include "mainwindow/qt/form1.h"
#include "resources/qt/images.h"
#include "app/qt/startup.h"

int main(int argc, char** argv) {
  // A file size limit should fail the run with its status sentence, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  zelk::InstallInterruptCleanup();  // Ctrl+C or a logout leaves no half-written file

  // Qt's own file chooser, the one the French translations reach.
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  zelk::qt::PlatformStartGuard guard;
  QApplication app(argc, argv);
  guard.Started();
  QApplication::setApplicationName(QStringLiteral("Zelk"));
  QApplication::setApplicationVersion(QStringLiteral("2.0"));
  QApplication::setDesktopFileName(QStringLiteral("zelk"));
  QApplication::setWindowIcon(zelk::qt::AboutWindowIcon(app.devicePixelRatio()));
  zelk::qt::UseFrench(app);
  zelk::qt::ChooseWindowsFont();

  zelk::qt::Form1 form1;
  form1.show();
  return app.exec();
}
