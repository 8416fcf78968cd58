#include "windowkit/accessibility.h"

namespace zelk {
namespace {

// The status line, or null.
const ControlSpec* LiveStatus(const WindowSpec& window) {
  for (const AccessibleSpec& row : window.accessible)
    if (row.liveStatus) return &window.Control(row.control);
  return nullptr;
}

}  // namespace

bool IsExposed(const ControlSpec& control) { return control.visible; }

std::string AccessibleName(const WindowSpec& window, const ControlSpec& control) {
  if (const AccessibleSpec* row = window.Accessible(control.name)) {
    if (row->name != nullptr) return row->name;
    if (row->labelledBy != nullptr) return CaptionWords(window.Control(row->labelledBy).text);
  }
  for (const AccessibleSpec& row : window.accessible)
    if (row.labelledBy != nullptr && std::string_view(row.labelledBy) == control.name)
      return CaptionWords(control.text);
  return {};
}

std::string CaptionWords(std::string_view caption) {
  const std::size_t end = caption.find_last_not_of(" .:");
  return std::string(end == std::string_view::npos ? std::string_view() : caption.substr(0, end + 1));
}

bool IsLiveStatus(const WindowSpec& window, std::string_view controlName) {
  const ControlSpec* status = LiveStatus(window);
  return status != nullptr && controlName == status->name;
}

bool IsStatusBar(const WindowSpec& window, std::string_view controlName) {
  const ControlSpec* status = LiveStatus(window);
  return status != nullptr && status->container != nullptr && controlName == status->container;
}

}  // namespace zelk
