#pragma once

#include <QString>
#include <string_view>

#include "windowkit/window_layout.h"

class QWidget;

namespace zelk::qt {

// Tells assistive technology what the window's table says (windowkit/accessibility.h):
// the window as a window or a dialog with its title, the names that the captions do not
// give, which label names which field, each option group as one group named by its label,
// the status line as a notification inside a status bar, and nothing at all of a control
// hidden for good. Call once its controls are built.
void ExposeToAssistiveTechnology(QWidget* window, const WindowSpec& table);

// Tells a screen reader what the field of that name now shows, through the controls it
// describes (windowkit/accessibility.h, AccessibleDescription).
void DescribeByField(QWidget* window, const WindowSpec& table, std::string_view field, const QString& text);

// Has a screen reader announce the text just written to the window's status line, even
// when it is the same sentence as before.
void AnnounceStatus(QWidget* statusLine);

}  // namespace zelk::qt
