// What a variable asks of the label it belongs to reaches the real label: the objects that show
// it, the print run attached, the automation mode and what a variable without a value shows.
#include <gtest/gtest.h>

#include "label/TLabel.h"
#include "objects/TText.h"
#include "printrun/TProduction.h"
#include "services/TPrintOptions.h"
#include "tests/objects/ObjectTestSupport.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

namespace {

class LabelVariableLinkTest : public LabelTest {
 protected:
  TVar* AddVariable(int id) {
    auto* v = new TVar(label.get(), id);
    label->GetVars()->Add(v);
    return v;
  }
};

// The first text or barcode that shows the variable decides its alignment by its reference
// point, when its variable option is on; without one the answer is 3.
TEST_F(LabelVariableLinkTest, AlignmentComesFromTheObjectThatShowsTheVariable) {
  TVar* v = AddVariable(1);
  EXPECT_EQ(v->GetObjectAlignment(), 3);
  auto* text = Place(new TText(label.get(), 1));
  text->LinkVariable(v, false);
  text->PrinterSideVariable = true;
  const struct { int point; int alignment; } cases[] = {{1, 1}, {4, 1}, {2, 2}, {8, 2}, {3, 0}, {0, 0}};
  for (auto c : cases) {
    text->AnchorPoint = c.point;
    EXPECT_EQ(v->GetObjectAlignment(), c.alignment) << "point " << c.point;
  }
  text->PrinterSideVariable = false;
  EXPECT_EQ(v->GetObjectAlignment(), 3);
}

// While a print run is attached, a value given to a used variable waits in the queue.
TEST_F(LabelVariableLinkTest, ValuesGivenDuringAPrintRunAreQueued) {
  TVar* v = AddVariable(1);
  auto* text = Place(new TText(label.get(), 1));
  text->LinkVariable(v, false);
  TProduction run;
  label->Production = &run;
  EXPECT_EQ(v->SetValueFromCommand(TKadroContents("A1"), nullptr, nullptr), 0);
  EXPECT_EQ(v->QueueCount, 1);
  EXPECT_TRUE(v->Value.IsEmpty());
  label->Production = nullptr;
  EXPECT_EQ(v->SetValueFromCommand(TKadroContents("B2"), nullptr, nullptr), 0);
  EXPECT_EQ(v->Value.Narrow(), "B2");
}

// A quantity variable that nothing shows is used exactly while the run attached takes its
// quantity from a variable; the run's quantity also decides whether a value lives past a label.
TEST_F(LabelVariableLinkTest, AQuantityVariableIsUsedWhileTheRunTakesTheQuantityFromIt) {
  TVar* quantity = AddVariable(1);
  quantity->VarQuantity = true;
  EXPECT_FALSE(quantity->IsUsed(false));
  TPrintOptions options;
  TProduction run;
  run.Options = &options;
  label->Production = &run;
  const struct { int prodKind; bool used; } cases[] = {{0, false}, {1, false}, {2, true}};
  for (auto c : cases) {
    options.ProdKind = c.prodKind;
    EXPECT_EQ(quantity->IsUsed(false), c.used) << "quantity kind " << c.prodKind;
  }
  TVar* plain = AddVariable(2);
  EXPECT_FALSE(plain->IsUsed(false)) << "only the quantity variable";
  // A value given from outside that lives for 2 labels is not ready beforehand, whatever the
  // quantity; one without a limited life is.
  plain->InputType = VarGiven;
  options.Quantity = 5;
  EXPECT_TRUE(plain->IsValueReady());
  plain->Lifetime = 2;
  EXPECT_FALSE(plain->IsValueReady());
  label->Production = nullptr;
  EXPECT_FALSE(quantity->IsUsed(false));
}

// In the label's local automation mode a value makes the variable kind 9, else kind 6.
TEST_F(LabelVariableLinkTest, TheLabelsAutomationModeChoosesTheKind) {
  TVar* given = AddVariable(1);
  TVar* local = AddVariable(2);
  EXPECT_EQ(given->SetValueFromAutomation(TKadroContents("x")), 0);
  EXPECT_EQ(given->InputType, VarGiven);
  label->LocalActiveX = true;
  EXPECT_EQ(local->SetValueFromAutomation(TKadroContents("y")), 0);
  EXPECT_EQ(local->InputType, VarGivenLocal);
  EXPECT_EQ(local->LocalKind, 0);
}

// Without a value, the design view shows question marks, or a sample in sample mode.
TEST_F(LabelVariableLinkTest, TheLabelsSampleModeDecidesWhatAnEmptyVariableShows) {
  TVar* v = AddVariable(1);
  v->Length = 4;
  TFormat digits(1, TKadroContents("digits"));
  for (uint32_t c = '0'; c <= '9'; ++c) digits.SetAllowed(c, true);
  v->Format = &digits;
  TKadroContents shown;
  v->ComputeValue(shown, 0, false);
  EXPECT_EQ(shown.Narrow(), "????");
  label->SampleDisplayMode = 1;
  v->ComputeValue(shown, 0, false);
  EXPECT_NE(shown.Narrow(), "????");
  EXPECT_EQ(shown.Narrow().size(), 4u);
}

// A label without our driver has no printer clock pictures and no printer-side variables.
TEST_F(LabelVariableLinkTest, APlainPrinterKeepsNoValues) {
  TVar* v = AddVariable(1);
  auto* text = Place(new TText(label.get(), 1));
  text->LinkVariable(v, false);
  EXPECT_TRUE(v->IsUsed(false));
  EXPECT_EQ(v->CheckPrinterSupport(), 0);
  EXPECT_EQ(label->GetVisor().HasDriverData(), false);
}

}  // namespace
