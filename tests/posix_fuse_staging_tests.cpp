// Linux: key staging with its folder on the file systems of USB sticks and Windows disks,
// mounted through FUSE. None has unnamed files, and the FUSE kernel keeps a file removed
// while open under a hidden name of its own until it is closed: the command still leaves
// nothing of its copy, and the user's files there as they were. Where the folder cannot be
// made the user's alone (FAT keeps no modes), the run fails and reads no key.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "mainwindow/form1_logic.h"
#include "tests/fake_common_dialog.h"
#include "tests/posix_child.h"
#include "tests/posix_fuse_image.h"
#include "tests/temp_dir.h"

namespace zelk::testing {
namespace {

using Kind = FuseImage::Kind;

class FuseStagingTest : public ::testing::TestWithParam<Kind> {};

TEST_P(FuseStagingTest, StagedRunLeavesTheFolderAsItWas) {
  FuseImage image(GetParam());
  ZELK_SKIP_UNLESS_MOUNTED(image);
  TempDir dir;
  const std::string input = dir.Write("lettre.txt", Bytes{5, 5, 5});
  const std::string key = dir.Write("cle.bin", Bytes{3});
  const std::string staging = image / "TEMPZelk";
  std::filesystem::create_directory(staging);
  ::chmod(staging.c_str(), 0700);  // refused on FAT
  WriteBytes(staging + "/cle.bin", Bytes{200});  // the user's, named like the key
  WriteBytes(staging + "/notes.txt", Bytes{'n'});

  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed mid-run, then a command" : "a command");
    if (killed) {
      ChildProcess child([&] {
        Form1Logic form1(staging);
        ChooseFiles(form1, input, key);
        form1.State().Check1 = 1;
        struct Stop : Form1View {
          MainWindowState* state;
          void FieldChanged(Field field) override {
            if (field != Field::Pointer || state->pointer != PointerCode::Hourglass) return;
            ChildProcess::Tell('r');
            ::pause();
          }
        } stop;
        stop.state = &form1.State();
        form1.SetView(&stop);
        form1.Click("Command1");
        return 0;
      });
      if (child.Heard() == 'r') child.Signal(SIGKILL);
      child.Wait();
    }
    Form1Logic form1(staging);
    ChooseFiles(form1, input, key);
    form1.State().Check1 = 1;
    form1.Click("Command1");
    if (form1.State().Label5 == kSuccessStatus) {
      EXPECT_EQ(ReadBytes(input + ".zlk"), (Bytes{6, 6, 6}));
    } else {
      EXPECT_EQ(form1.State().Text4, "");
      EXPECT_EQ(form1.LastFailure().step, FailedStep::Staging) << form1.LastFailure().error.message();
      EXPECT_FALSE(Exists(input + ".zlk"));
    }
    std::filesystem::remove(input + ".zlk");
    EXPECT_EQ(EntriesOf(staging), (std::vector<std::string>{"cle.bin", "notes.txt"}));
    EXPECT_EQ(ReadBytes(staging + "/cle.bin"), Bytes{200});
    EXPECT_EQ(ReadBytes(staging + "/notes.txt"), Bytes{'n'});
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FuseStagingTest, ::testing::Values(Kind::Ntfs, Kind::ExFat, Kind::Fat),
                         [](const auto& info) { return std::string(FuseImage::Name(info.param)); });

}  // namespace
}  // namespace zelk::testing
