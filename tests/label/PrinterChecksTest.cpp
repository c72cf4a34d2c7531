// The checks of a label against its printer: the feature tests as a table of labels, and the
// printer-side variable checks with the details they leave.
#include "label/PrinterChecks.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "services/TExtKadroError.h"
#include "tests/objects/PrinterBench.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"
#include "platform/core/Folders.h"

#include "platform/barcode/BarcodeTypes.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/barcode/TLabelBarServer.h"
#include "richobjects/TBarcode.h"
#include "rfid/TRFIDTag.h"

#include <gtest/gtest.h>

namespace {

class PrinterChecksTest : public PrinterBench {};

TEST_F(PrinterChecksTest, FeatureTestsOfLabels) {
  struct Case {
    const char* name;
    void (*make)(TLabel&);
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"a plain single label", [](TLabel&) {}, {}},
      {"two sides", [](TLabel& l) { l.GetSettings().TwoSided = true; }, {9238}},
      {"a third side", [](TLabel& l) { l.GetSettings().Plane3 = true; }, {9238}},
      {"two across", [](TLabel& l) { l.GetSettings().WebX = 2; }, {9239}},
      {"three down", [](TLabel& l) { l.GetSettings().WebY = 3; }, {9239}},
      {"bands", [](TLabel& l) { l.GetSettings().IsMultiband = true; }, {9240}},
      {"variable sizing", [](TLabel& l) { l.GetSettings().VariableSizing = true; }, {9241}},
      {"all but anchors",
       [](TLabel& l) {
         l.GetSettings().TwoSided = true;
         l.GetSettings().WebX = 2;
         l.GetSettings().IsMultiband = true;
       },
       {9238, 9239, 9240}},
  };
  for (const Case& c : cases) {
    label = std::make_unique<TLabel>(false);
    c.make(*label);
    EXPECT_EQ(label->UsesNoAdvancedFeatures(), c.ids.empty()) << c.name;
    std::string list;
    label->ListUnsupportedFeatures(list);
    std::string expected;
    for (int id : c.ids) expected += (expected.empty() ? "" : ", ") + LoadResString(static_cast<unsigned>(id));
    EXPECT_EQ(list, expected) << c.name;
  }
}

TEST_F(PrinterChecksTest, PrinterSideVariableChecksLeaveTheirReason) {
  Bind("kadro-tl203.model");
  TVar counter(label.get(), 7);
  counter.Length = 6;
  counter.SetFormatID(1);
  auto* t = Place(new TText(label.get(), label->NewObjectId(), 1000, 1000));
  auto details = [] {
    long id = 0;
    TKadroContents text;
    return ExtKadroError().GetEntry(0, id, text) >= 0 && ExtKadroError().GetEntryCount() > 0 ? id : 0L;
  };
  // A font the printer cannot count in: 1336 even without explaining.
  t->DriverFontFlags = 0;
  EXPECT_FALSE(CheckObjectForPrinter(label->GetVisor(), *t, counter, false, false, 0));
  EXPECT_EQ(details(), 1336);
  t->DriverFontFlags = 0x1 | 0x8;
  // Two labels across: 1342 when explaining, nothing recorded otherwise.
  label->GetSettings().WebX = 2;
  EXPECT_FALSE(CheckObjectForPrinter(label->GetVisor(), *t, counter, true, false, 0));
  EXPECT_EQ(details(), 1342);
  EXPECT_FALSE(CheckObjectForPrinter(label->GetVisor(), *t, counter, false, false, 0));
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);
  label->GetSettings().WebX = 1;
  // A text in a screen font: the object cannot hand the value to the printer.
  EXPECT_FALSE(CheckObjectForPrinter(label->GetVisor(), *t, counter, true, false, 0));
  EXPECT_EQ(details(), 1347);
  // In a printer font the printer could count it, unless the RFID tag encodes the value: the
  // program must know it for every label.
  t->PrinterFont = true;
  t->TextFlags |= 1;
  const bool printerMayCount = CheckObjectForPrinter(label->GetVisor(), *t, counter, true, false, 0);
  EXPECT_NE(details(), 1347);
  TRFIDTagData field;
  field.Blocks.emplace_back();
  field.Blocks.back().Var = &counter;
  field.Blocks.back().VarID = counter.ID;
  label->GetRFIDTag().DataFields.push_back(field);
  EXPECT_FALSE(CheckObjectForPrinter(label->GetVisor(), *t, counter, true, false, 0));
  EXPECT_EQ(details(), 1667);
  label->GetRFIDTag().DataFields.clear();
  EXPECT_EQ(CheckObjectForPrinter(label->GetVisor(), *t, counter, true, false, 0), printerMayCount);
}

