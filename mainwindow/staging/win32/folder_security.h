#pragma once

// Windows: who owns a file or folder, who else it lets in, and the access list that keeps
// a new folder the user's alone.

#include <windows.h>

#include <memory>

namespace zelk::win32 {

// Full access for the user alone, inherited by what is created inside; nothing inherited
// from the parent folder. Get() is null, and Acl() too, when it could not be made.
class PrivateSecurity {
 public:
  PrivateSecurity();
  SECURITY_ATTRIBUTES* Get() { return descriptor_ ? &attributes_ : nullptr; }
  PACL Acl() const;

 private:
  struct LocalFreed {
    void operator()(void* memory) const { LocalFree(memory); }
  };
  std::unique_ptr<void, LocalFreed> descriptor_;
  SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// Owned by the user's own account, or by the default owner of what the process creates (the
// Administrators group for an elevated process). handle needs READ_CONTROL.
bool IsOwnedByUser(HANDLE handle);
// Whether an access list entry grants anything to an account other than the user's own or the
// system's. handle needs READ_CONTROL.
bool LetsOthersIn(HANDLE handle);

}  // namespace zelk::win32
