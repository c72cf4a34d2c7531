#include "platform/utility/TWizzard.h"

#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/utility/TUnitEdit.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "tests/support/KadroFixture.h"
#include "wizards/TRectWizard.h"
#include "wizards/WizardShowMode.h"

#include <functional>
#include <memory>

namespace {

// A module of the tests' own: the program's frame and three page blocks.
constexpr const char* kPages = R"(
DIALOG IDSEC_FIRST "" 0 0 200 150
  CHECKBOX 101 "Skip the second page" 5 5 100 10
  EDITTEXT 102 "" 5 20 60 12
END
DIALOG IDSEC_SECOND "" 0 0 200 150
  EDITTEXT 201 "" 5 5 60 12
END
DIALOG IDSEC_THIRD "" 0 0 200 150
  CHECKBOX 301 "Agree" 5 5 60 10
END
)";

constexpr int kTestBit = 0x4000;

// Three pages; the first may skip the second; Finish needs the box of the third page.
class TThreePageWizard : public TWizzard {
 public:
  explicit TThreePageWizard(TModule* module)
      : TWizzard(nullptr, {{"IDSEC_FIRST", 9001}, {"IDSEC_SECOND", 9002}, {"IDSEC_THIRD", 9003}}, {}, FrameTemplate,
                 module, 1) {
    skip_ = new TCheckBox(this, 101);
    length_ = new TUnitEdit(this, 102);
    agree_ = new TCheckBox(this, 301);
    ApplyWizardShowMode(*this, kTestBit);
  }
  int GetNextPage(int page) override { return page == 0 && skip_->GetCheck() == BF_CHECKED ? 2 : page + 1; }
  bool CanClose() override {
    ++closeQuestions;
    return TWizzard::CanClose() && agree_->GetCheck() == BF_CHECKED;
  }
  void CBShowModeClicked() override { StoreWizardShowMode(*this, kTestBit); }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // What the edit showed when it told its parent.
    if (msg == TUnitEdit::UnitChangedMessage) heard.push_back({static_cast<int>(wParam), length_->GetText()});
    return TWizzard::HandleMessage(msg, wParam, lParam);
  }

  TCheckBox* skip_;
  TUnitEdit* length_;
  TCheckBox* agree_;
  int closeQuestions = 0;
  std::vector<std::pair<int, std::string>> heard;
};

class TWizzardTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    WriteFile(InHome("module/dialogs-pages.txt"), kPages);
    WriteFile(InHome("module/strings.txt"), "9001 = First\n9002 = Second\n9003 = Third\n9011 = Start\n9012 = Begin here.\n");
    // The frame comes from the shipped English module.
    const std::string frame = ReadFile(kadro::platform::ResourceModule::FolderOf("ENG") + "/dialogs.txt");
    WriteFile(InHome("module/dialogs.txt"), frame);
    module_ = std::make_unique<TModule>(
        "pages", std::make_shared<kadro::platform::ResourceModule>(
                     kadro::platform::ResourceModule::FromFolder(InHome("module"), "TST")));
    app_ = std::make_unique<TApplication>("test");
    DeskTop = TDeskTop();
    DeskTop.Load();
    // Page by page unless a test says otherwise.
    DeskTop.WizardUsage |= kTestBit;
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    app_.reset();
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
  int Run(const std::function<int(TThreePageWizard&)>& act) {
    SetDialogResponder([&](TWindow& w) { return act(dynamic_cast<TThreePageWizard&>(w)); });
    TThreePageWizard wizard(module_.get());
    return wizard.Execute();
  }
  std::unique_ptr<TModule> module_;
  std::unique_ptr<TApplication> app_;
};

enum Press { Next, Back, Skip };

