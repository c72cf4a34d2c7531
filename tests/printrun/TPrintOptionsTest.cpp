// The two text forms of a print request: the settings handed to the quick-print dialog and the
// line form its reply comes back in, byte for byte, and read back into a record.
#include "platform/servers/QuickPrintDialogServer.h"
#include "services/PrintOptionsText.h"
#include "services/TPrintOptions.h"
#include "services/QuickPrintReply.h"
#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a freshly initialised options record, turns it into text with
// BuildQuickPrintSettings or PrintOptionsToText, and compares that text or feeds it back through
// QuickPrintSettings and ReadQuickPrintReply. Nothing is printed and no dialog is opened.
class PrintOptionsTextTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // Cleared before InitPrintOptions fills the record, so that the defaults compared below start
    // from one known state.
    DeskTop.QuickPrintBits = 0;
    InitPrintOptions(options);
  }
  TPrintOptions options;
};

// Both forms list the same pairs in the same order. The settings text puts commas between pairs
// and none at the end; the line form closes every pair, the last included, with CR LF. An empty
// slot still writes its key.
TEST_F(PrintOptionsTextTest, DefaultsGiveTheSettingsTextPairByPair) {
  EXPECT_EQ(BuildQuickPrintSettings(options),
            "SkipLabels=0,NumberOfLabelSets=1,ProdKind=0,Quantity=1,nCopies=1,SetupFlags=0,PrintToFile=0,"
            "CanSendRFIDDataToPrinter=1,bUsesRFID=0,UseCurrProdInfo=0,PagesSet=0,CurrentTab=0,CurrentPrintType=0,"
            "CurrentPrintSlot=,bSavePrintMode=0,CloseAfterPrint=0,ClearValuesAfterPrint=0");
  EXPECT_EQ(PrintOptionsToText(options),
            "SkipLabels=0\r\nNumberOfLabelSets=1\r\nProdKind=0\r\nQuantity=1\r\nnCopies=1\r\nSetupFlags=0\r\n"
            "PrintToFile=0\r\nCanSendRFIDDataToPrinter=1\r\nbUsesRFID=0\r\nUseCurrProdInfo=0\r\nPagesSet=0\r\n"
            "CurrentTab=0\r\nCurrentPrintType=0\r\nCurrentPrintSlot=\r\nbSavePrintMode=0\r\nCloseAfterPrint=0\r\n"
            "ClearValuesAfterPrint=0\r\n");
}

TEST_F(PrintOptionsTextTest, ASlotWithBlanksOrQuotesIsQuotedOnlyInTheSettingsText) {
  struct Case {
    const char* slot;
    // The quotes enclose the whole pair, key included, and a quote inside the value is doubled.
    const char* pair;
  } cases[] = {
      {"Store 1", "\"CurrentPrintSlot=Store 1\""},
      {"A\"B", "\"CurrentPrintSlot=A\"\"B\""},
      {"a,b", "\"CurrentPrintSlot=a,b\""},
      {"Plain", "CurrentPrintSlot=Plain"},
  };
  for (const Case& c : cases) {
    options.CurrentPrintSlot = c.slot;
    // The commas on both sides pin the whole pair: a bare search for CurrentPrintSlot=Plain would
    // also succeed if the pair were wrongly quoted.
    EXPECT_NE(BuildQuickPrintSettings(options).find(std::string(",") + c.pair + ","), std::string::npos) << c.slot;
    EXPECT_NE(PrintOptionsToText(options).find(std::string("CurrentPrintSlot=") + c.slot + "\r\n"), std::string::npos);
    // The dialog reads the pair back whole.
    EXPECT_EQ(kadro::platform::QuickPrintSettings(BuildQuickPrintSettings(options)).Get("CurrentPrintSlot"), c.slot);
  }
}

// Every field gets a value other than its default, so one lost on the way shows up.
TEST_F(PrintOptionsTextTest, TheLineTextReadBackGivesTheSameChoices) {
  options.SkipLabels = -3;
  options.NumberOfLabelSets = 4;
  options.ProdKind = 2;
  options.Quantity = -7;
  options.nCopies = 9;
  options.SetupFlags = 0x80000021u;
  options.PrintToFile = true;
  options.CanSendRFIDDataToPrinter = false;
  options.bUsesRFID = true;
  options.UseCurrProdInfo = true;
  options.PagesSet = true;
  options.CurrentTab = 2;
  options.CurrentPrintType = 1;
  options.CurrentPrintSlot = "Slot \"7\", upper";
  options.bSavePrintMode = true;
  options.CloseAfterPrint = true;
  options.ClearValuesAfterPrint = true;
  // The flags are written as a signed 32-bit number: 0x80000021 is 2147483681, less 4294967296
  // gives -2147483615. Reading must restore the top bit.
  EXPECT_NE(PrintOptionsToText(options).find("SetupFlags=-2147483615\r\n"), std::string::npos);
  TPrintOptions back;
  ReadQuickPrintReply(back, PrintOptionsToText(options));
  EXPECT_EQ(PrintOptionsToText(back), PrintOptionsToText(options));
  EXPECT_EQ(back.SetupFlags, 0x80000021u);
  EXPECT_EQ(back.CurrentPrintSlot, options.CurrentPrintSlot);
  // The dialog's reply to the settings text, unattended, carries the same choices.
  kadro::platform::QuickPrintSettings reply(BuildQuickPrintSettings(options));
  // A second fresh record, so nothing read into the first can hide a missing pair.
  TPrintOptions answered;
  ReadQuickPrintReply(answered, reply.Text());
  EXPECT_EQ(PrintOptionsToText(answered), PrintOptionsToText(options));
}

}  // namespace
