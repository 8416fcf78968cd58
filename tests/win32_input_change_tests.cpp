// Windows: a run keeps other programs from writing its input while it reads it, and one that
// holds the input open for writing makes it fail before any output is written; readers may
// still read. What a run compares, once it has read its input, to tell that it changed:
// the size, and the last write time that any write sets.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/file_access.h"
#include "engine/transform.h"
#include "engine/win32/path.h"
#include "tests/reference_rule.h"
#include "tests/temp_dir.h"
#include "tests/win32_import_patch.h"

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

HANDLE OpenAs(const std::string& path, DWORD access, DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) {
  return CreateFileW(Win32Path(path).value().c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A database or a disk image being written would come out half old, half new.
TEST(Win32InputChangeTest, AnInputHeldOpenForWritingFailsTheRunBeforeAnyOutput) {
  for (DWORD access : {DWORD{GENERIC_WRITE}, DWORD{FILE_APPEND_DATA}, DWORD{GENERIC_READ | GENERIC_WRITE}}) {
    SCOPED_TRACE("access " + std::to_string(access));
    TempDir dir;
    const std::string input = dir.Write("lettre à Zoé.txt", RandomBytes(5000, 1));
    const std::string output = dir.Write("lettre à Zoé.txt.zlk", Bytes{9, 9});
    const std::string key = dir.Write("clé", Bytes{4});
    HANDLE writer = OpenAs(input, access);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const RunFailure failure = Transform({input, output, key}, CipherMode::Xor);
    EXPECT_EQ(failure.step, FailedStep::Opening);
    EXPECT_EQ(failure.error, make_error_code(Refusal::InputInUse)) << failure.error.message();
    EXPECT_EQ(ReadBytes(output), (Bytes{9, 9}));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"clé", "lettre à Zoé.txt", "lettre à Zoé.txt.zlk"}));
    CloseHandle(writer);
    EXPECT_FALSE(Transform({input, output, key}, CipherMode::Xor)) << "once let go";
  }
}

// Right after the run's first read of its input, another program tries it.
using ReadFileFunction = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
ReadFileFunction realReadFile = nullptr;
std::function<void()> atFirstRead;
FileIdentity watched;

BOOL WINAPI ReadFileThenAct(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED overlapped) {
  const BOOL read = realReadFile(file, buffer, size, got, overlapped);
  BY_HANDLE_FILE_INFORMATION info{};
  if (read && got != nullptr && *got > 0 && atFirstRead && GetFileInformationByHandle(file, &info) &&
      info.dwVolumeSerialNumber == watched.device &&
      ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) == watched.inode) {
    auto act = std::move(atFirstRead);
    atFirstRead = nullptr;
    act();
  }
  return read;
}

TEST(Win32InputChangeTest, NoOtherProgramMayWriteTheInputDuringTheRunAndReadersMayRead) {
  ImportPatched<ReadFileFunction> patched("ReadFile", &ReadFileThenAct, realReadFile);
  ASSERT_NE(realReadFile, nullptr);
  struct Case {
    const char* what;
    DWORD access;
    bool opens;
  } cases[] = {
      // to rewrite it in place and put its time back, as on Linux
      {"opens it for writing", GENERIC_WRITE, false},
      {"opens it to append", FILE_APPEND_DATA, false},
      {"opens it to read and write, as a mapping needs", GENERIC_READ | GENERIC_WRITE, false},
      {"reads it", GENERIC_READ, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Bytes original = RandomBytes(3 * kTransformBlockSize + 5, 2), key{4, 5, 6};
    const std::string input = dir.Write("lettre à Zoé.txt", original);
    const std::string output = input + ".zlk";
    ASSERT_FALSE(IdentityOf(input, watched));
    bool acted = false;
    DWORD error = 0;
    atFirstRead = [&] {
      acted = true;
      HANDLE other = OpenAs(input, c.access);
      error = other == INVALID_HANDLE_VALUE ? GetLastError() : 0;
      if (other == INVALID_HANDLE_VALUE) return;
      std::vector<std::uint8_t> bytes(16);
      DWORD moved = 0;
      if (c.access == GENERIC_READ) EXPECT_TRUE(ReadFile(other, bytes.data(), 16, &moved, nullptr) && moved == 16);
      else WriteFile(other, bytes.data(), 16, &moved, nullptr);
      CloseHandle(other);
    };
    const RunFailure failure = Transform({input, output, dir.Write("clé", key)}, CipherMode::SumEncrypt);
    atFirstRead = nullptr;
    ASSERT_TRUE(acted) << "the input was never read";
    EXPECT_EQ(error, c.opens ? DWORD{0} : DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_FALSE(failure) << failure.error.message();
    EXPECT_EQ(ReadBytes(input), original);
    EXPECT_TRUE(ReadBytes(output) == ReferenceOutput(original, key, CipherMode::SumEncrypt));
  }
}

}  // namespace
}  // namespace zelk::testing
