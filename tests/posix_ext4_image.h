#pragma once

// A small ext4 image made with 128-byte inodes, as ext3 and small file systems are, loop-
// mounted on a fresh folder: its time stamps are whole seconds, so that a change within
// the second of the one before leaves the times as they were. Linux, as root.

#include <string>

#include "tests/temp_dir.h"

namespace zelk::testing {

class WholeSecondExt4 {
 public:
  WholeSecondExt4();
  ~WholeSecondExt4();
  WholeSecondExt4(const WholeSecondExt4&) = delete;
  WholeSecondExt4& operator=(const WholeSecondExt4&) = delete;

  bool Mounted() const { return mounted_; }
  // "NEEDS ROOT, NOT CHECKED..." with the reason, when it could not be mounted.
  const std::string& WhyNotMounted() const { return why_; }
  std::string Path() const { return folder_ / "mnt"; }
  std::string operator/(const std::string& name) const { return Path() + "/" + name; }

 private:
  bool Mount();
  bool Fail(const std::string& reason);

  TempDir folder_;  // the image and the mount point
  bool mounted_ = false;
  std::string why_;
};

}  // namespace zelk::testing
