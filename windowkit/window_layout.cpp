#include "windowkit/window_layout.h"

#include <cstdlib>

namespace zelk {

const ControlSpec& WindowSpec::Control(std::string_view controlName) const {
  for (const ControlSpec& control : controls)
    if (controlName == control.name) return control;
  std::abort();
}

}  // namespace zelk
