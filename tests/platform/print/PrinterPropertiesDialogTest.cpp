// A printer's properties for a label: what the dialog shows of the settings it is given and what
// OK, Cancel and a refused size leave in them.
#include "platform/print/PrinterPropertiesDialog.h"

#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TModule.h"
#include "tests/support/KadroFixture.h"

namespace {
using namespace kadro::platform;

constexpr int kName = 101, kPortrait = 102, kLandscape = 103, kWidth = 104, kLength = 105;

class PrinterPropertiesDialogTest : public kadro::test::KadroTest {
 protected:
  void TearDown() override {
    SetDialogResponder(nullptr);
    KadroTest::TearDown();
  }
  static std::string Text(TWindow& d, int id) { return dynamic_cast<TStatic&>(*d.ChildWithId(id)).GetText(); }
  static void Type(TWindow& d, int id, const std::string& text) { dynamic_cast<TEdit&>(*d.ChildWithId(id)).Type(text); }
  static bool Checked(TWindow& d, int id) { return dynamic_cast<TCheckBox&>(*d.ChildWithId(id)).GetCheck() == BF_CHECKED; }

  TApplication app{"printer properties"};
  std::unique_ptr<TModule> english = TModule::LoadLanguageModule("RESENG.DLL");
};

TEST_F(PrinterPropertiesDialogTest, ShowsTheSettingsAndOkTakesTheEditedOnes) {
  DEVMODE dm = DEVMODE::Make("Dock", 0);
  dm.SetOrientation(DMORIENT_PORTRAIT);
  dm.SetPaperWidth(1040);
  dm.SetPaperLength(705);
  std::string shownWidth, shownLength, shownName;
  bool portrait = false;
  SetDialogResponder([&](TWindow& d) {
    shownName = Text(d, kName);
    shownWidth = Text(d, kWidth);
    shownLength = Text(d, kLength);
    portrait = Checked(d, kPortrait) && !Checked(d, kLandscape);
    dynamic_cast<TRadioButton&>(*d.ChildWithId(kLandscape)).Click();
    Type(d, kWidth, "62");
    Type(d, kLength, "29,5");
    return IDOK;
  });
  ASSERT_EQ(ShowPrinterProperties(english.get(), nullptr, "Dock", dm), IDOK);
  EXPECT_EQ(shownName, "Dock");
  EXPECT_EQ(shownWidth, "104");
  EXPECT_EQ(shownLength, "70.5");
  EXPECT_TRUE(portrait);
  EXPECT_EQ(dm.dmOrientation(), DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmPaperWidth(), 620);
  EXPECT_EQ(dm.dmPaperLength(), 295);
}

// Cancel, and a size that is none (text, zero, beyond what the settings hold), leave the settings
// as they were; an empty size keeps the printer's own.
TEST_F(PrinterPropertiesDialogTest, CancelAndRefusedSizesLeaveTheSettingsWhole) {
  struct Case {
    const char* width;
    int answer;
    int16_t expectedWidth;
  };
  const Case cases[] = {{"80", IDCANCEL, 1040}, {"wide", IDOK, 1040}, {"0", IDOK, 1040},
                        {"4000", IDOK, 1040},   {"", IDOK, 1040},     {" 50.25 ", IDOK, 503}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    DEVMODE dm = DEVMODE::Make("Dock", 0);
    dm.SetPaperWidth(1040);
    bool refused = false;
    SetDialogResponder([&](TWindow& d) {
      Type(d, kWidth, c.width);
      if (c.answer == IDOK && !dynamic_cast<TDialog&>(d).CanClose()) {
        refused = true;
        return IDCANCEL;
      }
      return c.answer;
    });
    ShowPrinterProperties(english.get(), nullptr, "Dock", dm);
    EXPECT_EQ(dm.dmPaperWidth(), c.expectedWidth);
    EXPECT_EQ(refused, std::string(c.width) == "wide" || std::string(c.width) == "0" || std::string(c.width) == "4000");
  }
}

}  // namespace

namespace {

// OK on what the dialog showed changes nothing, to the byte: the label is not changed by merely
// looking at its printer's properties.
TEST_F(PrinterPropertiesDialogTest, OkWithoutChangesLeavesTheSettingsByteForByte) {
  DEVMODE dm = DEVMODE::Make("Dock", 0);
  dm.SetPaperWidth(1037);
  const std::vector<uint8_t> before = dm.Bytes();
  SetDialogResponder([](TWindow&) { return IDOK; });
  ASSERT_EQ(ShowPrinterProperties(english.get(), nullptr, "Dock", dm), IDOK);
  EXPECT_EQ(dm.Bytes(), before);
}

}  // namespace
