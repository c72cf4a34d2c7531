#include "app/TOpenWizard.h"
#include "labelsetup/TLabelWizard.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "tests/support/KadroFixture.h"
#include "wizards/TBarcodeWizard.h"
#include "wizards/TDBWizzard.h"
#include "wizards/TDeGraphWizard.h"
#include "wizards/TEanWizzard.h"
#include "wizards/TRectWizard.h"
#include "wizards/TTextWizard.h"

#include <memory>
#include <set>

namespace {

using WizardPicturesTest = kadro::test::KadroTest;

// Every wizard's picture is shipped in the program's module, readable, and tall like the column
// it stands in; no two wizards share one, so each shows its own.
TEST_F(WizardPicturesTest, EveryWizardsPictureIsShippedTallAndItsOwn) {
  const struct {
    const char* wizard;
    unsigned id;
  } wizards[] = {
      {"welcome", TOpenWizard::PictureId},       {"label set-up", TLabelWizard::PictureId},
      {"text", TTextWizard::PictureId},          {"barcode", TBarcodeWizard::PictureId},
      {"GS1-128", TEanWizzard::PictureId},       {"rectangle", TRectWizard::PictureId},
      {"ellipse", TEllipseWizard::PictureId},    {"picture", TDeGraphWizard::PictureId},
      {"database", TDBWizzard::PictureId},       {"common", TWizzard::CommonBitmapId},
  };
  const std::unique_ptr<TModule> program = TModule::LoadProgramModule("kadro");
  std::set<unsigned> ids;
  std::set<std::vector<uint8_t>> looks;
  for (const auto& w : wizards) {
    EXPECT_TRUE(ids.insert(w.id).second) << w.wizard;
    const std::shared_ptr<const TBitmap> picture = program->LoadBitmap(w.id);
    ASSERT_NE(picture, nullptr) << w.wizard;
    EXPECT_GT(picture->Height(), picture->Width() * 3 / 2) << w.wizard;
    EXPECT_TRUE(looks.insert(picture->GetBitmapBits()).second) << w.wizard << " looks like another wizard's";
  }
}

// The welcome wizard, shown at start, names its picture for its page and the frame finds it in
// the program's module, not the common one in its place.
TEST_F(WizardPicturesTest, TheWelcomeWizardShowsItsOwnPicture) {
  const auto app = std::make_unique<TApplication>("test");
  TOpenWizard wizard(nullptr);
  EXPECT_EQ(wizard.GetBitmapID(0), TOpenWizard::PictureId);
  const std::unique_ptr<TModule> program = TModule::LoadProgramModule("kadro");
  const std::shared_ptr<const TBitmap> shown = wizard.PagePicture(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetBitmapBits(), program->LoadBitmap(TOpenWizard::PictureId)->GetBitmapBits());
  EXPECT_NE(shown->GetBitmapBits(), program->LoadBitmap(TWizzard::CommonBitmapId)->GetBitmapBits());
}

}  // namespace
