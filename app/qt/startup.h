#pragma once

class QApplication;

namespace zelk::qt {

// Qt ends the program with an abort and a page of advice when no platform plugin can
// start (no display, or a display of a kind it has no plugin for), and the libraries it
// tries print their own complaints. While one of these lives, that becomes one line on
// stderr and exit status 1: whatever is written to stderr meanwhile is held back, and
// passed on by Started() once the application object exists.
class PlatformStartGuard {
 public:
  PlatformStartGuard();
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
  void Started();
};

// The line printed when no platform can start.
inline constexpr const char* kNoDisplayLine = "zelk : aucun affichage graphique utilisable (X11 ou Wayland).";

// Qt's own texts (the file chooser's) in French whatever the desktop's language.
void UseFrench(QApplication& app);

// Picks the font of both windows for every text they show.
void ChooseWindowsFont();

}  // namespace zelk::qt
