/*
 * Combines access lists in memory, without touching a file. A list starts from a file's mode, two
 * lists are intersected for a new owner and group, and the result can then be limited by a umask,
 * moved to another owning group or reduced to plain bits. Permissions are three-bit values, so AND
 * narrows them and OR widens them.
 */
#include "engine/posix/access_list.h"

#include <algorithm>
#include <set>
#include <utility>

namespace zelk::posix {
namespace {

constexpr unsigned kAll = 7;

// What a user or group the list does not name gets at least: the others' permissions, or a
// group entry's, whichever a member of one of its groups falls under.
unsigned Unnamed(const AccessList& list) {
  unsigned least = list.other & list.group;
  for (const AccessList::Named& entry : list.named)
    if (entry.isGroup) least &= entry.permissions;
  return least;
}

unsigned ForUser(const AccessList& list, std::uint32_t user) {
  for (const AccessList::Named& entry : list.named)
    if (!entry.isGroup && entry.id == user) return entry.permissions;
  if (user == list.ownerId) return list.owner;
  return Unnamed(list);
}

// A member of group that no entry names alone: any entry for that group allows.
unsigned ForGroup(const AccessList& list, std::uint32_t group) {
  bool named = group == list.groupId;
  // The flag tells a group named with permissions 0 from one not named at all, which falls to
  // Unnamed. With 4 as owning group and an entry of 2, the result is 6.
  unsigned allowed = named ? list.group : 0;
  for (const AccessList::Named& entry : list.named) {
    if (entry.isGroup && entry.id == group) {
      named = true;
      allowed |= entry.permissions;
    }
  }
  return named ? allowed : Unnamed(list);
}

}  // namespace

AccessList AccessList::FromBits(mode_t mode, uid_t ownerId, gid_t groupId) {
  AccessList list;
  list.ownerId = ownerId;
  list.groupId = groupId;
  list.owner = (mode >> 6) & kAll;
  list.group = (mode >> 3) & kAll;
  list.other = mode & kAll;
  return list;
}

mode_t AccessList::Bits() const {
  // The group digit covers the named entries too: group 4 with an entry of 6 gives 6.
  unsigned groupClass = group;
  for (const Named& entry : named) groupClass |= entry.permissions;
  return static_cast<mode_t>(owner << 6 | groupClass << 3 | other);
}

AccessList NarrowestOf(const AccessList& input, const AccessList* earlier, uid_t owner, gid_t group) {
  // Without an earlier output the input is intersected with itself.
  const AccessList& second = earlier != nullptr ? *earlier : input;
  AccessList narrowest;
  narrowest.ownerId = owner;
  narrowest.groupId = group;
  narrowest.owner = input.owner & second.owner;
  narrowest.other = input.other & second.other;
  narrowest.group = ForGroup(input, group) & ForGroup(second, group);
  // Everyone either list names, and each list's owning group.
  std::set<std::pair<bool, std::uint32_t>> named;
  for (const AccessList* list : {&input, &second}) {
    for (const AccessList::Named& entry : list->named) named.insert({entry.isGroup, entry.id});
    named.insert({true, list->groupId});
  }
  for (const auto& [isGroup, id] : named) {
    // These two already have their own fields, filled above.
    if (isGroup ? id == group : id == owner) continue;
    const unsigned permissions =
        isGroup ? ForGroup(input, id) & ForGroup(second, id) : ForUser(input, id) & ForUser(second, id);
    narrowest.named.push_back({isGroup, id, permissions});
  }
  std::sort(narrowest.named.begin(), narrowest.named.end());
  return narrowest;
}

AccessList WithinUmask(AccessList list, mode_t umask) {
  // Named entries are limited by the group digit. A umask of 027 leaves the owner as is, cuts
  // group and entries to at most 5, and others to 0.
  list.owner &= ~(umask >> 6) & kAll;
  list.group &= ~(umask >> 3) & kAll;
  for (AccessList::Named& entry : list.named) entry.permissions &= ~(umask >> 3) & kAll;
  list.other &= ~umask & kAll;
  return list;
}

AccessList ForAnotherGroup(AccessList list, gid_t group) {
  bool named = false;
  for (AccessList::Named& entry : list.named) {
    if (entry.isGroup && entry.id == list.groupId) {
      // OR, because ForGroup also adds up all that names a group.
      entry.permissions |= list.group;
      named = true;
    }
  }
  if (!named) list.named.push_back({true, list.groupId, list.group});
  std::sort(list.named.begin(), list.named.end());
  list.groupId = group;
  // The new group gains nothing by the change; the old one keeps its permissions as a named entry.
  list.group = 0;
  return list;
}

AccessList BitsOnly(AccessList list) {
  for (const AccessList::Named& entry : list.named) {
    // Once its entry is gone, a named user may fall under the group or the others, so both shrink:
    // group 6 and others 4 with a user entry of 0 both end at 0. A group entry narrows only the
    // others.
    if (!entry.isGroup) list.group &= entry.permissions;
    list.other &= entry.permissions;
  }
  list.named.clear();
  return list;
}

}  // namespace zelk::posix
