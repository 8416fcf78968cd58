/*
 * Formats a 32 MiB file as NTFS, exFAT or FAT and mounts it through the FUSE program for that
 * kind. The constructor runs the steps in order; the first that fails stores its reason and leaves
 * the object unmounted. The destructor unmounts first and then lets go of the loop device, which
 * exFAT may hold even where its mount failed.
 */
#include "tests/posix_fuse_image.h"

#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/posix_tools.h"

namespace zelk::testing {

const char* FuseImage::Name(Kind kind) {
  switch (kind) {
    case Kind::Ntfs: return "NTFS";
    case Kind::ExFat: return "exFAT";
    case Kind::Fat: return "FAT";
  }
  return "?";
}

bool FuseImage::Fail(const std::string& needs, const std::string& reason) {
  why_ = "NEEDS " + needs + ", NOT CHECKED in this run: mounting the " + Name(kind_) + " image " + reason;
  return false;
}

FuseImage::FuseImage(Kind kind) : kind_(kind) { mounted_ = Mount(); }

bool FuseImage::Mount() {
  if (::geteuid() != 0) return Fail("ROOT", "needs root");
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return Fail("FUSE", "needs /dev/fuse");
  const std::string image = folder_ / "image", mountPoint = Path();
  std::error_code error;
  std::filesystem::create_directory(mountPoint, error);
  std::filesystem::resize_file(std::filesystem::path(folder_.Write("image", Bytes{})), 32 << 20, error);
  if (error) return Fail("FUSE", "cannot make its image: " + error.message());
  switch (kind_) {
    case Kind::Ntfs:
      if (!RunTool({"mkntfs", "-F", "-f", "-q", image})) return Fail("FUSE", "needs mkntfs (ntfs-3g)");
      if (!RunTool({"ntfs-3g", image, mountPoint})) return Fail("FUSE", "failed: ntfs-3g");
      break;
    case Kind::ExFat: {
      if (!RunTool({"mkfs.exfat", image})) return Fail("FUSE", "needs mkfs.exfat (exfatprogs)");
      std::string device;
      if (!RunTool({"losetup", "--find", "--show", image}, &device)) return Fail("FUSE", "needs a free loop device");
      // losetup prints the device with a line end: "/dev/loop3\n" gives "/dev/loop3". Stored
      // before the mount is tried, so that the destructor detaches it if the mount fails.
      loopDevice_ = device.substr(0, device.find('\n'));
      if (!RunTool({"mount.exfat-fuse", loopDevice_, mountPoint})) return Fail("FUSE", "failed: mount.exfat-fuse");
      break;
    }
    case Kind::Fat:
      if (!RunTool({"mkfs.vfat", image})) return Fail("FUSE", "needs mkfs.vfat (dosfstools)");
      if (!RunTool({"fusefat", "-o", "rw+", image, mountPoint})) return Fail("FUSE", "failed: fusefat");
      break;
  }
  struct stat inside {}, outside {};
  // A tool's success is not taken as proof. A mounted root has another device number than the
  // folder around it; equal numbers mean a plain folder, where the tests would run on the host's
  // own file system.
  if (::stat(mountPoint.c_str(), &inside) != 0 || ::stat(folder_.Path().c_str(), &outside) != 0 ||
      inside.st_dev == outside.st_dev)
    return Fail("FUSE", "left nothing mounted");
  return true;
}

FuseImage::~FuseImage() {
  if (mounted_ && ::umount2(Path().c_str(), 0) != 0) ::umount2(Path().c_str(), MNT_DETACH);
  // Detached once the file system's process lets go of it.
  if (!loopDevice_.empty()) RunTool({"losetup", "--detach", loopDevice_});
}

}  // namespace zelk::testing
