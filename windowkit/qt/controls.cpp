#include "windowkit/qt/controls.h"

#include <QLabel>

#include "windowkit/qt/dialog_font.h"

namespace zelk::qt {
namespace {

void ApplyStartState(QWidget* widget, const ControlSpec& control) {
  if (!control.enabled) widget->setEnabled(false);
  if (!control.visible) widget->setVisible(false);
}

}  // namespace

Qt::WindowFlags FixedWindowFlags(const WindowSpec& window) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint;
  if (window.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

void ApplyWindowSpec(QWidget* window, const WindowSpec& table) {
  window->setObjectName(QString::fromLatin1(table.name));
  window->setWindowTitle(QString::fromUtf8(table.title));
  window->setFixedSize(Twips(table.clientWidth), Twips(table.clientHeight));
}

void PlaceControl(QWidget* widget, const ControlSpec& control) {
  widget->setObjectName(QString::fromLatin1(control.name));
  widget->setGeometry(TwipsRect(control.left, control.top, control.width, control.height));
  ApplyStartState(widget, control);
}

QLabel* BoxLabel(QWidget* parent, const ControlSpec& control) {
  QLabel* label = BoxLabel(parent, control.name, TextOf(control), control.left, control.top, control.width,
                           control.height);
  ApplyStartState(label, control);
  return label;
}

QWidget* BuiltControl(const QWidget* window, const char* name) {
  auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
  if (widget == nullptr) qFatal("control %s was not built", name);
  return widget;
}

}  // namespace zelk::qt
