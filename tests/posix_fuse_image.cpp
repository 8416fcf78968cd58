#include "tests/posix_fuse_image.h"

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelk::testing {
namespace {

// The tools live in sbin, which a normal user's PATH may lack.
std::optional<std::string> Tool(const std::string& name) {
  for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
    if (::access((folder + name).c_str(), X_OK) == 0) return folder + name;
  return std::nullopt;
}

// Runs a tool with its output to /dev/null, or into output; true when it exits with 0.
bool Run(const std::vector<std::string>& command, std::string* output = nullptr) {
  std::optional<std::string> tool = Tool(command[0]);
  int pipeFds[2];
  if (!tool || ::pipe(pipeFds) != 0) return false;
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(output != nullptr ? pipeFds[1] : null, 1);
    ::dup2(null, 2);
    // A file system's process stays in the background: it must not hold the pipe open.
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execv(tool->c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    if (output != nullptr) output->append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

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
      if (!Run({"mkntfs", "-F", "-f", "-q", image})) return Fail("FUSE", "needs mkntfs (ntfs-3g)");
      if (!Run({"ntfs-3g", image, mountPoint})) return Fail("FUSE", "failed: ntfs-3g");
      break;
    case Kind::ExFat: {
      if (!Run({"mkfs.exfat", image})) return Fail("FUSE", "needs mkfs.exfat (exfatprogs)");
      std::string device;
      if (!Run({"losetup", "--find", "--show", image}, &device)) return Fail("FUSE", "needs a free loop device");
      loopDevice_ = device.substr(0, device.find('\n'));
      if (!Run({"mount.exfat-fuse", loopDevice_, mountPoint})) return Fail("FUSE", "failed: mount.exfat-fuse");
      break;
    }
    case Kind::Fat:
      if (!Run({"mkfs.vfat", image})) return Fail("FUSE", "needs mkfs.vfat (dosfstools)");
      if (!Run({"fusefat", "-o", "rw+", image, mountPoint})) return Fail("FUSE", "failed: fusefat");
      break;
  }
  struct stat inside {}, outside {};
  if (::stat(mountPoint.c_str(), &inside) != 0 || ::stat(folder_.Path().c_str(), &outside) != 0 ||
      inside.st_dev == outside.st_dev)
    return Fail("FUSE", "left nothing mounted");
  return true;
}

FuseImage::~FuseImage() {
  if (mounted_ && ::umount2(Path().c_str(), 0) != 0) ::umount2(Path().c_str(), MNT_DETACH);
  // Detached once the file system's process lets go of it.
  if (!loopDevice_.empty()) Run({"losetup", "--detach", loopDevice_});
}

}  // namespace zelk::testing
