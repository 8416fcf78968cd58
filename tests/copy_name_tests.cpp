// The name a key copy takes, written out here rather than read from the program: the
// leftover pass removes by it, so a name of the user's it took for ours would cost a file.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "mainwindow/staging/own_copy.h"

namespace zelk::testing {
namespace {

const std::regex kCopyName(R"(\.zelk-copie-[0-9a-f]{16})");

TEST(CopyNameTest, FreshNamesHaveTheCopyFormAndDiffer) {
  std::set<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = NewCopyName();
    EXPECT_TRUE(std::regex_match(name, kCopyName)) << name;
    EXPECT_TRUE(IsCopyName(name)) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 1000u);
}

TEST(CopyNameTest, OnlyTheCopyFormIsTakenForACopysName) {
  for (const char* name : {".zelk-copie-0123456789abcdef", ".zelk-copie-ffffffffffffffff", ".zelk-copie-0000000000000000",
                           ".zelk-copie-0123456789abcde", ".zelk-copie-0123456789abcdef0", "zelk-copie-0123456789abcdef",
                           ".zelk-copie-0123456789abcdeg", ".zelk-copie-0123456789ABCDEF", ".ZELK-COPIE-0123456789abcdef",
                           ".zelk-copie-", ".zelk-copie-0123456789abcdef.zlk", "photo.jpg", "", ".zelk-copie-01234567 9abcdef"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(IsCopyName(name), std::regex_match(name, kCopyName));
  }
}

}  // namespace
}  // namespace zelk::testing