TEST_F(TWizzardTest, NextAndBackWalkThePagesAlongTheHistory) {
  const struct {
    std::vector<Press> presses;
    int page;
    std::vector<int> history;
    bool back, next;
  } cases[] = {
      {{}, 0, {}, false, true},
      {{Next}, 1, {0}, true, true},
      {{Next, Next}, 2, {0, 1}, true, false},
      // Next on the last page is disabled and does nothing.
      {{Next, Next, Next}, 2, {0, 1}, true, false},
      {{Next, Next, Back}, 1, {0}, true, true},
      {{Next, Back, Back}, 0, {}, false, true},
      // A skipped page is not in the history: Back returns to where Next came from.
      {{Skip, Next}, 2, {0}, true, false},
      {{Skip, Next, Back}, 0, {}, false, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    Run([&](TThreePageWizard& w) {
      for (Press p : c.presses) {
        if (p == Skip) w.skip_->Click();
        if (p == Next) w.NextButton()->Click();
        if (p == Back) w.BackButton()->Click();
      }
      EXPECT_EQ(w.GetCurrentPage(), c.page) << i;
      EXPECT_EQ(w.GetHistory(), c.history) << i;
      EXPECT_EQ(w.BackButton()->IsWindowEnabled(), c.back) << i;
      EXPECT_EQ(w.NextButton()->IsWindowEnabled(), c.next) << i;
      // Only the current page's controls are shown, and the header names it.
      for (int page = 0; page < w.GetPageCount(); ++page)
        for (TWindow* control : w.PageControls(page))
          EXPECT_EQ(control->IsWindowVisible(), page == c.page) << i << " control " << control->GetId();
      EXPECT_EQ(w.Header()->GetText(), std::string(c.page == 0 ? "First" : c.page == 1 ? "Second" : "Third")) << i;
      return IDCANCEL;
    });
  }
}

// A wizard of one page is headed by its section's title while it shows page by page, and by the
// category that its list names when it shows as one dialog.
TEST_F(TWizzardTest, AOnePageWizardIsHeadedByItsSectionAndAsADialogByItsCategory) {
  for (const bool dialogMode : {false, true}) {
    std::string header;
    SetDialogResponder([&](TWindow& w) {
      header = dynamic_cast<TWizzard&>(w).Header()->GetText();
      return IDCANCEL;
    });
    TWizzard wizard(nullptr, TWizzardCategory{"IDSEC_FIRST", 9001}, TWizzardSection{9011, 9012}, 0,
                    TWizzard::FrameTemplate, module_.get(), 1);
    wizard.SetDialogMode(dialogMode);
    wizard.Execute();
    EXPECT_EQ(header, dialogMode ? "First" : "Start");
  }
}

TEST_F(TWizzardTest, EveryPagesControlsExistFromTheStartAndTakeTheirBlocksPlaces) {
  Run([](TThreePageWizard& w) {
    EXPECT_EQ(w.GetPageCount(), 3);
    EXPECT_EQ(w.PageOf(w.length_), 0);
    EXPECT_EQ(w.PageOf(w.agree_), 2);
    EXPECT_NE(w.ChildWithId(201), nullptr) << "a control the wizard did not bind is made from its block";
    if (!w.ChildWithId(201)) return IDCANCEL;
    EXPECT_TRUE(w.ChildWithId(201)->IsWindow());
    EXPECT_EQ(w.PageOf(w.ChildWithId(201)), 1);
    EXPECT_EQ(w.PageOf(w.FinishButton()), -1);
    // Placed in the page area of the frame.
    EXPECT_EQ(w.agree_->Attr.X, TDialog::DialogUnitsToPixelsX(TPagedDialog::PageLeft + 5));
    EXPECT_EQ(w.agree_->GetCaption(), "Agree");
    return IDCANCEL;
  });
}

TEST_F(TWizzardTest, FinishClosesOnlyWhenCanCloseAgrees) {
  int questions = 0;
  bool openAfterRefusal = false;
  const int refused = Run([&](TThreePageWizard& w) {
    w.FinishButton()->Click();
    openAfterRefusal = w.IsWindow();
    questions = w.closeQuestions;
    return IDCANCEL;
  });
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(refused, IDCANCEL);

  const int finished = Run([](TThreePageWizard& w) {
    w.agree_->Click();
    w.FinishButton()->Click();
    EXPECT_FALSE(w.IsWindow());
    return IDCANCEL;
  });
  EXPECT_EQ(finished, IDOK);
}

TEST_F(TWizzardTest, TheShowModeBoxFlipsTheWizardsBitInTheUserSettings) {
  Run([](TThreePageWizard& w) {
    EXPECT_FALSE(w.IsDialogMode());
    EXPECT_EQ(w.ShowModeBox()->GetCheck(), BF_CHECKED);
    EXPECT_FALSE(w.CategoryList()->IsWindowVisible());
    // The welcome wizard's "show at start" box does nothing in another wizard: not shown.
    EXPECT_FALSE(w.OpenDialogBox()->IsWindowVisible());
    w.ShowModeBox()->Click();
    return IDCANCEL;
  });
  EXPECT_EQ(TRegProfile("GUIProfile", true, false).GetInt("WizardUsage", -1) & kTestBit, 0);

  // Next time the wizard comes as one dialog: the category list picks the page.
  Run([](TThreePageWizard& w) {
    EXPECT_TRUE(w.IsDialogMode());
    EXPECT_TRUE(w.CategoryList()->IsWindowVisible());
    EXPECT_FALSE(w.NextButton()->IsWindowVisible());
    w.CategoryList()->Pick(2);
    EXPECT_EQ(w.GetCurrentPage(), 2);
    w.ShowModeBox()->Click();
    return IDCANCEL;
  });
  EXPECT_NE(TRegProfile("GUIProfile", true, false).GetInt("WizardUsage", -1) & kTestBit, 0);
}

TEST_F(TWizzardTest, AUnitEditClampsToItsRangeAndTellsItsParentOnLeaving) {
  Run([](TThreePageWizard& w) {
    w.length_->SetRange(1.0, 10.0);
    w.length_->SetUnit(TUnit(TUnit::Mm, 5.0, 0));
    const struct {
      const char* typed;
      const char* shown;
    } cases[] = {{"250", "100.0"}, {"2", "10.0"}, {"42.5", "42.5"}, {"abc", "42.5"}};
    for (const auto& c : cases) {
      w.length_->SetFocus();
      w.length_->Type(c.typed);
      w.heard.clear();
      w.skip_->SetFocus();
      const std::vector<std::pair<int, std::string>> expected = {{102, c.shown}};
      EXPECT_EQ(w.heard, expected) << c.typed;
    }
    // In the millimetres it was given in, kept in logical units.
    EXPECT_EQ(w.length_->GetUnit().GetUnit(), TUnit::Mm);
    EXPECT_EQ(w.length_->GetUnit().GetIntValue(), 4250);
    return IDCANCEL;
  });
}

// The wizards' pictures: a tall red one, a wide blue one and the common one (green), in the test
// module; the program's own pictures come from the shipped program module.
constexpr unsigned kTallRed = 9101, kWideBlue = 9102, kMissing = 9103;

class TPicturedWizard : public TThreePageWizard {
 public:
  using TThreePageWizard::TThreePageWizard;
  unsigned GetBitmapID(int page) override { return ids.at(static_cast<size_t>(page)); }
  std::vector<unsigned> ids = {kTallRed, kWideBlue, 0};
};

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 16 && std::abs(GetGValue(a) - GetGValue(b)) < 16 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 16;
}

