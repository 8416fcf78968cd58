#pragma once

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#ifndef _WIN32
#include <sys/types.h>
#endif
#include <vector>

// Skips the running test when `possible` is false, in the same words for every test that
// needs root (to mount a file system, to act as another user), so that a run as a normal
// user shows what it did not check. `what` names the thing that needs root.
#define ZELK_SKIP_UNLESS_ROOT(possible, what) \
  if (possible) {                            \
  } else                                     \
    GTEST_SKIP() << "NEEDS ROOT, NOT CHECKED in this run: " << (what) << " needs root"

// Skips the running test, saying what it needs, when a disk image (posix_fuse_image.h,
// posix_ext4_image.h) could not be mounted.
#define ZELK_SKIP_UNLESS_MOUNTED(image) \
  if ((image).Mounted()) {              \
  } else                                \
    GTEST_SKIP() << (image).WhyNotMounted()

namespace zelk::testing {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file under the folder and gives its path.
  std::string Write(const std::string& name, const Bytes& bytes) const;
  std::string Write(const std::string& name, const std::string& text) const;
  // Names in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

// A tmpfs of a few hundred KiB mounted on a fresh folder, to make writes fail with a
// full disk. Mounting needs root; tests skip when it is not possible.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return folder_.Path(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }
  TempDir& Folder() { return folder_; }

 private:
  TempDir folder_;
  bool mounted_ = false;
};

// UTF-8 paths to and from std::filesystem, the same on every platform.
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8(const std::filesystem::path& path);

Bytes ReadBytes(const std::string& path);
// Writes the file at path, in place (no copy, so no mode is set: FAT refuses one), and gives
// the path back.
std::string WriteBytes(const std::string& path, const Bytes& bytes);
// The names in a folder, sorted.
std::vector<std::string> EntriesOf(const std::string& folder);
bool Exists(const std::string& path);
// Makes the folders of path that are missing, the last one for the user alone, as the
// program makes its staging folder: a folder that lets others in is never used for a copy.
void MakePrivateFolder(const std::string& path);
Bytes RandomBytes(std::size_t size, std::uint32_t seed);

#ifndef _WIN32
// Permission bits (07777) of what path names, 0 when nothing is there: of a link itself,
// or of what it leads to.
enum class Links { Followed, NotFollowed };
mode_t ModeOf(const std::string& path, Links links);
#endif

}  // namespace zelk::testing
