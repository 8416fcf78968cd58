// Linux keeps a file's access list in its attribute system.posix_acl_access, in the kernel's
// own little-endian form: a version, then entries of a tag, permissions and an id, in the
// order of their tags, users and groups each by id.
#include "engine/posix/access_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <endian.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

#include "engine/posix/descriptor.h"

namespace zelk::posix {
namespace {

constexpr char kAttribute[] = "system.posix_acl_access";
constexpr std::uint32_t kVersion = 2;
enum Tag : std::uint16_t { kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };
constexpr std::uint32_t kNoId = 0xFFFFFFFF;
struct Entry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id;
};
static_assert(sizeof(Entry) == 8);

// A file system without access lists, or a file without one, has its bits alone.
bool NoList(int error) { return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

// Reads the attribute through get(buffer, size), which returns as getxattr does.
template <typename Get>
std::error_code ReadInto(AccessList& list, Get get) {
  std::string bytes(4 + 16 * sizeof(Entry), '\0');
  ssize_t size;
  while ((size = get(bytes.data(), bytes.size())) < 0 && errno == ERANGE) {
    const ssize_t needed = get(nullptr, 0);
    if (needed < 0) break;
    bytes.resize(static_cast<std::size_t>(needed));
  }
  if (size < 0) return NoList(errno) ? std::error_code{} : LastError();
  std::uint32_t version = 0;
  if (size < 4 || (size - 4) % sizeof(Entry) != 0) return std::make_error_code(std::errc::invalid_argument);
  std::memcpy(&version, bytes.data(), 4);
  if (le32toh(version) != kVersion) return std::make_error_code(std::errc::invalid_argument);
  unsigned mask = 7;
  std::vector<AccessList::Named> named;
  for (std::size_t at = 4; at < static_cast<std::size_t>(size); at += sizeof(Entry)) {
    Entry entry;
    std::memcpy(&entry, bytes.data() + at, sizeof entry);
    const unsigned permissions = le16toh(entry.permissions) & 7;
    switch (le16toh(entry.tag)) {
      case kOwner: list.owner = permissions; break;
      case kOwningGroup: list.group = permissions; break;
      case kOther: list.other = permissions; break;
      case kMask: mask = permissions; break;
      case kUser: named.push_back({false, le32toh(entry.id), permissions}); break;
      case kGroup: named.push_back({true, le32toh(entry.id), permissions}); break;
      default: return std::make_error_code(std::errc::invalid_argument);  // one this code cannot weigh
    }
  }
  list.group &= mask;
  for (AccessList::Named& entry : named) entry.permissions &= mask;
  std::sort(named.begin(), named.end());
  list.named = std::move(named);
  return {};
}

}  // namespace

std::error_code ReadAccessList(int fd, AccessList& list) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return LastError();
  list = AccessList::FromBits(info.st_mode, info.st_uid, info.st_gid);
  return ReadInto(list, [&](void* buffer, std::size_t size) { return ::fgetxattr(fd, kAttribute, buffer, size); });
}

std::error_code ReadAccessListAt(int folderFd, const char* name, AccessList& list) {
  struct stat info {};
  if (::fstatat(folderFd, name, &info, 0) != 0) return LastError();
  list = AccessList::FromBits(info.st_mode, info.st_uid, info.st_gid);
  // Through the folder's descriptor, so that a path of any length works and the file is
  // not opened (it may not be readable, or be a device).
  const std::string path = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
  std::error_code error =
      ReadInto(list, [&](void* buffer, std::size_t size) { return ::getxattr(path.c_str(), kAttribute, buffer, size); });
  if (error != std::errc::no_such_file_or_directory) return error;
  // Without /proc: opened, if it may be read.
  int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return LastError();
  error = ReadInto(list, [&](void* buffer, std::size_t size) { return ::fgetxattr(fd, kAttribute, buffer, size); });
  CloseDescriptor(fd);
  return error;
}

std::error_code WriteAccessList(int fd, const AccessList& list) {
  std::vector<Entry> entries;
  auto add = [&](Tag tag, unsigned permissions, std::uint32_t id) {
    entries.push_back({htole16(tag), htole16(static_cast<std::uint16_t>(permissions)), htole32(id)});
  };
  add(kOwner, list.owner, kNoId);
  for (const AccessList::Named& entry : list.named)
    if (!entry.isGroup) add(kUser, entry.permissions, entry.id);
  add(kOwningGroup, list.group, kNoId);
  for (const AccessList::Named& entry : list.named)
    if (entry.isGroup) add(kGroup, entry.permissions, entry.id);
  add(kMask, (list.Bits() >> 3) & 7, kNoId);
  add(kOther, list.other, kNoId);
  std::string bytes(4, '\0');
  const std::uint32_t version = htole32(kVersion);
  std::memcpy(bytes.data(), &version, 4);
  bytes.append(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(Entry));
  if (::fsetxattr(fd, kAttribute, bytes.data(), bytes.size(), 0) == 0) return {};
  if (errno == ENOTSUP || errno == EOPNOTSUPP) return std::make_error_code(std::errc::not_supported);
  return LastError();
}

std::error_code DropAccessList(int fd) {
  if (::fremovexattr(fd, kAttribute) == 0 || NoList(errno)) return {};
  return LastError();
}

}  // namespace zelk::posix