// How many dots of a colour the window's last painting left in a box of its client area.
int CountIn(TWindow& w, const RECT& box, COLORREF color) {
  const TBitmap& backing = w.GetBacking();
  int n = 0;
  for (LONG y = std::max<LONG>(0, box.top); y < std::min<LONG>(backing.Height(), box.bottom); ++y)
    for (LONG x = std::max<LONG>(0, box.left); x < std::min<LONG>(backing.Width(), box.right); ++x)
      n += Near(backing.GetPixel(x, y), color) ? 1 : 0;
  return n;
}

class TWizzardPictureTest : public TWizzardTest {
 protected:
  void SetUp() override {
    TWizzardTest::SetUp();
    WritePicture("tall-red.png", 20, 40, RGB(255, 0, 0));
    WritePicture("wide-blue.png", 40, 20, RGB(0, 0, 255));
    WritePicture("common.png", 30, 30, RGB(0, 160, 0));
    WriteFile(InHome("module/pictures.txt"), "9101 BITMAP tall-red.png\n9102 BITMAP wide-blue.png\n" +
                                                 std::to_string(TWizzard::CommonBitmapId) + " BITMAP common.png\n");
  }
  void WritePicture(const std::string& name, int width, int height, COLORREF color) {
    TBitmap bitmap(width, height);
    bitmap.Fill(color);
    ASSERT_TRUE(kadro::platform::imaging::WriteImageFile(TDib(bitmap, 24), InHome("module/" + name),
                                                         kadro::platform::imaging::ImageFormat::Png));
  }
};

