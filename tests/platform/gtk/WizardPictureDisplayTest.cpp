// A wizard on the display: shown page by page, its picture stands in the column beside the pages;
// shown as one dialog, the category list stands there instead.
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDib.h"
#include "platform/imaging/ImageLibrary.h"
#include "platform/resources/ResourceScript.h"
#include "platform/utility/TWizzard.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <gtest/gtest.h>

namespace {

using kadro::test::GtkTest;

constexpr unsigned kRedPicture = 9101;
constexpr COLORREF kRed = RGB(255, 0, 0);

class WizardPictureDisplayTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    const std::string folder = InHome("module");
    // The shipped frame, one page, and a red picture of the column's proportions.
    WriteFile(folder + "/dialogs.txt", ReadFile(kadro::platform::ResourceModule::FolderOf("ENG") + "/dialogs.txt"));
    WriteFile(folder + "/dialogs-page.txt", "DIALOG IDSEC_ONLY \"\" 0 0 200 150\n  CHECKBOX 101 \"Agree\" 5 5 60 10\nEND\n");
    WriteFile(folder + "/strings.txt", "9001 = Only\n9011 = Start\n");
    TBitmap red(60, 120);
    red.Fill(kRed);
    ASSERT_TRUE(kadro::platform::imaging::WriteImageFile(TDib(red, 24), folder + "/red.png",
                                                         kadro::platform::imaging::ImageFormat::Png));
    WriteFile(folder + "/pictures.txt", std::to_string(kRedPicture) + " BITMAP red.png\n");
    module_ = std::make_unique<TModule>("test", std::make_shared<kadro::platform::ResourceModule>(
                                                    kadro::platform::ResourceModule::FromFolder(folder, "TST")));
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    module_.reset();
    GtkTest::TearDown();
  }
  // Whether the middle of the wizard's column shows red on the screen before the time is up.
  bool ShowsRedInTheColumn(TWizzard& w, int maxMs) {
    const RECT column = w.PictureColumn();
    const POINT middle{(column.left + column.right) / 2, (column.top + column.bottom) / 2};
    return WaitFor(
        [&] {
          const auto c = Backend().ScreenPixel(OnScreen(w, middle));
          return c && GetRValue(*c) > 230 && GetGValue(*c) < 25 && GetBValue(*c) < 25;
        },
        maxMs);
  }
  std::unique_ptr<TModule> module_;
};

TEST_F(WizardPictureDisplayTest, PageByPageThePictureIsOnTheScreenAndAsOneDialogTheListIs) {
  for (const bool dialogMode : {false, true}) {
    bool red = false, listShown = false;
    SetDialogResponder([&](TWindow& window) {
      auto& w = dynamic_cast<TWizzard&>(window);
      listShown = w.CategoryList()->IsWindowVisible();
      // The red shows at once page by page; as one dialog it never comes.
      red = ShowsRedInTheColumn(w, dialogMode ? 1500 : 10000);
      return IDCANCEL;
    });
    TWizzard wizard(nullptr, TWizzardCategory{"IDSEC_ONLY", 9001}, TWizzardSection{9011, 0}, kRedPicture,
                    TWizzard::FrameTemplate, module_.get(), 1);
    wizard.SetDialogMode(dialogMode);
    EXPECT_EQ(wizard.Execute(), IDCANCEL);
    EXPECT_EQ(red, !dialogMode) << (dialogMode ? "as one dialog" : "page by page");
    EXPECT_EQ(listShown, dialogMode);
  }
}

}  // namespace
