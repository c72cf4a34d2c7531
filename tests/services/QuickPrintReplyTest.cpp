// The quick-print dialog's reply read into a print request, and the two remembered choices.
#include "services/QuickPrintReply.h"

#include "services/TDeskTop.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

namespace {

// The fields of a print request the reply sets, as the print run's request has them.
struct Request {
  int32_t SkipLabels = 0, NumberOfLabelSets = 1, ProdKind = 0, Quantity = 1, nCopies = 1;
  uint32_t SetupFlags = 0;
  bool PrintToFile = false, CanSendRFIDDataToPrinter = true, bUsesRFID = false, UseCurrProdInfo = false,
       PagesSet = false;
  int32_t CurrentTab = 0, CurrentPrintType = 0;
  // Starts non-empty so that a reply without this key can be seen to clear it.
  std::string CurrentPrintSlot = "Flash";
  bool bSavePrintMode = false, CloseAfterPrint = false, ClearValuesAfterPrint = false;
  bool QuantityUnlimited = false;
};

class QuickPrintReplyTest : public kadro::test::KadroTest {};

TEST_F(QuickPrintReplyTest, EveryKeySetsItsFieldAndMissingKeysKeepTheirs) {
  Request r;
  // 17 differs from the default of 1, so a reader that reset missing fields would be noticed.
  r.Quantity = 17;
  ReadQuickPrintReply(r, "SkipLabels=3\r\nNumberOfLabelSets=2\r\nProdKind=1\r\nnCopies=4\r\nSetupFlags=129\r\n"
                         "PrintToFile=2\r\nCanSendRFIDDataToPrinter=0\r\nbUsesRFID=1\r\nUseCurrProdInfo=1\r\n"
                         "PagesSet=1\r\nCurrentTab=5\r\nCurrentPrintType=6\r\nbSavePrintMode=1\r\n"
                         "CloseAfterPrint=0\r\nClearValuesAfterPrint=1\r\n");
  EXPECT_EQ(r.SkipLabels, 3);
  EXPECT_EQ(r.NumberOfLabelSets, 2);
  EXPECT_EQ(r.ProdKind, 1);
  EXPECT_EQ(r.Quantity, 17) << "no Quantity in the reply";
  EXPECT_EQ(r.nCopies, 4);
  EXPECT_EQ(r.SetupFlags, 129u);
  EXPECT_TRUE(r.PrintToFile) << "2 counts as set";
  EXPECT_FALSE(r.CanSendRFIDDataToPrinter);
  EXPECT_TRUE(r.bUsesRFID && r.UseCurrProdInfo && r.PagesSet && r.bSavePrintMode && r.ClearValuesAfterPrint);
  EXPECT_EQ(r.CurrentTab, 5);
  EXPECT_EQ(r.CurrentPrintType, 6);
  EXPECT_EQ(r.CurrentPrintSlot, "") << "a reply without the slot empties it";
  EXPECT_FALSE(r.CloseAfterPrint);
  // No key names this flag, so it is derived from the rest of the reply. A missing Quantity alone
  // does not set it: the slot test has none either and expects false.
  EXPECT_TRUE(r.QuantityUnlimited);
}

TEST_F(QuickPrintReplyTest, TheTwoChoicesAreRememberedAndOtherBitsKept) {
  struct Case {
    int before;
    const char* reply;
    int after;
  };
  // Bit 0x1 holds PrintToFile and 0x2 CloseAfterPrint. Both follow the reply, while 0x10 belongs
  // to neither and survives: 0x13 with both choices 0 becomes 0x10.
  const Case cases[] = {
      {0x2, "PrintToFile=1\nCloseAfterPrint=0\n", 0x1},
      {0x10, "PrintToFile=0\nCloseAfterPrint=1\n", 0x12},
      {0x13, "PrintToFile=0\nCloseAfterPrint=0\n", 0x10},
  };
  for (const Case& c : cases) {
    DeskTop.QuickPrintBits = c.before;
    Request r;
    ReadQuickPrintReply(r, c.reply);
    EXPECT_EQ(DeskTop.QuickPrintBits, c.after) << c.reply;
  }
  // DeskTop is global and still holds 0x10 from the last case, which would otherwise outlive this
  // test.
  DeskTop.QuickPrintBits = 2;
}

TEST_F(QuickPrintReplyTest, ALongSlotIsCutToItsRoomOnACharacter) {
  Request r;
  std::string slot(258, 'a');
  slot += "\xC3\xA9\xC3\xA9";  // two characters of two bytes
  // The slot is 262 bytes long. Keeping exactly 258 means the room ends before byte 260 and that
  // no lone 0xC3 is left where the first two-byte character was split.
  ReadQuickPrintReply(r, "CurrentPrintSlot=" + slot + "\n");
  EXPECT_EQ(r.CurrentPrintSlot, std::string(258, 'a'));
  EXPECT_FALSE(r.QuantityUnlimited);
}

}  // namespace
