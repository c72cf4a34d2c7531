#include "app/TOpenWizard.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TControl.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "tests/support/KadroFixture.h"

#include <functional>
#include <memory>

namespace {

class TOpenWizardTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    app_ = std::make_unique<TApplication>("test");
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    app_.reset();
    KadroTest::TearDown();
  }
  static void StoreRecent(std::optional<long> count, const std::vector<std::pair<int, std::string>>& values) {
    TRegProfile mru("MRU", true, false);
    if (count) mru.SetInt("Count", *count);
    for (const auto& [i, path] : values) mru.SetString(("MRU" + std::to_string(i)).c_str(), path);
  }
  struct Outcome {
    int answer = 0, result = 0;
    std::string path;
    std::vector<std::string> shown;
  };
  // Runs the wizard; `act` plays the user and answers the button.
  Outcome Run(const std::function<int(TOpenWizard&)>& act) {
    Outcome out;
    SetDialogResponder([&](TWindow& w) {
      auto& wizard = dynamic_cast<TOpenWizard&>(w);
      out.shown.clear();
      for (int i = 0; i < wizard.RecentList()->GetCount(); ++i) out.shown.push_back(wizard.RecentList()->GetString(i));
      return act(wizard);
    });
    TOpenWizard wizard(nullptr);
    out.answer = wizard.Execute();
    out.result = wizard.OpenWizardResult;
    out.path = wizard.ChosenPath;
    return out;
  }
  std::unique_ptr<TApplication> app_;
};

TEST(RecentFileDisplayName, LongPathsKeepTheirLastFolderAndName) {
  const std::string forty = "/home/user/labels/aaaaaaaaaaaaaaaaaa.lbl";
  ASSERT_EQ(forty.size(), 40u);
  const struct {
    std::string path, shown;
  } cases[] = {
      {forty, forty},
      {"/home/user/labels/aaaaaaaaaaaaaaaaaaa.lbl", "/.../labels/aaaaaaaaaaaaaaaaaaa.lbl"},
      {"/" + std::string(45, 'n') + ".lbl", "/.../" + std::string(45, 'n') + ".lbl"},
      // Forty characters of which some take two bytes: not shortened.
      {"/home/user/étiquettes/éééééééééééééé.lbl", "/home/user/étiquettes/éééééééééééééé.lbl"},
      {"/srv/share/department/labels/2026/shelf-edge.lbl", "/.../2026/shelf-edge.lbl"},
  };
  for (const auto& c : cases) EXPECT_EQ(RecentFileDisplayName(c.path), c.shown) << c.path;
}

TEST_F(TOpenWizardTest, WithoutCountFourValuesAreReadAndEmptyOnesSkipped) {
  StoreRecent(std::nullopt, {{0, "/a.lbl"}, {1, ""}, {2, "/c.lbl"}, {3, "/d.lbl"}, {4, "/e.lbl"}});
  EXPECT_EQ(ReadRecentFiles(), (std::vector<std::string>{"/a.lbl", "/c.lbl", "/d.lbl"}));

  const Outcome second = Run([](TOpenWizard& w) {
    w.RecentList()->Pick(1);
    return IDOK;
  });
  EXPECT_EQ(second.shown, (std::vector<std::string>{"/a.lbl", "/c.lbl", "/d.lbl"}));
  EXPECT_EQ(second.answer, IDOK);
  EXPECT_EQ(second.result, TOpenWizard::OpenChosenCommand);
  EXPECT_EQ(second.path, "/c.lbl");
}

TEST_F(TOpenWizardTest, AHugeCountReadsNoMoreThanSixteenValues) {
  std::vector<std::pair<int, std::string>> values;
  for (int i = 0; i < 20; ++i) values.emplace_back(i, "/f" + std::to_string(i) + ".lbl");
  StoreRecent(2000000000, values);
  EXPECT_EQ(ReadRecentFiles().size(), 16u);
  StoreRecent(-5, {});
  EXPECT_TRUE(ReadRecentFiles().empty());
}

