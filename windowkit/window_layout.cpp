/*
 * Looks up rows of a window's tables by name with a linear, case-sensitive scan; the first match
 * wins, and results point into the tables themselves.
 */
#include "windowkit/window_layout.h"

#include <cstdlib>

namespace zelk {

const ControlSpec& WindowSpec::Control(std::string_view controlName) const {
  if (const ControlSpec* control = FindControl(controlName)) return *control;
  // Unlike an assert, this also stops release builds.
  std::abort();
}

const ControlSpec* WindowSpec::FindControl(std::string_view controlName) const {
  for (const ControlSpec& control : controls)
    if (controlName == control.name) return &control;
  return nullptr;
}

const AccessibleSpec* WindowSpec::Accessible(std::string_view controlName) const {
  for (const AccessibleSpec& row : accessible)
    if (controlName == row.control) return &row;
  return nullptr;
}

}  // namespace zelk
