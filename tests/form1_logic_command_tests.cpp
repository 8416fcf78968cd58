// The commands and what the window shows of them: the state it starts in, the byte rule
// the options choose, the pointer and the status line around a run, the choosers.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <optional>
#include <vector>

#include "tests/fake_common_dialog.h"
#include "tests/form1_logic_fixture.h"

namespace zelk::testing {
namespace {

TEST_F(Form1LogicTest, StartsInTheWindowsInitialState) {
  Form1Logic fresh(std::nullopt);
  const MainWindowState& s = fresh.State();
  EXPECT_EQ(s.Text1, "");
  EXPECT_EQ(s.Text2, "");
  EXPECT_EQ(s.Text3, "");
  EXPECT_EQ(s.Text4, "Text4");
  EXPECT_FALSE(s.Option1);
  EXPECT_TRUE(s.Option2);
  EXPECT_EQ(s.Check1, 0);
  EXPECT_EQ(s.Label5, "En attente...");
  EXPECT_EQ(s.pointer, PointerCode::Default);
}

TEST_F(Form1LogicTest, AlgorithmOptionAndCommandChooseTheByteRule) {
  struct { bool option1; bool encrypt; std::uint8_t result; } cases[] = {
      {true, true, 8}, {true, false, 2}, {false, true, 6}, {false, false, 6}};
  for (bool stagingOn : {false, true}) {
    state().Check1 = stagingOn ? 1 : 0;
    for (auto c : cases) {
      state().Option1 = c.option1;
      state().Option2 = !c.option1;
      if (c.encrypt) form1.Click("Command1"); else form1.Click("Command5");
      EXPECT_EQ(state().Label5, kSuccessStatus);
      EXPECT_EQ(Output(), (Bytes{c.result, c.result})) << "Option1 " << c.option1 << ", encrypt " << c.encrypt;
    }
  }
}

// The window forwards option changes by name; the pair stays exclusive whichever way its
// toolkit reports them (Qt tells both buttons, Win32 only the one clicked), and a command
// with no option selected runs no rule at all rather than some default one.
TEST_F(Form1LogicTest, OptionsStayExclusiveAndNoneSelectedRunsNoRule) {
  form1.Toggled("Option1", true);
  EXPECT_TRUE(state().Option1);
  EXPECT_FALSE(state().Option2);
  form1.Toggled("Option2", true);
  form1.Toggled("Option1", false);
  EXPECT_FALSE(state().Option1);
  EXPECT_TRUE(state().Option2);
  form1.Toggled("Check1", true);
  EXPECT_EQ(state().Check1, 1);

  state().Option2 = false;
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kFailureStatus);
  EXPECT_FALSE(Exists(state().Text2));
  EXPECT_EQ(form1.LastFailure().error, Refusal::NoAlgorithm);
  EXPECT_FALSE(Exists(staging)) << "the staged copy outlived the command";
}

TEST_F(Form1LogicTest, PointerIsBusyOnlyWhileTheRunWorks) {
  state().Check1 = 1;
  form1.Click("Command1");
  EXPECT_EQ(observer.pointers, (std::vector<PointerCode>{PointerCode::Hourglass, PointerCode::Default}));
  ASSERT_FALSE(stagingFolder.pointers.empty());
  for (PointerCode p : stagingFolder.pointers) EXPECT_EQ(p, PointerCode::Default);
  EXPECT_EQ(observer.statuses, std::vector<std::string>{kSuccessStatus});
}

TEST_F(Form1LogicTest, StatusLineShowsTheLatestRun) {
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kSuccessStatus);
  state().Text1.clear();
  form1.Click("Command1");
  EXPECT_EQ(state().Label5, kFailureStatus);
  EXPECT_EQ(observer.statuses, (std::vector<std::string>{kSuccessStatus, kFailureStatus}));
  EXPECT_EQ(state().pointer, PointerCode::Default);
}