TEST_F(TOpenWizardTest, TheOptionsAnswerTheirCommands) {
  // No recent file: the new label is chosen.
  const Outcome none = Run([](TOpenWizard& w) {
    EXPECT_FALSE(w.Option(TOpenWizard::RecentId)->IsWindowEnabled());
    EXPECT_EQ(w.Option(TOpenWizard::NewLabelId)->GetCheck(), BF_CHECKED);
    return IDOK;
  });
  EXPECT_EQ(none.result, TOpenWizard::NewFileCommand);

  StoreRecent(3, {{0, "/a.lbl"}, {1, "/b.lbl"}, {2, "/c.lbl"}});
  const Outcome other = Run([](TOpenWizard& w) {
    EXPECT_EQ(w.Option(TOpenWizard::RecentId)->GetCheck(), BF_CHECKED);
    EXPECT_EQ(w.RecentList()->GetSelIndex(), 0);
    w.Option(TOpenWizard::OtherFileId)->Click();
    return IDOK;
  });
  EXPECT_EQ(other.result, TOpenWizard::OpenFileCommand);

  // Picking an entry while another file is marked switches back to the recent file.
  const Outcome switched = Run([](TOpenWizard& w) {
    w.Option(TOpenWizard::OtherFileId)->Click();
    w.RecentList()->Pick(2);
    EXPECT_EQ(w.Option(TOpenWizard::OtherFileId)->GetCheck(), BF_UNCHECKED);
    w.SendMessage(WM_COMMAND, MAKELONG(TOpenWizard::RecentListId, LBN_DBLCLK), w.RecentList()->GetHandle());
    return IDCANCEL;  // not reached: the double click closed it
  });
  EXPECT_EQ(switched.answer, IDOK);
  EXPECT_EQ(switched.result, TOpenWizard::OpenChosenCommand);
  EXPECT_EQ(switched.path, "/c.lbl");

  // The recent option with nothing selected keeps the wizard open; cancel then leaves no result.
  int asked = 0;
  const Outcome unselected = Run([&](TOpenWizard& w) {
    w.RecentList()->SetSelIndex(-1);
    return ++asked == 1 ? IDOK : IDCANCEL;
  });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(unselected.answer, IDCANCEL);
  EXPECT_EQ(unselected.result, 0);
}

// The "show at start" box shows the setting that brings the wizard up at a start, and changes it
// for the next start at once; the page-by-page box means nothing on one page and is not shown.
TEST_F(TOpenWizardTest, TheShowAtStartBoxShowsAndSetsTheSettingThatBringsTheWizardUp) {
  const auto stored = [] { return TRegProfile("GUIProfile", true, true).GetInt("WizardUsage", -1); };
  DeskTop.Loaded = true;  // preferences are written back only after they were read
  DeskTop.WizardUsage = 935;  // the default: the open wizard on
  const Outcome off = Run([](TOpenWizard& w) {
    EXPECT_FALSE(w.ShowModeBox()->IsWindowVisible());
    TCheckBox* box = w.OpenDialogBox();
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_TRUE(box->IsWindowEnabled());
    EXPECT_EQ(box->GetCheck(), BF_CHECKED);
    box->Click();
    return IDCANCEL;
  });
  EXPECT_EQ(off.answer, IDCANCEL);
  EXPECT_EQ(DeskTop.WizardUsage, 935 & ~TDeskTop::WizardOpen);
  EXPECT_EQ(stored(), 935 & ~TDeskTop::WizardOpen);

  Run([](TOpenWizard& w) {
    EXPECT_EQ(w.OpenDialogBox()->GetCheck(), BF_UNCHECKED);
    w.OpenDialogBox()->Click();
    return IDOK;
  });
  EXPECT_EQ(DeskTop.WizardUsage, 935);
  EXPECT_EQ(stored(), 935);
  DeskTop.Loaded = false;
}

}  // namespace
