// Windows: the access list an output is given, the input's narrowed by the earlier output's,
// from lists written as SDDL. (Under wine the program gives none: wine would make of it
// permission bits that open the file to its Unix group.)
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/win32/access_list.h"

namespace zelk::testing {
namespace {

using win32::LocalFreed;
using win32::NarrowedAccessList;

// An access list out of SDDL ("D:(A;;FA;;;SY)..."); none (null) for "".
struct List {
  explicit List(const wchar_t* sddl) {
    valid = *sddl == L'\0';
    if (valid) return;
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &made, nullptr)) return;
    descriptor.reset(made);
    BOOL present = FALSE, defaulted = FALSE;
    GetSecurityDescriptorDacl(made, &present, &acl, &defaulted);
    valid = true;
  }
  std::unique_ptr<void, LocalFreed> descriptor;
  PACL acl = nullptr;
  bool valid = false;
};

// A list's entries in SDDL, in order.
std::wstring Sddl(const ACL* acl) {
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&descriptor, TRUE, const_cast<ACL*>(acl), FALSE);
  LPWSTR text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(&descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr))
    return L"?";
  std::wstring sddl = text;
  LocalFree(text);
  return sddl;
}

TEST(Win32AccessListTest, OutputsListLetsInNoOneEitherListShutsOut) {
  struct Case {
    const wchar_t* input;
    const wchar_t* earlier;  // null: no earlier output
    const wchar_t* narrowed;
  } cases[] = {
      // No earlier output: the input's list, its grants and denials as they apply to a file.
      {L"D:(A;;FA;;;SY)(A;;FR;;;BU)", nullptr, L"D:(A;;FA;;;SY)(A;;FR;;;BU)"},
      {L"D:(A;;GR;;;BU)", nullptr, L"D:(A;;FR;;;BU)"},
      {L"D:(A;;FA;;;SY)(A;OICIIO;FA;;;BU)", nullptr, L"D:(A;;FA;;;SY)"},  // for what a folder makes
      // Someone the earlier output shut out, or let do less, is kept to that.
      {L"D:(A;;FA;;;SY)(A;;FR;;;WD)", L"D:(A;;FA;;;SY)", L"D:(A;;FA;;;SY)"},
      {L"D:(A;;FA;;;BU)", L"D:(A;;FR;;;BU)", L"D:(A;;FR;;;BU)"},
      {L"D:(A;;FA;;;BU)", L"D:(A;;0x120089;;;BU)(A;;0x100116;;;BU)", L"D:(A;;0x12019f;;;BU)"},
      // Every denial of either list, first, as Windows reads a list in order.
      {L"D:(A;;FA;;;WD)(D;;FW;;;BG)", L"D:(D;;FR;;;AN)(A;;FA;;;WD)", L"D:(D;;FW;;;BG)(D;;FR;;;AN)(A;;FA;;;WD)"},
      // Let in through another account in the other list: left out, narrower but never wider.
      {L"D:(A;;FR;;;BU)", L"D:(A;;FR;;;WD)", L"D:"},
      // No list lets everyone in, and narrows nothing.
      {L"", L"D:(A;;FR;;;BU)", L"D:(A;;FR;;;BU)"},
      {L"D:(A;;FR;;;BU)", L"", L"D:(A;;FR;;;BU)"},
      {L"", nullptr, L"D:(A;;FA;;;WD)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input, c.input + wcslen(c.input)));
    List input(c.input);
    ASSERT_TRUE(input.valid);
    std::optional<List> earlier;
    if (c.earlier != nullptr) {
      ASSERT_TRUE(earlier.emplace(c.earlier).valid);
    }
    std::optional<std::vector<DWORD>> narrowed =
        NarrowedAccessList(input.acl, earlier ? std::optional<const ACL*>(earlier->acl) : std::nullopt);
    ASSERT_TRUE(narrowed);
    EXPECT_EQ(Sddl(reinterpret_cast<const ACL*>(narrowed->data())), c.narrowed);
  }
}

// An entry with a condition (Everyone may read while a claim holds) cannot be narrowed by
// another list: no list is given, and the output stays the user's alone.
TEST(Win32AccessListTest, ListWithAConditionIsNotNarrowed) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  const DWORD sidSize = GetLengthSid(everyone);
  const unsigned char condition[] = {'a', 'r', 't', 'x', 0, 0, 0, 0};  // its expression, as Windows marks it
  std::vector<unsigned char> ace(sizeof(ACE_HEADER) + sizeof(ACCESS_MASK) + sidSize + sizeof condition);
  auto* header = reinterpret_cast<ACE_HEADER*>(ace.data());
  header->AceType = ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
  header->AceSize = static_cast<WORD>(ace.size());
  *reinterpret_cast<ACCESS_MASK*>(ace.data() + sizeof(ACE_HEADER)) = FILE_GENERIC_READ;
  CopySid(sidSize, ace.data() + sizeof(ACE_HEADER) + sizeof(ACCESS_MASK), everyone);
  std::copy(std::begin(condition), std::end(condition), ace.end() - sizeof condition);
  FreeSid(everyone);
  std::vector<DWORD> conditional(64);
  auto* acl = reinterpret_cast<ACL*>(conditional.data());
  ASSERT_TRUE(InitializeAcl(acl, static_cast<DWORD>(conditional.size() * sizeof(DWORD)), ACL_REVISION));
  ASSERT_TRUE(AddAce(acl, ACL_REVISION, MAXDWORD, ace.data(), static_cast<DWORD>(ace.size())));
  List plain(L"D:(A;;FA;;;SY)");
  EXPECT_FALSE(NarrowedAccessList(acl, std::nullopt));
  EXPECT_FALSE(NarrowedAccessList(plain.acl, std::optional<const ACL*>(acl)));
}

}  // namespace
}  // namespace zelk::testing