TEST_F(Form1LogicTest, EmptyInputOrKeyPathFailsAndKeepsTheEarlierOutput) {
  form1.Click("Command1");
  const Bytes earlier = Output();
  for (bool clearInput : {true, false}) {
    Choose(dir / "lettre.txt", dir / "photo.jpg");
    (clearInput ? state().Text1 : state().Text3).clear();
    form1.Click("Command5");
    EXPECT_EQ(state().Label5, kFailureStatus);
    EXPECT_EQ(ReadBytes(dir / "lettre.txt.zlk"), earlier);
  }
}

// Only zero bytes taking part would make every rule give the data back unchanged: such a
// key is refused before any output is written; a key with some zero bytes still works.
TEST_F(Form1LogicTest, KeyWhoseBytesThatTakePartAreAllZeroIsRefused) {
  Bytes zerosThenUnused(15, 0);
  zerosThenUnused.push_back(7);  // the 16th byte never takes part
  struct { const char* what; Bytes key; } refused[] = {
      {"one zero byte", Bytes{0}},
      {"fifteen zero bytes", Bytes(15, 0)},
      {"fifteen zero bytes, then one unused", zerosThenUnused},
      {"the start of a disk image", Bytes(4096, 0)},
  };
  struct { bool option1, encrypt; Bytes withZeroThenThree; } commands[] = {
      {true, true, {5, 8}}, {true, false, {5, 2}}, {false, true, {5, 6}}, {false, false, {5, 6}}};
  const Bytes earlier{9, 9, 9};
  for (int staged : {0, 1}) {
    state().Check1 = staged;
    for (const auto& c : commands) {
      state().Option1 = c.option1;
      state().Option2 = !c.option1;
      SCOPED_TRACE(std::string(c.encrypt ? "Crypter" : "Décrypter") + (c.option1 ? ", somme" : ", xor") +
                   (staged ? ", staging" : ""));
      auto click = [&] { if (c.encrypt) form1.Click("Command1"); else form1.Click("Command5"); };
      for (const auto& key : refused) {
        Choose(dir / "lettre.txt", dir.Write("zeros.bin", key.key));
        dir.Write("lettre.txt.zlk", earlier);
        click();
        EXPECT_EQ(state().Label5, kFailureStatus) << key.what;
        EXPECT_EQ(Output(), earlier) << key.what;
        std::filesystem::remove(state().Text2);
        click();
        EXPECT_FALSE(Exists(state().Text2)) << key.what;
        EXPECT_EQ(ReadBytes(dir / "zeros.bin"), key.key);
      }
      Choose(dir / "lettre.txt", dir.Write("zero-trois.bin", Bytes{0, 3}));
      click();
      EXPECT_EQ(state().Label5, kSuccessStatus);
      EXPECT_EQ(Output(), c.withZeroThenThree);
    }
  }
}

TEST_F(Form1LogicTest, ChoosersFillTheirFieldsAndCancelChangesNothing) {
  Form1Logic fresh(std::nullopt);
  MainWindowState& s = fresh.State();
  testing::FakeCommonDialog dialog;
  fresh.SetCommonDialog(&dialog);
  dialog.next = "/docs/lettre.txt";
  fresh.Click("Command2");
  EXPECT_EQ(s.Text1, "/docs/lettre.txt");
  EXPECT_EQ(s.Text2, "/docs/lettre.txt.zlk");
  EXPECT_EQ(s.Text3, "");
  dialog.next = "/docs/lettre.txt.zlk";
  fresh.Click("Command2");
  EXPECT_EQ(s.Text2, "/docs/lettre.txt.zlk.zlk");
  dialog.next = "/cles/photo.jpg";
  fresh.Click("Command3");
  EXPECT_EQ(s.Text3, "/cles/photo.jpg");
  EXPECT_EQ(s.Text1, "/docs/lettre.txt.zlk");
  dialog.next.reset();
  fresh.Click("Command2");
  fresh.Click("Command3");
  EXPECT_EQ(s.Text1, "/docs/lettre.txt.zlk");
  EXPECT_EQ(s.Text2, "/docs/lettre.txt.zlk.zlk");
  EXPECT_EQ(s.Text3, "/cles/photo.jpg");
}

}  // namespace
}  // namespace zelk::testing
