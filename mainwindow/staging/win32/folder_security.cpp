#include "mainwindow/staging/win32/folder_security.h"

#include <aclapi.h>

#include "engine/win32/access_list.h"

namespace zelk::win32 {

bool IsOwnedByUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return false;
  ProcessIdentity identity = CurrentIdentity();
  bool own = owner != nullptr && ((identity.User() != nullptr && EqualSid(owner, identity.User())) ||
                                  (identity.Owner() != nullptr && EqualSid(owner, identity.Owner())));
  LocalFree(descriptor);
  return own;
}

bool LetsOthersIn(HANDLE handle) {
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                      &descriptor) != ERROR_SUCCESS)
    return true;
  ProcessIdentity identity = CurrentIdentity();
  // The system, and the administrators, who may take any file for their own anyway: the
  // user's own Temp folder lets both in, and so does every folder made there by hand.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr, administrators = nullptr;
  AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
  AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                           &administrators);
  auto trusted = [&](PSID sid) {
    for (PSID one : {identity.User(), system, administrators})
      if (one != nullptr && EqualSid(sid, one)) return true;
    return false;
  };
  bool others = acl == nullptr;  // no list at all: open to everyone
  for (DWORD i = 0; !others && i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!GetAce(acl, i, reinterpret_cast<void**>(&ace))) { others = true; break; }
    // An entry only for what is made inside lets no one in: the copy takes a list of its own.
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || (ace->Header.AceFlags & INHERIT_ONLY_ACE)) continue;
    others = !trusted(&ace->SidStart);
  }
  if (system != nullptr) FreeSid(system);
  if (administrators != nullptr) FreeSid(administrators);
  LocalFree(descriptor);
  return others;
}

}  // namespace zelk::win32
