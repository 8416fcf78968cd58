#include "windowkit/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "windowkit/accessibility.h"
#include "windowkit/qt/accessible_option_group.h"
#include "windowkit/qt/controls.h"

namespace zelk::qt {
namespace {

// The table a window was built from, kept on the window for the interface factory.
constexpr char kTableProperty[] = "zelkWindowTable";

const WindowSpec* TableOf(const QWidget* window) {
  const QVariant table = window->property(kTableProperty);
  return table.isValid() ? reinterpret_cast<const WindowSpec*>(table.value<quintptr>()) : nullptr;
}

// A control of a window built from a table, with its row; null for any other widget.
const ControlSpec* RowOf(const QWidget* widget, const WindowSpec** table) {
  if (widget->isWindow() || (*table = TableOf(widget->window())) == nullptr) return nullptr;
  return (*table)->FindControl(widget->objectName().toStdString());
}

// The window: a window or a dialog, named by its title, whose children leave out the
// controls hidden for good and hold each option group in place of its buttons.
class WindowInterface : public QAccessibleWidget, public Ours {
 public:
  WindowInterface(QWidget* window, const WindowSpec& table)
      : QAccessibleWidget(window, table.role == WindowRole::Dialog ? QAccessible::Dialog : QAccessible::Window),
        table_(table),
        groups_(OptionGroups(table)) {}

  int childCount() const override { return static_cast<int>(Exposed().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QObject*> children = Exposed();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child == nullptr ? -1 : static_cast<int>(Exposed().indexOf(child->object()));
  }

 private:
  QList<QObject*> Exposed() const {
    QList<QObject*> children;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child == nullptr || child->isWindow()) continue;
      const std::string name = child->objectName().toStdString();
      const ControlSpec* row = table_.FindControl(name);
      if (row != nullptr && !IsExposed(*row)) continue;
      if (const OptionGroup* group = GroupOf(groups_, name)) {
        // The group where its first button is.
        if (group->members.front() != row) continue;
        QObject* stand = OptionGroupObject(widget(), group->label->name);
        if (stand != nullptr) object = stand;
      }
      children.append(object);
    }
    return children;
  }
  const WindowSpec& table_;
  std::vector<OptionGroup> groups_;
};

// A control hidden for good: in no list of children, with no name, role or text, so that
// the text it carries is never sent anywhere.
class HiddenControlInterface : public QAccessibleObject, public Ours {
 public:
  explicit HiddenControlInterface(QWidget* control) : QAccessibleObject(control) {}
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(static_cast<QWidget*>(object())->window());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text) const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::NoRole; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = true;
    return state;
  }
};

// A widget in a role of ours, named by one of its own texts.
template <class Widget, QAccessible::Role kRole, QString (Widget::*kName)() const>
class NamedByItsText : public QAccessibleWidget, public Ours {
 public:
  explicit NamedByItsText(Widget* widget) : QAccessibleWidget(widget, kRole) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return (static_cast<Widget*>(widget())->*kName)();
    return QAccessibleWidget::text(t);
  }
};

// The status line, a notification that says its sentence; screen readers announce a
// notification as it is shown, which AnnounceStatus tells them after each run.
using StatusLineInterface = NamedByItsText<QLabel, QAccessible::Notification, &QLabel::text>;
// The frame that holds the status line, the window's status bar, named by its caption.
using StatusBarInterface = NamedByItsText<QGroupBox, QAccessible::StatusBar, &QGroupBox::title>;

// Which of ours a widget takes, if any.
enum class Kind { Qts, Window, HiddenControl, StatusLine, StatusBar, OptionGroup };

Kind KindOf(QWidget* widget) {
  if (widget->isWindow()) return TableOf(widget) != nullptr ? Kind::Window : Kind::Qts;
  const WindowSpec* table = nullptr;
  const ControlSpec* row = RowOf(widget, &table);
  if (row == nullptr) return Kind::Qts;
  if (!IsExposed(*row)) return Kind::HiddenControl;
  if (GroupOf(OptionGroups(*table), row->name) != nullptr) return Kind::OptionGroup;
  if (IsLiveStatus(*table, row->name) && qobject_cast<QLabel*>(widget) != nullptr) return Kind::StatusLine;
  if (IsStatusBar(*table, row->name) && qobject_cast<QGroupBox*>(widget) != nullptr) return Kind::StatusBar;
  return Kind::Qts;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (!object->isWidgetType()) {  // an option group's stand-in, or none of ours
    auto* window = qobject_cast<QWidget*>(object->parent());
    const WindowSpec* table = window != nullptr ? TableOf(window) : nullptr;
    return table != nullptr ? MakeOptionGroupInterface(object, window, *table) : nullptr;
  }
  auto* widget = static_cast<QWidget*>(object);
  switch (KindOf(widget)) {
    case Kind::Qts: return nullptr;
    case Kind::Window: return new WindowInterface(widget, *TableOf(widget));
    case Kind::HiddenControl: return new HiddenControlInterface(widget);
    case Kind::StatusLine: return new StatusLineInterface(static_cast<QLabel*>(widget));
    case Kind::StatusBar: return new StatusBarInterface(static_cast<QGroupBox*>(widget));
    case Kind::OptionGroup: return MakeOptionGroupInterface(widget, widget->window(), *TableOf(widget->window()));
  }
  return nullptr;
}

// An interface Qt made for the widget before it was named and placed in its table is made
// again, now ours.
void Renew(QWidget* widget) {
  if (KindOf(widget) == Kind::Qts) return;
  QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
  if (made == nullptr || dynamic_cast<Ours*>(made) != nullptr) return;
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  QAccessible::queryAccessibleInterface(widget);
}

}  // namespace

void ExposeToAssistiveTechnology(QWidget* window, const WindowSpec& table) {
  static const bool installed = (QAccessible::installFactory(&Factory), true);
  (void)installed;
  window->setProperty(kTableProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&table)));
  MakeOptionGroupObjects(window, table);
  for (const ControlSpec& control : table.controls) {
    QWidget* widget = BuiltControl(window, control.name);
    const std::string name = AccessibleName(table, control);
    if (!name.empty()) widget->setAccessibleName(QString::fromStdString(name));
    const AccessibleSpec* row = table.Accessible(control.name);
    if (row != nullptr && row->labelledBy != nullptr)
      Built<QLabel>(window, row->labelledBy)->setBuddy(widget);  // the relation a screen reader follows
  }
  Renew(window);
  for (const ControlSpec& control : table.controls) Renew(BuiltControl(window, control.name));
}

void DescribeByField(QWidget* window, const WindowSpec& table, std::string_view field, const QString& text) {
  for (const ControlSpec* control : DescribedBy(table, field))
    BuiltControl(window, control->name)
        ->setAccessibleDescription(QString::fromStdString(AccessibleDescription(table, *control, text.toStdString())));
}

void AnnounceStatus(QWidget* statusLine) {
  QAccessibleEvent shown(statusLine, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

}  // namespace zelk::qt
