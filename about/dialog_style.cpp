#include "dialog_style.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace zelk {

QFont DialogFont() {
  const QString family = QStringLiteral("Liberation Sans");
  if (!QFontDatabase::hasFamily(family)) return QGuiApplication::font();
  QFont font(family);
  font.setPointSize(8);
  return font;
}

}  // namespace zelk