TEST_F(TWizzardPictureTest, TheColumnShowsThePagesPictureFittedAndKeepingItsProportions) {
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 160, 0);
  const struct {
    unsigned id;
    COLORREF color;  // what fills the fitted box
    int width, height;
  } cases[] = {
      {kTallRed, red, 20, 40},
      {kWideBlue, blue, 40, 20},
      // A wizard that names no picture, or one that is nowhere, shows the common one.
      {0, green, 30, 30},
      {kMissing, green, 30, 30},
  };
  for (const auto& c : cases) {
    SetDialogResponder([&](TWindow& window) {
      auto& w = dynamic_cast<TPicturedWizard&>(window);
      w.ids = {kTallRed, c.id, 0};
      // The picture follows the page: it is painted anew when Next goes there.
      w.UpdateWindow();
      EXPECT_GT(CountIn(w, w.PictureColumn(), red), 0) << c.id;
      w.NextButton()->Click();
      w.UpdateWindow();
      const RECT column = w.PictureColumn();
      const RECT list{w.CategoryList()->Attr.X, w.CategoryList()->Attr.Y,
                      w.CategoryList()->Attr.X + w.CategoryList()->Attr.W,
                      w.CategoryList()->Attr.Y + w.CategoryList()->Attr.H};
      EXPECT_EQ(column, list) << "the column is where the category list stands in dialog mode";
      const RECT box = TWizzard::FitPicture(column, c.width, c.height);
      // The box touches the column on two sides, and its proportions are the picture's.
      EXPECT_TRUE(box.Width() == column.Width() || box.Height() == column.Height()) << c.id;
      EXPECT_NEAR(static_cast<double>(box.Width()) / box.Height(), static_cast<double>(c.width) / c.height, 0.05) << c.id;
      EXPECT_EQ(CountIn(w, box.Grown(-2), c.color), box.Grown(-2).Width() * box.Grown(-2).Height()) << c.id;
      // Beside the box the column stays plain, and no earlier picture is left there.
      for (const RECT& beside : {RECT{column.left, column.top, box.left, column.bottom},
                                 RECT{box.right, column.top, column.right, column.bottom},
                                 RECT{column.left, column.top, column.right, box.top},
                                 RECT{column.left, box.bottom, column.right, column.bottom}})
        EXPECT_EQ(CountIn(w, beside.Grown(-1), c.color) + CountIn(w, beside.Grown(-1), red), 0) << c.id;
      return IDCANCEL;
    });
    TPicturedWizard wizard(module_.get());
    wizard.Execute();
  }
}

TEST_F(TWizzardPictureTest, ShownAsOneDialogTheColumnHoldsTheCategoryListAndNoPicture) {
  int redDots = -1;
  bool listShown = false;
  SetDialogResponder([&](TWindow& window) {
    auto& w = dynamic_cast<TPicturedWizard&>(window);
    w.Invalidate();
    w.UpdateWindow();
    redDots = CountIn(w, w.PictureColumn(), RGB(255, 0, 0));
    listShown = w.CategoryList()->IsWindowVisible();
    return IDCANCEL;
  });
  TPicturedWizard wizard(module_.get());
  wizard.SetDialogMode(true);
  wizard.Execute();
  EXPECT_TRUE(listShown);
  EXPECT_EQ(redDots, 0);
}

// A picture the wizard's module lacks comes from the program's own module, where the shipped
// wizards' pictures are.
TEST_F(TWizzardPictureTest, APictureTheModuleLacksComesFromTheProgramsModule) {
  const std::unique_ptr<TModule> program = TModule::LoadProgramModule("kadro");
  const std::shared_ptr<const TBitmap> shipped = program->LoadBitmap(TRectWizard::PictureId);
  ASSERT_NE(shipped, nullptr);
  TPicturedWizard wizard(module_.get());
  wizard.ids = {TRectWizard::PictureId, kTallRed, 0};
  const std::shared_ptr<const TBitmap> shown = wizard.PagePicture(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetBitmapBits(), shipped->GetBitmapBits());
  EXPECT_EQ(wizard.PagePicture(1)->Width(), 20);
}


}  // namespace
