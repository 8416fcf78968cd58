#pragma once

// Who may read, write and run a file (4, 2, 1 each): its permission bits and, where the file
// system keeps access lists, the entries for named users and groups. The rule an output's
// access follows is here; reading and giving a list is each system's (engine/linux/).

#include <cstdint>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace zelk::posix {

struct AccessList {
  struct Named {
    bool isGroup = false;
    std::uint32_t id = 0;
    unsigned permissions = 0;  // with the list's mask applied
    auto operator<=>(const Named&) const = default;
  };

  uid_t ownerId = 0;
  gid_t groupId = 0;
  unsigned owner = 0;
  unsigned group = 0;  // the owning group's, with the mask applied
  unsigned other = 0;
  std::vector<Named> named;  // sorted, users first, one entry each

  static AccessList FromBits(mode_t mode, uid_t ownerId, gid_t groupId);
  // Whether the bits alone cannot say it.
  bool Extended() const { return !named.empty(); }
  // The permission bits that show it: the group's are the mask, what any entry of the group
  // class may have.
  mode_t Bits() const;
  bool operator==(const AccessList&) const = default;
};

// The widest access for a new file of the user owner, of the group group, that lets no user
// or group in whom input's access shuts out, nor whom earlier's does (when there is an
// earlier file). The owner's permissions are the input owner's, as cp gives them. A user
// or group that a list does not name may be in any of its groups: it is given no more than
// the others' permissions and every group entry's allow together.
AccessList NarrowestOf(const AccessList& input, const AccessList* earlier, uid_t owner, gid_t group);
// Within the umask: the group's bits limit the whole group class.
AccessList WithinUmask(AccessList list, mode_t umask);
// The same access for a file that could not be given the group the list was made for and
// has group instead: that one gets nothing, the group the list was made for keeps what it
// had as a named entry.
AccessList ForAnotherGroup(AccessList list, gid_t group);
// The widest bits alone that let no one in whom the list's entries shut out: each named
// user may be in the owning group or among the others, a member of a named group among the
// others.
AccessList BitsOnly(AccessList list);

// Each system's file layer reads and gives them (engine/linux/access_list_attribute.cpp).
// A file system without access lists has the bits alone.
std::error_code ReadAccessList(int fd, AccessList& list);
// Of the file name in the open folder folderFd, links followed, which need not be readable.
std::error_code ReadAccessListAt(int folderFd, const char* name, AccessList& list);
// Gives an extended list to the open file fd: not_supported where its file system keeps none.
std::error_code WriteAccessList(int fd, const AccessList& list);
// Drops the entries a new file took from its folder's default list, so that its bits say
// all; nothing to do where there are none.
std::error_code DropAccessList(int fd);

}  // namespace zelk::posix
