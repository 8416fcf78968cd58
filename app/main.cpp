#include <QApplication>
#include <QIcon>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "file_access.h"
#include "form1.h"

namespace {

// Qt aborts with a crash report when it finds no display; say it plainly instead.
bool DisplayAvailable() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland != nullptr && *wayland != '\0') return true;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  std::string name = display;
  if (name[0] != ':') return true;  // a remote display: let Qt try it
  std::string number = name.substr(1, name.find('.') == std::string::npos ? std::string::npos : name.find('.') - 1);
  struct stat info {};
  return ::stat(("/tmp/.X11-unix/X" + number).c_str(), &info) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "zelk: no graphical display is available (DISPLAY is not set or not reachable).\n");
    return 1;
  }
  // A file size limit should fail the run with its status sentence, not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  zelk::InstallInterruptCleanup();  // Ctrl+C or a logout leaves no half-written file

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zelk"));
  QApplication::setApplicationVersion(QStringLiteral("2.0"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon_about.png")));

  zelk::Form1 form1;
  form1.show();
  return app.exec();
}
