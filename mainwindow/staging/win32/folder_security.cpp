#include "mainwindow/staging/win32/folder_security.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

namespace zelk::win32 {
namespace {

// The user's own account, and the default owner of what the process creates.
struct ProcessIdentity {
  std::vector<unsigned char> user, owner;
  PSID User() { return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid; }
  PSID Owner() { return owner.empty() ? nullptr : reinterpret_cast<TOKEN_OWNER*>(owner.data())->Owner; }
};

std::vector<unsigned char> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) buffer.clear();
  return buffer;
}

ProcessIdentity CurrentIdentity() {
  ProcessIdentity identity;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return identity;
  identity.user = TokenInformation(token, TokenUser);
  identity.owner = TokenInformation(token, TokenOwner);
  CloseHandle(token);
  return identity;
}

}  // namespace

PrivateSecurity::PrivateSecurity() {
  ProcessIdentity identity = CurrentIdentity();
  LPWSTR sid = nullptr;
  if (identity.User() == nullptr || !ConvertSidToStringSidW(identity.User(), &sid)) return;
  std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
  LocalFree(sid);
  PSECURITY_DESCRIPTOR made = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made, nullptr)) return;
  descriptor_.reset(made);
  attributes_.lpSecurityDescriptor = made;
}

PACL PrivateSecurity::Acl() const {
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (!descriptor_ || !GetSecurityDescriptorDacl(descriptor_.get(), &present, &acl, &defaulted) || !present)
    return nullptr;
  return acl;
}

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
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
  bool others = acl == nullptr;  // no list at all: open to everyone
  for (DWORD i = 0; !others && i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!GetAce(acl, i, reinterpret_cast<void**>(&ace))) { others = true; break; }
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    PSID sid = &ace->SidStart;
    others = !(identity.User() != nullptr && EqualSid(sid, identity.User())) && !(system != nullptr && EqualSid(sid, system));
  }
  if (system != nullptr) FreeSid(system);
  LocalFree(descriptor);
  return others;
}

}  // namespace zelk::win32
