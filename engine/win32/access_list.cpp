/*
 * Builds Windows access lists for new files and folders. PrivateSecurity describes a list for the
 * current user as SDDL text and lets Windows turn it into a descriptor. NarrowedAccessList reads
 * one or two existing lists into plain entries, combines them and writes a fresh list. The entries
 * only point at accounts held elsewhere, so the source lists must stay alive until the new one is
 * filled.
 */
#include "engine/win32/access_list.h"

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <utility>

namespace zelk::win32 {
namespace {

// The first call only asks for the size, the second fills the buffer; an empty result means
// failure. The accounts lie inside the buffer, so pointers to them last only as long as it does.
std::vector<unsigned char> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) buffer.clear();
  return buffer;
}

// One entry of a list that applies to the file itself, its rights in a file's own terms.
struct Entry {
  BYTE type;
  ACCESS_MASK rights;
  PSID account;
};

// Everyone, with every right: what a missing list gives.
struct Everyone {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID sid = nullptr;
  Everyone() { AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid); }
  ~Everyone() {
    if (sid != nullptr) FreeSid(sid);
  }
};

bool EntriesOf(const ACL* acl, PSID everyone, std::vector<Entry>& entries) {
  if (acl == nullptr) {
    if (everyone == nullptr) return false;
    entries.push_back({ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, everyone});
    return true;
  }
  GENERIC_MAPPING files{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!GetAce(const_cast<ACL*>(acl), i, reinterpret_cast<void**>(&ace))) return false;
    if (ace->Header.AceFlags & INHERIT_ONLY_ACE) continue;  // for what is made inside a folder
    const BYTE type = ace->Header.AceType;
    // Gives up on the whole list instead of skipping the entry: a denial left out would widen the
    // result.
    if (type != ACCESS_ALLOWED_ACE_TYPE && type != ACCESS_DENIED_ACE_TYPE) return false;
    ACCESS_MASK rights = ace->Mask;
    // Without this, a generic read in one list and the same right spelled out in the other would
    // share no bit when the two are compared.
    MapGenericMask(&rights, &files);
    entries.push_back({type, rights, &ace->SidStart});
  }
  return true;
}

}  // namespace

ProcessIdentity CurrentIdentity() {
  ProcessIdentity identity;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return identity;
  identity.user = TokenInformation(token, TokenUser);
  identity.owner = TokenInformation(token, TokenOwner);
  CloseHandle(token);
  return identity;
}

PrivateSecurity::PrivateSecurity(Kind kind) {
  ProcessIdentity identity = CurrentIdentity();
  LPWSTR sid = nullptr;
  if (identity.User() == nullptr || !ConvertSidToStringSidW(identity.User(), &sid)) return;
  // OICI hands the folder's entry on to files and folders inside. FA is full access; FRFWSD is
  // read, write and delete.
  const std::wstring entry = kind == kFolder ? L"(A;OICI;FA;;;" : L"(A;;FRFWSD;;;";
  const std::wstring sddl = L"D:P" + entry + sid + L")";
  LocalFree(sid);
  PSECURITY_DESCRIPTOR made = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &made, nullptr)) return;
  descriptor_.reset(made);
  attributes_.lpSecurityDescriptor = made;
}

// The list lies inside descriptor_, so it must not be used once this object is gone.
PACL PrivateSecurity::Acl() const {
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (!descriptor_ || !GetSecurityDescriptorDacl(descriptor_.get(), &present, &acl, &defaulted) || !present)
    return nullptr;
  return acl;
}

std::optional<std::vector<DWORD>> NarrowedAccessList(const ACL* input, std::optional<const ACL*> earlier) {
  // A missing list narrows nothing: the other one is the answer.
  const ACL* narrowing = earlier.value_or(nullptr);
  if (input == nullptr && narrowing != nullptr) std::swap(input, narrowing);
  Everyone everyone;
  std::vector<Entry> given, kept;
  if (!EntriesOf(input, everyone.sid, given)) return std::nullopt;
  if (narrowing != nullptr && !EntriesOf(narrowing, nullptr, kept)) return std::nullopt;
  // Denials first, as Windows reads a list in order: one of either list stops what any
  // grant would give.
  std::vector<Entry> narrowed;
  for (const std::vector<Entry>* list : {&given, &kept})
    for (const Entry& entry : *list)
      if (entry.type == ACCESS_DENIED_ACE_TYPE) narrowed.push_back(entry);
  // If the input grants A read and write, and the earlier list grants A read and B write, A keeps
  // read and B gets nothing, as only accounts granted in the input are looked at.
  for (const Entry& entry : given) {
    if (entry.type != ACCESS_ALLOWED_ACE_TYPE) continue;
    ACCESS_MASK rights = entry.rights;
    if (narrowing != nullptr) {
      // The earlier list may grant one account rights in several entries, so they are joined
      // before the input's rights are cut down to them.
      ACCESS_MASK alsoEarlier = 0;
      for (const Entry& other : kept)
        if (other.type == ACCESS_ALLOWED_ACE_TYPE && EqualSid(other.account, entry.account)) alsoEarlier |= other.rights;
      rights &= alsoEarlier;
    }
    if (rights != 0) narrowed.push_back({ACCESS_ALLOWED_ACE_TYPE, rights, entry.account});
  }
  // The entry type already counts the account's first DWORD (SidStart), hence the subtraction. An
  // account of 28 bytes takes 12 - 4 + 28 = 36, which with the 8-byte list header makes 44 bytes,
  // or 11 DWORDs.
  DWORD size = sizeof(ACL);
  for (const Entry& entry : narrowed) size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(entry.account);
  std::vector<DWORD> acl((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  auto* list = reinterpret_cast<ACL*>(acl.data());
  if (!InitializeAcl(list, static_cast<DWORD>(acl.size() * sizeof(DWORD)), ACL_REVISION)) return std::nullopt;
  for (const Entry& entry : narrowed) {
    const BOOL added = entry.type == ACCESS_DENIED_ACE_TYPE
                           ? AddAccessDeniedAce(list, ACL_REVISION, entry.rights, entry.account)
                           : AddAccessAllowedAce(list, ACL_REVISION, entry.rights, entry.account);
    if (!added) return std::nullopt;
  }
  // With no entry left this is an empty list, which grants nothing, unlike a missing list, which
  // lets everyone in.
  return acl;
}

}  // namespace zelk::win32
