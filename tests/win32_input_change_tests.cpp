// Windows: what a run compares, once it has read its input, to tell that another program
// changed it meanwhile: the size, and the last write time that any write sets.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file_access.h"
#include "engine/win32/path.h"
#include "tests/temp_dir.h"

namespace zelk::testing {

using win32::Win32Path;

namespace {

// What a run compares to tell that another program changed its input while it read it.
TEST(Win32InputChangeTest, InputVersionTellsEveryChangeByAnotherProgram) {
  TempDir dir;
  const std::string input = dir.Write("lettre à Zoé.txt", Bytes{1, 2, 3});
  auto writeAt = [](std::uint64_t at, std::size_t count) {
    return [at, count](HANDLE file) {
      LARGE_INTEGER where{};
      where.QuadPart = static_cast<LONGLONG>(at);
      const std::vector<std::uint8_t> bytes(count, 7);
      DWORD put = 0;
      return SetFilePointerEx(file, where, nullptr, FILE_BEGIN) &&
             (count == 0 ? SetEndOfFile(file) : WriteFile(file, bytes.data(), static_cast<DWORD>(count), &put, nullptr));
    };
  };
  struct { const char* what; std::function<bool(HANDLE)> change; } changes[] = {
      {"rewritten in place", writeAt(1, 1)}, {"cut short", writeAt(1, 0)}, {"grown", writeAt(3, 2)}};
  for (const auto& c : changes) {
    dir.Write("lettre à Zoé.txt", Bytes{1, 2, 3});
    HANDLE other = CreateFileW(Win32Path(input).value().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // Written long ago, as inputs are.
    FILETIME old{0, 30000000};
    ASSERT_TRUE(SetFileTime(other, nullptr, nullptr, &old));
    InputFile read;
    ASSERT_FALSE(read.Open(input));
    FileVersion before, same, after;
    ASSERT_FALSE(read.Version(before));
    ASSERT_FALSE(read.Version(same));
    EXPECT_EQ(before.size, 3u);
    EXPECT_EQ(same, before);
    ASSERT_TRUE(c.change(other)) << c.what;
    CloseHandle(other);
    ASSERT_FALSE(read.Version(after));
    EXPECT_NE(after, before) << c.what;
  }
}

}  // namespace
}  // namespace zelk::testing
