/*
 * Builds word-wrapped labels with fixed boxes and picks the dialog font, falling back to the
 * application's default font.
 */
#include "dialog_style.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>

namespace zelk {

QLabel* BoxLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(TwipsRect(left, top, width, height));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

QFont DialogFont() {
  const QString family = QStringLiteral("Liberation Sans");
  // Qt silently substitutes another font for a missing family, so its presence has to be tested
  // before it is requested.
  if (!QFontDatabase::hasFamily(family)) return QGuiApplication::font();
  QFont font(family);
  font.setPointSize(8);
  return font;
}

}  // namespace zelk
