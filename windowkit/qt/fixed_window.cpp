/*
 * Derives a window's flags, name, title and unchangeable size from its table.
 */
#include "windowkit/qt/fixed_window.h"

#include "windowkit/twips.h"

namespace zelk::qt {

Qt::WindowFlags FixedWindowFlags(const WindowSpec& window) {
  // CustomizeWindowHint drops the default title-bar hints, so the buttons must be named one by
  // one; maximize is left out, as the size is fixed.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  if (window.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

void ApplyWindowSpec(QWidget* window, const WindowSpec& table) {
  window->setObjectName(QString::fromLatin1(table.name));
  window->setWindowTitle(QString::fromUtf8(table.title));
  window->setFixedSize(TwipsToPixels(table.clientWidth), TwipsToPixels(table.clientHeight));
}

}  // namespace zelk::qt
