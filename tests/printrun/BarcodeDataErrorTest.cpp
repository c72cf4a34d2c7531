// Barcode data the symbology cannot encode: the print fails with the barcode's own error, naming
// the value that was given, and leaves nothing at the port — on the label printer and the PDF
// printer alike.
#include <gtest/gtest.h>

#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "tests/printrun/PrintRunFixture.h"

namespace {

class BarcodeDataErrorTest : public PrintRunTest {
 protected:
  void TearDown() override {
    SilentMode = false;
    SilentError = {};
    PrintRunTest::TearDown();
  }
  // The label's barcode becomes an EAN-13 showing the variable "Code" (a value given each print).
  void MakeEanLabel(bool plain) {
    MakeLabel("kadro-tl203.model", 1, 1, plain);
    code = new TVar(label.get(), 2);
    code->LongName = "Code";
    code->SetFormatID(1);
    code->Length = 13;
    code->Value = TKadroContents(std::string("4006381333931"));
    label->Vars.Add(code);
    label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeEan13, 0);
    ean = Place(new TBarcode(label.get(), label->NewObjectId(), 400, 1100));
    ean->Name = "Article";
    ASSERT_TRUE(ean->SetContents(code->Value, -1, 0));
    ASSERT_TRUE(ean->LinkVariable(code, false));
    barcode->Status = StatusHidden;
  }
  // Prints one label with the code; answers the error the run reported (0: none), which must
  // be a failed run to its caller.
  long PrintWith(const std::string& value) {
    code->Value = TKadroContents(value);
    SilentMode = true;
    SilentError = {};
    const bool printed = Print(1);
    SilentMode = false;
    EXPECT_EQ(printed, SilentError.ErrorID == 0);
    return SilentError.ErrorID;
  }
  void CheckRefusedValues(bool plain);
  void CheckRefusedText(bool plain);
  void CheckBarsPastTheEdge(bool plain);
  TVar* code = nullptr;
  TBarcode* ean = nullptr;
};

// Prints a good value, then two wrong check digits: each failure is the barcode's error 1110 with
// its own value, and no label (nor a blank page) is left at the port.
void BarcodeDataErrorTest::CheckRefusedValues(bool plain) {
  MakeEanLabel(plain);
  const std::string port = plain ? InHome("office.pdf") : Port();
  ASSERT_EQ(PrintWith("4006381333931"), 0) << SilentError.detailedMessage;
  ASSERT_TRUE(std::filesystem::exists(port));
  std::filesystem::remove(port);
  std::filesystem::remove(Picture(1));
  const std::string wrong[] = {"4006381333932", "4006381333935"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(wrong[i]);
    EXPECT_EQ(PrintWith(wrong[i]), 1110);
    EXPECT_NE(SilentError.detailedMessage.find(wrong[i]), std::string::npos) << SilentError.detailedMessage;
    EXPECT_EQ(SilentError.detailedMessage.find(wrong[1 - i]), std::string::npos) << SilentError.detailedMessage;
    // Its headline once, then the reasons.
    const std::string headline = LoadResString(1110);
    EXPECT_EQ(SilentError.detailedMessage.find(headline), 0u) << SilentError.detailedMessage;
    EXPECT_EQ(SilentError.detailedMessage.rfind(headline), 0u) << SilentError.detailedMessage;
    EXPECT_FALSE(std::filesystem::exists(port));
    EXPECT_FALSE(std::filesystem::exists(Picture(1)));
  }
}

TEST_F(BarcodeDataErrorTest, OnTheLabelPrinter) { CheckRefusedValues(false); }
TEST_F(BarcodeDataErrorTest, OnThePdfPrinter) { CheckRefusedValues(true); }

