/*
 * Handles the start-up work around the creation of the application object. The guard points stderr
 * at a temporary file and installs a message handler; Started, called directly or by the
 * destructor, undoes both and replays the held text. If Qt reports a fatal platform plugin error
 * in between, the handler restores stderr, prints one line and exits. The remaining functions set
 * up French texts and choose one font for both windows.
 */
#include "app/qt/startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "windowkit/qt/dialog_font.h"
#include "mainwindow/form1_layout.h"
#include "about/form2_layout.h"
#include "mainwindow/main_window_state.h"

namespace zelk::qt {
namespace {

// stderr as it was before the guard, and the file that holds what was written since.
int savedStderr = -1;
std::FILE* held = nullptr;

void RestoreStderr() {
  // A negative descriptor means stderr was not redirected or is already restored, so repeated
  // calls do nothing.
  if (savedStderr < 0) return;
  std::fflush(stderr);
  ::dup2(savedStderr, STDERR_FILENO);
  ::close(savedStderr);
  savedStderr = -1;
}

void ExitWhenNoPlatform(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
    RestoreStderr();
    std::fprintf(stderr, "%s\n", kNoDisplayLine);
    std::fflush(stderr);
    // _Exit runs no destructors or exit handlers, so the held text is dropped instead of being
    // replayed.
    std::_Exit(1);
  }
  if (type == QtFatalMsg) RestoreStderr();  // any other fatal error keeps Qt's own report
  // qt_message_output hands the text to the installed handler, so this one steps aside for the
  // call and then returns.
  qInstallMessageHandler(nullptr);
  qt_message_output(type, context, text);
  qInstallMessageHandler(ExitWhenNoPlatform);
}

// The kinds the chooser shows for what is not a file, which Qt's French translations lack.
class MissingFrench : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // No translation file is loaded into this object, so the base class would report it as empty.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    // A null string tells Qt to ask the next translator.
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    if (qstrcmp(source, "Folder") == 0) return QStringLiteral("Dossier");
    if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Lecteur");
    if (qstrcmp(source, "Unknown") == 0) return QStringLiteral("Inconnu");
    return {};
  }
};

}  // namespace

PlatformStartGuard::PlatformStartGuard() {
  qInstallMessageHandler(ExitWhenNoPlatform);
  std::fflush(stderr);
  held = std::tmpfile();
  // Without a temporary file stderr stays as it is, but the message handler remains in force.
  if (held == nullptr) return;
  savedStderr = ::dup(STDERR_FILENO);
  if (savedStderr < 0 || ::dup2(::fileno(held), STDERR_FILENO) < 0) {
    if (savedStderr >= 0) ::close(savedStderr);
    savedStderr = -1;
  }
}

PlatformStartGuard::~PlatformStartGuard() { Started(); }

// After an explicit call the destructor calls this again; held is null by then, so the text is not
// written twice.
void PlatformStartGuard::Started() {
  qInstallMessageHandler(nullptr);
  RestoreStderr();
  if (held == nullptr) return;
  // The redirected descriptor shares its file offset with held, which therefore stands at the end
  // of what was written.
  std::rewind(held);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, held)) > 0;) std::fwrite(buffer, 1, n, stderr);
  std::fclose(held);
  held = nullptr;
}

void UseFrench(QApplication& app) {
  const QLocale french(QLocale::French, QLocale::France);
  QLocale::setDefault(french);
  auto* translator = new QTranslator(&app);
  if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(translator);
  // Qt asks the latest installed translator first, so this one goes last; it is installed even if
  // the qtbase file fails to load.
  QApplication::installTranslator(new MissingFrench(&app));
}

void ChooseWindowsFont() {
  std::vector<qt::BoxedText> texts = qt::BoxedTexts(Form1Layout());
  const std::vector<qt::BoxedText> about = qt::BoxedTexts(Form2Layout());
  texts.insert(texts.end(), about.begin(), about.end());
  // The status line shows one of the two sentences after a run.
  for (const char* sentence : {kSuccessStatus, kFailureStatus})
    texts.push_back(qt::BoxedTextIn(Form1Layout().Control("Label5"), sentence));
  qt::SetDialogFont(qt::ChooseDialogFont(texts));
}

}  // namespace zelk::qt
