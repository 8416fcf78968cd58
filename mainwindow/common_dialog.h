#pragma once

#include <string>

namespace zelk {

// The open-file chooser as the choosers' handlers use it.
class CommonDialog {
 public:
  virtual ~CommonDialog() = default;
  // Shows the chooser modally; false when it was cancelled or failed.
  virtual bool ShowOpen() = 0;
  // The full path the chooser holds: after a choice, the file just chosen.
  virtual std::string FileName() const = 0;
  // What a screen reader is told the next ShowOpen asks for ("Choisir le fichier clé");
  // nothing of it is shown, the title staying the desktop's.
  virtual void Describe(std::string description) { (void)description; }
};

}  // namespace zelk