// A text whose own format refuses the value its variable gives stops the run with the message of
// a value that cannot be printed and the format's reason, naming the value and the format (a
// label without an RFID tag is not told about tags). Nothing is left at the port.
void BarcodeDataErrorTest::CheckRefusedText(bool plain) {
  MakeLabel("kadro-tl203.model", 1, 1, plain);
  TVar* word = new TVar(label.get(), 7);
  word->LongName = "Word";
  word->Length = 10;
  word->Value = TKadroContents(std::string("123"));
  label->Vars.Add(word);
  TText* digits = Place(new TText(label.get(), label->NewObjectId()));
  digits->Rect = RECT{400, 1000, 4600, 1600};
  digits->SetupUnits();
  digits->SetFormatID(1);
  ASSERT_TRUE(digits->LinkVariable(word, false));
  const std::string port = plain ? InHome("office.pdf") : Port();
  SilentMode = true;
  SilentError = {};
  ASSERT_TRUE(Print(1)) << SilentError.detailedMessage;
  ASSERT_TRUE(std::filesystem::exists(port));
  std::filesystem::remove(port);
  std::filesystem::remove(Picture(1));

  word->Value = TKadroContents(std::string("ABC"));
  SilentError = {};
  EXPECT_FALSE(Print(1));
  SilentMode = false;
  EXPECT_EQ(SilentError.ErrorID, 1053);
  const std::string& said = SilentError.detailedMessage;
  // The run's message, then why: the format's refusal.
  EXPECT_EQ(said.rfind(LoadResString(1053) + "\r\n" + LoadResString(15018), 0), 0u) << said;
  // It does not blame a tag the label does not have.
  EXPECT_EQ(said.find("fit its tag"), std::string::npos) << said;
  EXPECT_NE(said.find("Value=ABC"), std::string::npos) << said;
  EXPECT_NE(said.find("FormatName=Numeric"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(port));
  EXPECT_FALSE(std::filesystem::exists(Picture(1)));
}

TEST_F(BarcodeDataErrorTest, ATextThatRefusesItsValueSaysSoOnTheLabelPrinter) { CheckRefusedText(false); }
TEST_F(BarcodeDataErrorTest, ATextThatRefusesItsValueSaysSoOnThePdfPrinter) { CheckRefusedText(true); }
// Fixed data whose bars run past the label's edge would print cut off and unreadable: the print
// fails saying so (naming the barcode), with invalid elements let through to print or not, and
// leaves nothing at the port; moved back onto the label, the barcode prints. With invalid elements
// kept from the print, the barcode marked as outside the label is simply left out.
void BarcodeDataErrorTest::CheckBarsPastTheEdge(bool plain) {
  MakeLabel("kadro-tl203.model", 1, 1, plain);
  barcode->Status = StatusHidden;
  label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
  TBarcode* wide = Place(new TBarcode(label.get(), label->NewObjectId(), 3000, 1100));
  wide->Name = "Wide";
  ASSERT_TRUE(wide->SetContents(TKadroContents(std::string(4, 'W')), -1, 0));
  ASSERT_GT(wide->Rect.right, label->GetSettings().LabelSizeX);
  label->UpdateObjects();
  EXPECT_EQ(wide->Status, StatusWarning);
  EXPECT_EQ(wide->HintText, LoadResString(1602));

  const std::string port = plain ? InHome("office.pdf") : Port();
  for (const bool printInvalid : {true, false}) {
    SCOPED_TRACE(printInvalid);
    DeskTop.PrintInvalidElements = printInvalid;
    SilentMode = true;
    SilentError = {};
    const bool printed = Print(1);
    SilentMode = false;
    if (printInvalid) {
      EXPECT_FALSE(printed);
      EXPECT_EQ(SilentError.ErrorID, 1602);
      EXPECT_NE(SilentError.detailedMessage.find("Wide"), std::string::npos) << SilentError.detailedMessage;
      EXPECT_FALSE(std::filesystem::exists(port));
    } else {
      EXPECT_TRUE(printed) << SilentError.detailedMessage;
      std::filesystem::remove(port);
    }
  }
  DeskTop.PrintInvalidElements = true;
  wide->Move(200, wide->Rect.top);
  label->UpdateObjects();
  EXPECT_NE(wide->Status, StatusWarning) << wide->HintText;
  SilentMode = true;
  SilentError = {};
  EXPECT_TRUE(Print(1)) << SilentError.detailedMessage;
  SilentMode = false;
  EXPECT_TRUE(std::filesystem::exists(port));
  std::filesystem::remove(port);
  std::filesystem::remove(Picture(1));
}

TEST_F(BarcodeDataErrorTest, BarsPastTheEdgeOnTheLabelPrinter) { CheckBarsPastTheEdge(false); }
TEST_F(BarcodeDataErrorTest, BarsPastTheEdgeOnThePdfPrinter) { CheckBarsPastTheEdge(true); }

}  // namespace