// The stop a printer asks for: an object it must count that it cannot count stops the check with
// 1531 as the only pending detail (the run reports it), unless the printer leaves the counting to
// the program. A fixed barcode text the engine cannot encode (a wrong check digit, as a label file
// can hold it) marks the barcode invalid with the engine's reason, and printing it fails with the
// same refusal and its contents among the pending details.
TEST_F(PrinterChecksTest, TheChecksStopWhatWouldPrintWrong) {
  Bind("kadro-tl203.model");
  TBarServerBase engine{1, "", false, nullptr, false, 12};
  label->BarServer = std::make_unique<TLabelBarServer>(&engine);
  auto* counter = new TVar(label.get(), 7);
  counter->Length = 6;
  counter->SetFormatID(1);
  counter->VarIncrement.IncrementType = 1;
  label->Vars.Add(counter);
  auto* t = Place(new TText(label.get(), label->NewObjectId(), 1000, 1000));
  t->Variable = counter;
  t->PrinterSideVariable = true;
  t->DriverFontFlags = 0x1 | 0x8 | 0x20;
  label->GetSettings().WebX = 2;
  ExtKadroError().Clear();
  EXPECT_FALSE(CheckLabelForPrinter(label->GetVisor(), false, true));
  ASSERT_EQ(ExtKadroError().GetEntryCount(), 1);
  long id = 0;
  TKadroContents text;
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(id, 1531);
  EXPECT_FALSE(t->PrinterCounter);
  // Without the stop the program counts: no detail is left.
  t->DriverFontFlags = 0x1 | 0x8;
  ExtKadroError().Clear();
  EXPECT_FALSE(CheckLabelForPrinter(label->GetVisor(), false, true));
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0);
  label->GetSettings().WebX = 1;

  label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeEan13, 0);
  auto* b = Place(new TBarcode(label.get(), label->NewObjectId(), 500, 2000));
  ASSERT_TRUE(b->SetContents(TKadroContents(std::string("4006381333931")), -1, 0));
  EXPECT_EQ(b->ContentsPrintError(), 0);
  EXPECT_FALSE(b->UpdateHint());
  b->Contents = TKadroContents(std::string("4006381333932"));
  ExtKadroError().Clear();
  EXPECT_EQ(b->ContentsPrintError(), 1110);
  ASSERT_GE(ExtKadroError().GetEntryCount(), 2);
  ExtKadroError().GetEntry(1, id, text);
  EXPECT_EQ(id, 15016);
  EXPECT_EQ(text.Narrow(), "Contents=4006381333932");
  EXPECT_TRUE(b->UpdateHint());
  EXPECT_NE(b->HintText.find(LoadResString(1110)), std::string::npos) << b->HintText;
}

// A barcode whose printer-side mark the check drops (two labels down: the printer keeps no
// counter there) no longer asks the printer for the value: its driver record says the program
// gives it, also after the barcode is encoded again; where the printer keeps it, it asks again.
TEST_F(PrinterChecksTest, ABarcodeThePrinterCannotCountNoLongerAsksForThePrintersValue) {
  Bind("kadro-tl300r.model");
  ClearFormatList();
  ASSERT_GT(LoadGlobalFormats(kadro::platform::ProgramDataDir()), 0);
  TBarServerBase engine{1, "", false, nullptr, false, 12};
  label->BarServer = std::make_unique<TLabelBarServer>(&engine);
  auto* counter = new TVar(label.get(), 7);
  counter->Length = 6;
  counter->SetFormatID(1);
  counter->Value = TKadroContents(std::string("000001"));
  counter->VarIncrement.IncrementType = 1;
  label->Vars.Add(counter);
  label->BarServer->SetDefaultBarcode(kadro::platform::barcode::TypeCode128, 0);
  auto* b = Place(new TBarcode(label.get(), label->NewObjectId(), 500, 500));
  ASSERT_TRUE(b->SetContents(TKadroContents(std::string("000001")), -1, 0));
  ASSERT_TRUE(b->LinkVariable(counter, false));
  b->SetPrinterSideVariable(true);
  const auto asks = [&] { return (b->Description.RequestBits & BarRequestPrinterValue) != 0; };
  for (const int down : {2, 1, 2}) {
    SCOPED_TRACE(down);
    label->GetSettings().WebY = down;
    CheckLabelForPrinter(label->GetVisor(), false, false);
    EXPECT_EQ(b->PrinterCounter, down == 1);
    b->RecalcLayout();
    EXPECT_EQ(asks(), down == 1);
  }
  ClearFormatList();
}

}  // namespace
