#pragma once

// Windows only: the access lists the program gives what it creates: its own files and
// folders, the user's alone, and an output's, which lets in no one the input's list or the
// earlier output's shuts out.

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

namespace zelk::win32 {

struct LocalFreed {
  void operator()(void* memory) const { LocalFree(memory); }
};

// The user's own account, and the default owner of what the process creates (the
// Administrators group for an elevated process).
struct ProcessIdentity {
  std::vector<unsigned char> user, owner;
  PSID User() { return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }
  PSID Owner() { return owner.empty() ? nullptr : reinterpret_cast<TOKEN_OWNER*>(owner.data())->Owner; }
};
ProcessIdentity CurrentIdentity();

// For a new file or folder: the user alone, nothing inherited from the folder it is made in.
// A folder's entry is inherited by what is created inside. A file gets no right to run it:
// under wine, which gives the user's rights to the file's Unix group as well, a folder comes
// out 0770 and a file 0660, each less the umask. Get() is null, and Acl() too, when it could
// not be made.
class PrivateSecurity {
 public:
  enum Kind { kFile, kFolder };
  explicit PrivateSecurity(Kind kind);
  SECURITY_ATTRIBUTES* Get() { return descriptor_ ? &attributes_ : nullptr; }
  PACL Acl() const;

 private:
  std::unique_ptr<void, LocalFreed> descriptor_;
  SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// The list of a file that lets in no one whom input or earlier (when there is an earlier
// file) shuts out: every denial of either, then each account input lets in with only the
// rights earlier gives that same account too. A missing list (null) lets everyone in: it
// narrows nothing. None
// when a list holds an entry of another kind than a plain grant or denial (a condition),
// which could not be narrowed. Never wider than either list; it may be narrower (an account
// let in through a group in one list and by name in the other).
std::optional<std::vector<DWORD>> NarrowedAccessList(const ACL* input, std::optional<const ACL*> earlier);

}  // namespace zelk::win32
