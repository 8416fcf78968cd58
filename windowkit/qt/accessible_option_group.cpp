/*
 * Gives each option group of a window a place in the accessibility tree, though no widget draws
 * the group. MakeOptionGroupObjects has to run first: it puts a plain QObject under the window,
 * tagged with the label's name in a property, and the lookups here go by that tag. The group then
 * finds its buttons by name through the window, and a button finds its group by label. Neither
 * holds a pointer to the other, only rows and names from the table, which must outlive both.
 */
#include "windowkit/qt/accessible_option_group.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QRadioButton>
#include <QWidget>

#include "windowkit/qt/controls.h"

namespace zelk::qt {
namespace {

// On the object that stands for an option group: the name of the label that names it.
constexpr char kGroupProperty[] = "zelkOptionGroup";

// The group: its parent is the window, its children the buttons, its name the label's words.
class GroupInterface : public QAccessibleObject, public Ours {
 public:
  GroupInterface(QObject* stand, QWidget* window, OptionGroup group)
      : QAccessibleObject(stand), window_(window), group_(std::move(group)) {}

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(window_); }
  int childCount() const override { return static_cast<int>(group_.members.size()); }
  QAccessibleInterface* child(int index) const override {
    // Member indexes the vector unchecked, so the range is tested here.
    if (index < 0 || index >= childCount()) return nullptr;
    return QAccessible::queryAccessibleInterface(Member(index));
  }
  // Compares the objects behind the interfaces, not the interface pointers; null or a stranger
  // gives -1.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (child != nullptr && child->object() == Member(i)) return i;
    return -1;
  }
  // Takes screen coordinates, as rect() gives them; a point between two buttons gives null
  // although the group's box contains it.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* member = child(i); member != nullptr && member->rect().contains(x, y)) return member;
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? QString::fromStdString(group_.name) : QString();
  }
  // The group has no geometry, so its box is the union of its buttons': 80x20 at (10,10) and
  // 100x20 at (10,40) give 100x50 at (10,10). The null rectangle it starts from adds nothing to
  // the union.
  QRect rect() const override {
    QRect box;
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* member = child(i)) box |= member->rect();
    return box;
  }
  QAccessible::Role role() const override { return QAccessible::Grouping; }
  QAccessible::State state() const override { return {}; }

 private:
  // Searches the window anew on each call; BuiltControl aborts when the button is missing, so the
  // controls must still exist.
  QWidget* Member(int index) const {
    return BuiltControl(window_, group_.members[static_cast<std::size_t>(index)]->name);
  }
  QWidget* window_;
  OptionGroup group_;
};

// A button of the group: a radio button as a screen reader knows it, with the group for
// its parent.
class OptionInterface : public QAccessibleWidget, public Ours {
 public:
  OptionInterface(QRadioButton* option, const char* groupLabel)
      : QAccessibleWidget(option, QAccessible::RadioButton), groupLabel_(groupLabel) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(OptionGroupObject(widget()->window(), groupLabel_));
  }
  QString text(QAccessible::Text t) const override {
    // A name set on the widget wins; otherwise the caption serves, which the base class does not
    // know of.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Option()->text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // The base class reports what any widget has, such as focus, but not whether a button is
    // checked.
    state.checkable = true;
    state.checked = Option()->isChecked();
    return state;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled()) names.prepend(toggleAction());
    return names;
  }
  // Selects the button, as a click does.
  void doAction(const QString& action) override {
    if (action != toggleAction()) return QAccessibleWidget::doAction(action);
    // The button may have been disabled since its action names were read.
    if (!widget()->isEnabled()) return;
    Option()->setFocus();
    // click() emits clicked as well as toggled, which setChecked would not.
    Option()->click();
  }

 private:
  QRadioButton* Option() const { return static_cast<QRadioButton*>(widget()); }
  const char* groupLabel_;
};

}  // namespace

void MakeOptionGroupObjects(QWidget* window, const WindowSpec& table) {
  for (const OptionGroup& group : OptionGroups(table)) {
    auto* stand = new QObject(window);
    stand->setObjectName(QString::fromLatin1(group.label->name) + QStringLiteral("Group"));
    stand->setProperty(kGroupProperty, QByteArray(group.label->name));
  }
}

QObject* OptionGroupObject(const QWidget* window, std::string_view label) {
  for (QObject* child : window->children())
    if (child->property(kGroupProperty).toByteArray().toStdString() == label) return child;
  return nullptr;
}

QAccessibleInterface* MakeOptionGroupInterface(QObject* object, QWidget* window, const WindowSpec& table) {
  std::vector<OptionGroup> groups = OptionGroups(table);
  if (auto* option = qobject_cast<QRadioButton*>(object)) {
    const OptionGroup* group = GroupOf(groups, option->objectName().toStdString());
    return group != nullptr ? new OptionInterface(option, group->label->name) : nullptr;
  }
  const QByteArray label = object->property(kGroupProperty).toByteArray();
  if (label.isEmpty()) return nullptr;
  for (OptionGroup& group : groups)
    if (label == group.label->name) return new GroupInterface(object, window, std::move(group));
  return nullptr;
}

}  // namespace zelk::qt
