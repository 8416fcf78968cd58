#pragma once

#include <span>
#include <string_view>

namespace zelk {

// What both toolkits build a window from: every control with its name, kind, box,
// tab index, text and state at start. Plain data, no toolkit.

enum class ControlKind { Label, Frame, TextField, PushButton, OptionButton, CheckBox, PictureBox };

// Option buttons and check boxes: a click changes their state, which their window reports
// rather than the click.
constexpr bool IsTwoState(ControlKind kind) { return kind == ControlKind::OptionButton || kind == ControlKind::CheckBox; }

// Boxes are in twips (15 to a pixel at 96 dots per inch), from the top-left corner of the
// client area of the control's container.
struct ControlSpec {
  const char* name;       // the control's own name, "Command1"
  ControlKind kind;
  const char* container;  // name of the frame it lies in; nullptr for the window itself
  int left, top, width, height;
  int tabIndex;           // place in the tab order; labels and frames keep theirs but never take the focus
  const char* text;       // UTF-8, exactly as shown; "" for none
  bool enabled = true;
  bool visible = true;
  bool checked = false;   // option buttons and check boxes, at start
};

// What a screen reader is told of a control beyond what the control shows, for the
// controls that need it (see windowkit/accessibility.h for the rules built on it).
struct AccessibleSpec {
  const char* control;                // the control's name
  const char* name = nullptr;         // said instead of its caption
  const char* labelledBy = nullptr;   // the label whose words name it
  bool liveStatus = false;            // each text written to it is announced
  const char* describedBy = nullptr;  // the field whose text, once it has one, describes it
  const char* groupLabel = nullptr;   // an option button: the label that names its exclusive group
};

// What assistive technology takes the window for.
enum class WindowRole { Window, Dialog };

struct WindowSpec {
  const char* name;
  const char* title;
  int clientWidth, clientHeight;  // twips
  bool minimizeButton;            // the maximise button is never offered
  std::span<const ControlSpec> controls;
  WindowRole role = WindowRole::Window;
  std::span<const AccessibleSpec> accessible = {};

  // The control of that name; the tables are fixed, so asking for a missing one is a bug.
  const ControlSpec& Control(std::string_view controlName) const;
  // The control of that name, or null.
  const ControlSpec* FindControl(std::string_view controlName) const;
  // What a screen reader is told of that control beyond what it shows, or null.
  const AccessibleSpec* Accessible(std::string_view controlName) const;
};

}  // namespace zelk
