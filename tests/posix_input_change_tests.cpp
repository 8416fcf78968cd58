// Linux: another program changes the input while a run reads it. The change itself is real
// (a truncation, an append, a rewrite, a rename on the disk); only its moment is chosen, right
// after the run's first read of the input. With the run's lease on the input, and without
// one, as where the kernel refuses it (another owner's file, a file system that takes none).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/posix_interposed_calls.h"
#include "tests/reference_rule.h"
#include "tests/temp_dir.h"
#include "tests/fake_common_dialog.h"
#include "engine/transform.h"

namespace zelk::testing {
namespace {

TEST(InputChangeTest, InputChangedWhileReadIsNoSuccessAndKeepsTheEarlierOutput) {
  const Bytes original = RandomBytes(3 * kTransformBlockSize + 5, 1);
  const Bytes earlier{9, 9, 9};
  auto append = [](const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  auto overwrite = [](const std::string& path, std::size_t at, const Bytes& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  };
  // Written long ago, as inputs are: a rewrite now gives it another time.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  struct Case {
    const char* what;
    std::function<void(const std::string& input)> change;
    bool succeeds;
    bool succeedsWithoutLease;
  };
  const Case cases[] = {
      {"cut short", [](const std::string& input) { std::filesystem::resize_file(input, kTransformBlockSize); }, false, false},
      {"cut short, then grown back", [](const std::string& input) {
         std::filesystem::resize_file(input, kTransformBlockSize);
         std::filesystem::resize_file(input, 3 * kTransformBlockSize + 5);
       }, false, false},
      {"grown", [&](const std::string& input) { append(input, Bytes(1000, 7)); }, false, false},
      {"rewritten in place, same size", [&](const std::string& input) { overwrite(input, 2 * kTransformBlockSize, Bytes(10, 7)); }, false, false},
      // As tools that keep time stamps do (touch -m -d): the size and the time say nothing.
      {"rewritten in place, same size, its time put back", [&](const std::string& input) {
         overwrite(input, 2 * kTransformBlockSize, Bytes(10, 7));
         ASSERT_EQ(::utimensat(AT_FDCWD, input.c_str(), old, 0), 0);
       }, false, false},
      // A new version saved under its name leaves the file being read whole: its output is
      // right. Without a lease only the status change time tells, which this moves too.
      {"replaced by a new file under its name", [](const std::string& input) {
         std::ofstream(input + ".nouveau", std::ios::binary) << "nouveau";
         std::filesystem::rename(input + ".nouveau", input);
       }, true, false},
  };
  for (const Case& c : cases) {
    for (auto [mode, leaseError] : {std::pair{CipherMode::Xor, 0}, std::pair{CipherMode::SumDecrypt, 0},
                                    std::pair{CipherMode::Xor, EACCES}, std::pair{CipherMode::SumDecrypt, EINVAL}}) {
      SCOPED_TRACE(std::string(c.what) + (mode == CipherMode::Xor ? ", xor" : ", somme") +
                   (leaseError == 0 ? "" : std::string(", no lease: ") + strerrorname_np(leaseError)));
      const bool succeeds = leaseError == 0 ? c.succeeds : c.succeedsWithoutLease;
      TempDir dir;
      const std::string input = dir.Write("lettre.txt", original);
      const std::string output = dir.Write("lettre.txt.zlk", earlier);
      ASSERT_EQ(::utimensat(AT_FDCWD, input.c_str(), old, 0), 0);
      bool changed = false;
      const std::string key = dir.Write("cle", Bytes{0, 1, 2});
      std::error_code result;
      {
        ArmedCalls noLease(LeaseRefused(leaseError));
        ArmedCalls armed(AtFirstReadOf(input, [&] {
          changed = true;
          c.change(input);
        }));
        result = Transform({input, output, key}, mode).error;
      }
      ASSERT_TRUE(changed) << "the input was never read";
      EXPECT_EQ(!result, succeeds) << result.message();
      if (succeeds) {
        EXPECT_EQ(ReadBytes(output), ReferenceOutput(original, {0, 1, 2}, mode));
      } else {
        EXPECT_EQ(ReadBytes(output), earlier);
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cle", "lettre.txt", "lettre.txt.zlk"}));
      }
    }
  }
}

// The command says so in its status line, for both commands.
TEST(InputChangeTest, CommandShowsTheFailureSentence) {
  TempDir dir;
  Form1Logic form1(std::nullopt);
  MainWindowState& s = form1.State();
  ChooseFiles(form1, dir.Write("lettre.txt", RandomBytes(2 * kTransformBlockSize, 2)), dir.Write("photo.jpg", Bytes{1, 2, 3}));
  for (bool encrypt : {true, false}) {
    {
      ArmedCalls armed(AtFirstReadOf(s.Text1, [&] { std::filesystem::resize_file(s.Text1, 100); }));
      if (encrypt) form1.Click("Command1"); else form1.Click("Command5");
    }
    EXPECT_EQ(s.Label5, kFailureStatus);
    EXPECT_FALSE(Exists(s.Text2));
    std::filesystem::resize_file(s.Text1, 2 * kTransformBlockSize);
  }
}

}  // namespace
}  // namespace zelk::testing
