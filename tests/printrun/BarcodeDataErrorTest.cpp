// Barcode data the symbology cannot encode: the print fails with the barcode's own error, naming
// the value that was given, and leaves nothing at the port — on the label printer and the PDF
// printer alike.
#include <gtest/gtest.h>

#include "services/ErrorReport.h"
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
    EXPECT_FALSE(std::filesystem::exists(port));
    EXPECT_FALSE(std::filesystem::exists(Picture(1)));
  }
}

TEST_F(BarcodeDataErrorTest, OnTheLabelPrinter) { CheckRefusedValues(false); }
TEST_F(BarcodeDataErrorTest, OnThePdfPrinter) { CheckRefusedValues(true); }

}  // namespace
