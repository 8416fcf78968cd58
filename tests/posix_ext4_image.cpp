/*
 * Makes a 16 MiB ext4 image, loop-mounts it for the object's lifetime, and on a failed step stays
 * unmounted with the reason kept.
 */
#include "tests/posix_ext4_image.h"

#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

#include "tests/posix_tools.h"

namespace zelk::testing {

bool WholeSecondExt4::Fail(const std::string& reason) {
  why_ = "NEEDS ROOT, NOT CHECKED in this run: mounting an ext4 image of 128-byte inodes " + reason;
  return false;
}

WholeSecondExt4::WholeSecondExt4() { mounted_ = Mount(); }

bool WholeSecondExt4::Mount() {
  if (::geteuid() != 0) return Fail("needs root");
  const std::string image = folder_ / "image";
  std::error_code error;
  std::filesystem::create_directory(Path(), error);
  std::filesystem::resize_file(std::filesystem::path(folder_.Write("image", Bytes{})), 16 << 20, error);
  if (error) return Fail("cannot make its image: " + error.message());
  // An inode of 128 bytes has no room for the nanosecond fields; -F lets mkfs.ext4 format a plain
  // file.
  if (!RunTool({"mkfs.ext4", "-q", "-F", "-I", "128", image})) return Fail("needs mkfs.ext4 (e2fsprogs)");
  if (!RunTool({"mount", "-o", "loop", image, Path()})) return Fail("failed: mount -o loop (a free loop device?)");
  return true;
}

WholeSecondExt4::~WholeSecondExt4() {
  // A file still open there makes the plain unmount fail; the detach then frees the folder before
  // folder_ is destroyed.
  if (mounted_ && ::umount2(Path().c_str(), 0) != 0) ::umount2(Path().c_str(), MNT_DETACH);
}

}  // namespace zelk::testing
