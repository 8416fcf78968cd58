// The hidden name an output is made under, on both platforms: its shape, its cut to the file
// system's limit in that system's unit, and how many names are tried.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/temporary_name.h"

namespace zelk {
namespace {

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

struct CutCase {
  std::string name;
  std::size_t limit;
  NameUnit unit;
  std::string kept;
};

// Each cut falls where the next character would pass the limit, never inside it.
TEST(TemporaryNameTest, CutsBetweenCharactersInThePlatformsUnit) {
  const CutCase cases[] = {
      {"lettre", 3, NameUnit::Utf8Byte, "let"},
      {"aé", 2, NameUnit::Utf8Byte, "a"},                 // é is two bytes
      {"aé", 2, NameUnit::Utf16Unit, "aé"},               // and one UTF-16 unit
      {"日本", 5, NameUnit::Utf8Byte, "日"},
      {"a😀", 4, NameUnit::Utf8Byte, "a"},                // four bytes
      {"a😀", 2, NameUnit::Utf16Unit, "a"},               // a surrogate pair: two units, never one
      {"a😀", 3, NameUnit::Utf16Unit, "a😀"},
      {"\xe9t\xe9", 2, NameUnit::Utf8Byte, "\xe9t"},      // Latin-1 bytes, no UTF-8: each byte whole
      {"", 10, NameUnit::Utf8Byte, ""},
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(CutBetweenCharacters(c.name, c.limit, c.unit), c.kept) << c.name << " to " << c.limit;
  }
}

// "." + the output's name, cut so that the whole fits the limit, + "." + 12 hex digits + ".part":
// 19 units around the name. A new name for each attempt.
TEST(TemporaryNameTest, NamesHaveTheirShapeAndFitTheLimit) {
  const CutCase cases[] = {
      {"lettre.txt.zlk", 255, NameUnit::Utf8Byte, "lettre.txt.zlk"},
      {std::string(236, 'n'), 255, NameUnit::Utf8Byte, std::string(236, 'n')},  // 255 exactly
      {std::string(237, 'n'), 255, NameUnit::Utf8Byte, std::string(236, 'n')},
      {std::string(237, 'n'), 100, NameUnit::Utf8Byte, std::string(81, 'n')},   // a smaller limit
      {Repeat("😀", 61), 255, NameUnit::Utf8Byte, Repeat("😀", 59)},            // 236 bytes
      {Repeat("😀", 61), 255, NameUnit::Utf16Unit, Repeat("😀", 61)},           // 122 units: whole
      {std::string("a").append(Repeat("😀", 130)), 255, NameUnit::Utf16Unit,
       std::string("a").append(Repeat("😀", 117))},  // 235 units
      {Repeat("é", 240), 255, NameUnit::Utf16Unit, Repeat("é", 236)},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 12) + "... to " + std::to_string(c.limit));
    std::vector<std::string> tried;
    std::error_code result = CreateUnderTemporaryName(c.name, c.limit, c.unit, [&](const std::string& name) {
      tried.push_back(name);
      return tried.size() < 4 ? std::make_error_code(std::errc::file_exists) : std::error_code{};
    });
    EXPECT_FALSE(result);
    ASSERT_EQ(tried.size(), 4u);
    const std::string kept = std::regex_replace(c.kept, std::regex("\\."), "\\.");
    const std::regex shape(std::string("\\.").append(kept).append("\\.[0-9a-f]{12}\\.part"));
    for (const std::string& name : tried) EXPECT_TRUE(std::regex_match(name, shape)) << name;
    EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), tried.size());
  }
}

// Names taken are tried again up to the bound, then the run fails; any other failure ends it.
TEST(TemporaryNameTest, TriesFreshNamesOnlyWhileTheyAreTaken) {
  int calls = 0;
  auto answer = [&](std::errc error) {
    calls = 0;
    return CreateUnderTemporaryName("x", 255, NameUnit::Utf8Byte, [&](const std::string&) {
      ++calls;
      return std::make_error_code(error);
    });
  };
  EXPECT_EQ(answer(std::errc::file_exists), std::errc::file_exists);
  EXPECT_EQ(calls, kTemporaryNameAttempts);
  EXPECT_EQ(answer(std::errc::permission_denied), std::errc::permission_denied);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zelk
