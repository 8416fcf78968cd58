/*
 * Answers what a screen reader should say by reading the window's table afresh on each call;
 * nothing is kept between calls. Names come first: descriptions and chooser titles are built on
 * AccessibleName, and spoken captions pass through CaptionWords. The control pointers handed back,
 * alone or inside groups, point to specs reached through the window, so they must not outlive it.
 */
#include "windowkit/accessibility.h"

#include <algorithm>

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
    // A name given outright wins over a label, and is returned as written, without trimming.
    if (row->name != nullptr) return row->name;
    if (row->labelledBy != nullptr) return CaptionWords(window.Control(row->labelledBy).text);
  }
  // Reached also when the control has a row that gives neither name nor label. Here the control
  // may itself be the label some other row points to.
  for (const AccessibleSpec& row : window.accessible)
    if (row.labelledBy != nullptr && std::string_view(row.labelledBy) == control.name)
      return CaptionWords(control.text);
  return {};
}

std::string CaptionWords(std::string_view caption) {
  // Only the end is trimmed, so dots inside a caption stay; one made of padding alone gives an
  // empty string.
  const std::size_t end = caption.find_last_not_of(" .:");
  return std::string(end == std::string_view::npos ? std::string_view() : caption.substr(0, end + 1));
}

bool IsLiveStatus(const WindowSpec& window, std::string_view controlName) {
  const ControlSpec* status = LiveStatus(window);
  return status != nullptr && controlName == status->name;
}

bool IsStatusBar(const WindowSpec& window, std::string_view controlName) {
  const ControlSpec* status = LiveStatus(window);
  // A status line without a container has no status bar; the null test must precede the
  // comparison, which would read through the pointer.
  return status != nullptr && status->container != nullptr && controlName == status->container;
}

std::string AccessibleDescription(const WindowSpec& window, const ControlSpec& control, std::string_view fieldText) {
  const AccessibleSpec* row = window.Accessible(control.name);
  if (row == nullptr || row->describedBy == nullptr || fieldText.empty()) return {};
  std::string words = AccessibleName(window, window.Control(row->describedBy));
  return words + " : " + std::string(fieldText);
}

std::vector<const ControlSpec*> DescribedBy(const WindowSpec& window, std::string_view field) {
  std::vector<const ControlSpec*> described;
  for (const AccessibleSpec& row : window.accessible)
    if (row.describedBy != nullptr && field == row.describedBy) described.push_back(&window.Control(row.control));
  return described;
}

std::string ChooserDescription(const WindowSpec& window, std::string_view opener) {
  const ControlSpec& control = window.Control(opener);
  std::string name = AccessibleName(window, control);
  return name.empty() ? control.text : name;
}

std::vector<OptionGroup> OptionGroups(const WindowSpec& window) {
  std::vector<OptionGroup> groups;
  for (const ControlSpec& control : window.controls) {
    const AccessibleSpec* row = window.Accessible(control.name);
    if (row == nullptr || row->groupLabel == nullptr) continue;
    const ControlSpec& label = window.Control(row->groupLabel);
    // Groups are matched by the label's address, so members need not be adjacent in the table, and
    // groups keep the order of their first members.
    auto group = std::ranges::find(groups, &label, &OptionGroup::label);
    if (group == groups.end()) group = groups.insert(groups.end(), {&label, CaptionWords(label.text), {}});
    group->members.push_back(&control);
  }
  return groups;
}

const OptionGroup* GroupOf(const std::vector<OptionGroup>& groups, std::string_view option) {
  // The result points into the caller's vector and dies with it.
  for (const OptionGroup& group : groups)
    for (const ControlSpec* member : group.members)
      if (option == member->name) return &group;
  return nullptr;
}

std::string PlaceInGroup(std::size_t index, std::size_t count) {
  // The index counts from zero: 0 of 2 gives "1 sur 2".
  return std::to_string(index + 1) + " sur " + std::to_string(count);
}

}  // namespace zelk
