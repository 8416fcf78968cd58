#pragma once

#include <string_view>

#include "windowkit/accessibility.h"

class QAccessibleInterface;
class QObject;
class QWidget;

namespace zelk::qt {

// Interfaces of ours, as opposed to those Qt makes for the same objects.
class Ours {
 public:
  virtual ~Ours() = default;
};

// An option group as a screen reader hears it (windowkit/accessibility.h, OptionGroups):
// the group has no widget of its own, so an object of the window stands for it, which
// the window's interface lists in place of the buttons, and which is the parent of each
// button's interface; a screen reader then says the group's name as the focus enters it
// and each button's place in it.

// Makes the object that stands for each option group of the window.
void MakeOptionGroupObjects(QWidget* window, const WindowSpec& table);
// The object that stands for the group named by that label, or null.
QObject* OptionGroupObject(const QWidget* window, std::string_view label);
// Ours for an object that stands for a group, or for one of a group's buttons, of a
// window built from table; null for any other object.
QAccessibleInterface* MakeOptionGroupInterface(QObject* object, QWidget* window, const WindowSpec& table);

}  // namespace zelk::qt
