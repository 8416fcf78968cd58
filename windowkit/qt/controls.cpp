/*
 * Turns a window's table into widgets and finds them again by name. BuildControls makes them in
 * table order, links them for Tab, then sets the option buttons' focus policies and watches for
 * changes of selection. PlaceControl gives a widget the object name that BuiltControl searches
 * for, so the later steps work only on placed widgets. The handlers connected here keep references
 * or pointers into the table, which must outlive them.
 */
#include "windowkit/qt/controls.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "windowkit/focus.h"
#include "windowkit/qt/box_label.h"
#include "windowkit/qt/picture_box.h"
#include "windowkit/qt/wrapping_check_box.h"

namespace zelk::qt {
namespace {

void BuildControl(QWidget* window, const ControlSpec& control) {
  // A frame's row must precede the rows of the controls inside it, or BuiltControl finds no frame
  // and aborts.
  QWidget* parent = control.container != nullptr ? BuiltControl(window, control.container) : window;
  switch (control.kind) {
    case ControlKind::Label:
      BoxLabel(parent, control);
      return;
    case ControlKind::Frame:
      Placed(new QGroupBox(TextOf(control), parent), control);
      return;
    case ControlKind::TextField:
      Placed(new QLineEdit(TextOf(control), parent), control);
      return;
    case ControlKind::PushButton:
      // Enter clicks the focused button, though no button is the window's default.
      Placed(new QPushButton(TextOf(control), parent), control)->setAutoDefault(true);
      return;
    case ControlKind::OptionButton:
      // The starting state is set before any handler is connected, so it is not reported as a
      // change.
      Placed(new QRadioButton(TextOf(control), parent), control)->setChecked(control.checked);
      return;
    case ControlKind::CheckBox:
      Placed(new WrappingCheckBox(TextOf(control), parent), control)->setChecked(control.checked);
      return;
    case ControlKind::PictureBox:
      Placed(new PictureBox(parent, DrawsOwnFocusMark(control)), control);
      return;
  }
}

void SetTabOrder(QWidget* window, const WindowSpec& table) {
  std::vector<QWidget*> reachable;
  for (const ControlSpec* control : InTabOrder(table))
    if (TakesFocus(*control)) reachable.push_back(BuiltControl(window, control->name));
  // Links neighbours: A, B, C gives A to B, then B to C. Writing i + 1 on the left keeps an empty
  // list from wrapping below zero.
  for (std::size_t i = 0; i + 1 < reachable.size(); ++i) QWidget::setTabOrder(reachable[i], reachable[i + 1]);
  BuiltControl(window, FirstFocus(table).name)->setFocus();
}

}  // namespace

void PlaceControl(QWidget* widget, const ControlSpec& control) {
  widget->setObjectName(QString::fromLatin1(control.name));
  widget->setGeometry(TwipsRect(control.left, control.top, control.width, control.height));
  // Only departures from Qt's defaults are applied; a child left alone appears together with its
  // window, whereas setVisible(true) on a parentless widget would open it at once.
  if (!control.enabled) widget->setEnabled(false);
  if (!control.visible) widget->setVisible(false);
}

void BuildControls(QWidget* window, const WindowSpec& table) {
  for (const ControlSpec& control : table.controls) BuildControl(window, control);
  SetTabOrder(window, table);
  // Run once by hand, since the handlers below are connected too late to see the starting
  // selection. Later a change raises toggled on the button left and on the one chosen, so the
  // policies are worked out twice, each time from isChecked.
  KeepTabOnSelectedOption(window, table);
  for (const ControlSpec& control : table.controls)
    if (control.kind == ControlKind::OptionButton)
      QObject::connect(Built<QRadioButton>(window, control.name), &QRadioButton::toggled, window,
                       [window, &table] { KeepTabOnSelectedOption(window, table); });
}

void ForwardButtons(QWidget* window, const WindowSpec& table, std::function<void(const char*)> clicked,
                    std::function<void(const char*, bool)> toggled) {
  for (const ControlSpec& control : table.controls) {
    auto* button = qobject_cast<QAbstractButton*>(BuiltControl(window, control.name));
    if (button == nullptr) continue;
    // Copies the pointer, so the handlers do not refer to the loop's variable after it is gone.
    const char* name = control.name;
    // toggled also reports changes made by code, and moving from one option to another reports
    // two: false for the old, true for the new.
    if (IsTwoState(control.kind))
      QObject::connect(button, &QAbstractButton::toggled, window, [toggled, name](bool on) { toggled(name, on); });
    else
      QObject::connect(button, &QAbstractButton::clicked, window, [clicked, name] { clicked(name); });
  }
}

void KeepTabOnSelectedOption(QWidget* window, const WindowSpec& table) {
  for (const ControlSpec& control : table.controls) {
    if (control.kind != ControlKind::OptionButton) continue;
    auto* option = Built<QRadioButton>(window, control.name);
    // StrongFocus accepts Tab and clicks; ClickFocus takes the button out of Tab's path but leaves
    // it clickable.
    option->setFocusPolicy(IsTabStop(control, option->isChecked()) ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// findChild searches all levels, so a control inside a frame is found from the window too.
QWidget* BuiltControl(const QWidget* window, const char* name) {
  auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
  if (widget == nullptr) qFatal("control %s was not built", name);
  return widget;
}

}  // namespace zelk::qt
