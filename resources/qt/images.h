#pragma once

#include <QIcon>
#include <QPixmap>

namespace zelk::qt {

// The windows' images for a screen of the given device pixel ratio (1 at 96 dpi). At 1 they
// are the 96-dpi originals, unchanged; on a scaled screen they come from images drawn at
// twice the size, so nothing is an enlarged 1x image.

// The banner of Picture1: 468 x 60 in the window's own pixels at every scale.
QPixmap BannerPixmap(qreal devicePixelRatio);

// The main window's icon and the About window's (which is also the program's).
QIcon MainWindowIcon(qreal devicePixelRatio);
QIcon AboutWindowIcon(qreal devicePixelRatio);

}  // namespace zelk::qt
