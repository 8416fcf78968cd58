#pragma once

// Windows has no fork: a death test's child runs the test's body again from its start. The
// folder the parent makes for the test reaches the child through the environment, so that
// both work in one folder, and only the parent fills and removes it.

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/temp_dir.h"

namespace zelk::testing {

class DeathTestFolder {
 public:
  explicit DeathTestFolder(const char* variable) : variable_(variable) {
    if (const char* shared = std::getenv(variable); shared != nullptr && *shared != '\0') {
      path_ = shared;
      return;
    }
    made_.emplace();
    path_ = made_->Path();
    _putenv_s(variable_, path_.c_str());
  }
  ~DeathTestFolder() {
    if (made_) _putenv_s(variable_, "");
  }
  DeathTestFolder(const DeathTestFolder&) = delete;
  DeathTestFolder& operator=(const DeathTestFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The folder itself in the parent; null in the child, which finds it made.
  TempDir* InParent() { return made_ ? &*made_ : nullptr; }

 private:
  const char* variable_;
  std::string path_;
  std::optional<TempDir> made_;
};

}  // namespace zelk::testing
