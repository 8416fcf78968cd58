#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "windowkit/window_layout.h"

namespace zelk {

// What a screen reader is told of a window's controls: one rule for every toolkit, from the
// window's table.

// Whether assistive technology sees the control at all. A control hidden for good only
// carries a value between procedures: it is left out, and so is every text it holds.
bool IsExposed(const ControlSpec& control);

// The name a screen reader says for the control when its caption does not serve as it
// stands; empty when it does. A field is named by the words of the label above it, and
// that label says its words only, without the spaces and dots that line it up on screen.
std::string AccessibleName(const WindowSpec& window, const ControlSpec& control);

// The words of a caption without the padding, dots and colon that end it on screen:
// "Fichier clé :      ......" gives "Fichier clé".
std::string CaptionWords(std::string_view caption);

// Whether the control of that name is the window's status line, each text written to which
// is announced.
bool IsLiveStatus(const WindowSpec& window, std::string_view controlName);
// Whether the control of that name is the frame that holds the status line: the window's
// status bar.
bool IsStatusBar(const WindowSpec& window, std::string_view controlName);

// What a control says after its name once the field that describes it holds a text: that
// field's words and its text ("Fichier clé : /home/…/clé.txt"), so a "Choisir" button
// tells the file now chosen; empty while the field is. Nothing of it is shown.
std::string AccessibleDescription(const WindowSpec& window, const ControlSpec& control, std::string_view fieldText);
// The controls that field describes.
std::vector<const ControlSpec*> DescribedBy(const WindowSpec& window, std::string_view field);

// What a chooser opened by that control is described as: the file the control says it
// chooses. Its visible title stays the desktop's.
std::string ChooserDescription(const WindowSpec& window, std::string_view opener);

// An exclusive group of option buttons as a screen reader hears it: one group, named by
// the words of its label, whose members each have their place in it.
struct OptionGroup {
  const ControlSpec* label;
  std::string name;
  std::vector<const ControlSpec*> members;  // in the table's order
};
std::vector<OptionGroup> OptionGroups(const WindowSpec& window);
// The group the option button of that name belongs to, or null.
const OptionGroup* GroupOf(const std::vector<OptionGroup>& groups, std::string_view option);
// A member's place, as said where the screen reader does not count it itself: "1 sur 2".
std::string PlaceInGroup(std::size_t index, std::size_t count);

}  // namespace zelk
