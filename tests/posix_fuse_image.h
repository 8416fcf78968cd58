#pragma once

// A small disk image of a file system the kernel here does not have, formatted and mounted
// through FUSE on a fresh folder, as a user's USB stick or Windows disk is: NTFS (ntfs-3g),
// exFAT (exfat-fuse, on a loop device) or FAT (fusefat). Linux, as root.

#include <string>

#include "tests/temp_dir.h"

namespace zelk::testing {

class FuseImage {
 public:
  enum class Kind { Ntfs, ExFat, Fat };
  explicit FuseImage(Kind kind);
  ~FuseImage();
  FuseImage(const FuseImage&) = delete;
  FuseImage& operator=(const FuseImage&) = delete;

  bool Mounted() const { return mounted_; }
  // "NEEDS ROOT, NOT CHECKED..." or "NEEDS FUSE, NOT CHECKED...", with the reason.
  const std::string& WhyNotMounted() const { return why_; }
  // The mounted file system's root.
  std::string Path() const { return folder_ / "mnt"; }
  std::string operator/(const std::string& name) const { return Path() + "/" + name; }
  static const char* Name(Kind kind);

 private:
  bool Mount();
  bool Fail(const std::string& needs, const std::string& reason);

  Kind kind_;
  TempDir folder_;  // the image and the mount point
  std::string loopDevice_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace zelk::testing
