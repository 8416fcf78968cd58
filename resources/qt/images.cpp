/*
 * Chooses between the original images and the larger ones by device pixel ratio, for the banner
 * and both window icons.
 */
#include "resources/qt/images.h"

#include <QString>
#include <cmath>

namespace zelk::qt {
namespace {

constexpr int kIconSizes[] = {16, 24, 48, 64, 128, 256};

bool Scaled(qreal devicePixelRatio) { return devicePixelRatio > 1.0; }

// On a scaled screen the icon gathers several sizes beside the base image, and Qt picks the
// fitting one when it draws.
QIcon WindowIcon(const char* name, qreal devicePixelRatio) {
  const QString base = QString::fromLatin1(name);
  QIcon icon(QStringLiteral(":/%1.png").arg(base));
  if (Scaled(devicePixelRatio)) {
    for (int size : kIconSizes) icon.addFile(QStringLiteral(":/icons/%1_%2.png").arg(base).arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace

QPixmap BannerPixmap(qreal devicePixelRatio) {
  if (!Scaled(devicePixelRatio)) return QPixmap(QStringLiteral(":/banner.gif"));
  QPixmap banner(QStringLiteral(":/banner@2x.png"));
  if (devicePixelRatio != 2.0) {
    // Drawn for the screen's own pixels, so the painter copies it without resampling.
    const QSize size(static_cast<int>(std::lround(468 * devicePixelRatio)),
                     static_cast<int>(std::lround(60 * devicePixelRatio)));
    banner = banner.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // Set last, on the final pixels: at 1.5 the banner holds 702 x 90 of them and is laid out as 702
  // / 1.5 = 468 by 90 / 1.5 = 60.
  banner.setDevicePixelRatio(devicePixelRatio);
  return banner;
}

QIcon MainWindowIcon(qreal devicePixelRatio) { return WindowIcon("icon_main", devicePixelRatio); }
QIcon AboutWindowIcon(qreal devicePixelRatio) { return WindowIcon("icon_about", devicePixelRatio); }

}  // namespace zelk::qt
