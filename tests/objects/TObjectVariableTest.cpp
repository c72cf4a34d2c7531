// Linking an object's variable (the checks and their details) and unlinking it (the sample text
// the object shows afterwards).
#include <gtest/gtest.h>

#include "services/JobState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "functions/TOperator.h"
#include "objects/TRectangle.h"
#include "objects/TText.h"
#include "tests/objects/ObjectTestSupport.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"

namespace {

// An object that keeps what it is given to show.
class Shown : public TText {
 public:
  using TText::TText;
  bool SetContents(const TKadroContents& text, int, int) override {
    Shows = text.Narrow();
    return true;
  }
  std::string Shows;
};

// An object of the barcode kind with a data length, fixed or not.
class CodeShown : public Shown {
 public:
  CodeShown(TLabelCore* label, uint32_t id, int length, bool fixed) : Shown(label, id), length_(length), fixed_(fixed) {
    Kind = KindBarcode;
  }
  int GetDataLength() override { return length_; }
  bool HasFixedDataLength() override { return fixed_; }

 private:
  int length_;
  bool fixed_;
};

long FirstEntry() {
  long id = 0;
  TKadroContents detail;
  if (ExtKadroError().GetEntryCount() > 0) ExtKadroError().GetEntry(0, id, detail);
  return id;
}

TFormat Allowing(const std::string& ranges) {
  TFormat f;
  f.ID = 42;
  f.Name = TKadroContents("Sample");
  f.AllowNone();
  for (size_t i = 0; i + 1 < ranges.size(); i += 2)
    for (char c = ranges[i]; c <= ranges[i + 1]; ++c) f.SetAllowed(static_cast<uint8_t>(c), true);
  return f;
}

class VariableLinkTest : public LabelTest {};

TEST_F(VariableLinkTest, UnlinkingLeavesASampleOfTheFormat) {
  struct Case {
    const char* ranges;
    int length;
    const char* sample;
  };
  const Case cases[] = {
      {"09AZ", 40, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
      {"09", 5, "23456"},
      {"AZ", 3, "CDE"},
      {"az", 4, "cdef"},  // like capitals alone: the walk wraps before it meets a
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ranges);
    TFormat format = Allowing(c.ranges);
    TVar variable(label.get(), 7);
    variable.Length = c.length;
    variable.UseCount = 2;
    Shown text(label.get(), 1);
    text.Format = &format;
    text.Variable = &variable;
    text.NeedsLayout = false;
    text.UnlinkVariable();
    EXPECT_EQ(text.Shows, c.sample);
    EXPECT_EQ(text.Variable, nullptr);
    EXPECT_EQ(variable.UseCount, 1);
    EXPECT_TRUE(text.NeedsLayout);
  }
}

// A barcode's sample is as long as its data when the barcode has a fixed length, and as its data
// when that is shorter than the variable's (at most 30) otherwise.
TEST_F(VariableLinkTest, ABarcodesSampleTakesItsDataLength) {
  struct Case {
    int data;
    bool fixed;
    int variableLength;
    size_t sample;
  };
  const Case cases[] = {
      {40, true, 10, 40}, {40, false, 40, 30}, {5, false, 10, 5}, {12, true, 12, 12}, {0, false, 8, 8},
  };
  TFormat digits = Allowing("09");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.data) + (c.fixed ? " fixed" : ""));
    TVar variable(label.get(), 7);
    variable.Length = c.variableLength;
    variable.UseCount = 1;
    CodeShown code(label.get(), 1, c.data, c.fixed);
    code.Format = &digits;
    code.Variable = &variable;
    code.UnlinkVariable();
    EXPECT_EQ(code.Shows.size(), c.sample) << code.Shows;
  }
}

TEST_F(VariableLinkTest, UnlinkingAProvidersOutputTakesTheProviderOut) {
  auto* shown = new TVar(label.get(), 20);
  auto* other = new TVar(label.get(), 21);
  auto* input = new TVar(label.get(), 22);
  for (TVar* v : {shown, other, input}) label->GetVars()->Add(v);
  shown->InputType = other->InputType = 8;
  auto provider = std::make_unique<TOperator>(label.get(), 5);
  provider->OperatorKind = OpExternal;
  provider->AddInput(input);
  provider->AddOutput(shown);
  provider->AddOutput(other);
  TOperator* function = provider.get();
  label->Functions.Add(std::move(provider));
  Shown a(label.get(), 1), b(label.get(), 2);
  a.Variable = shown;
  shown->UseCount = 1;
  b.Variable = other;
  other->UseCount = 1;
  EXPECT_EQ(a.FindExternalFunction(), function);
  EXPECT_EQ(a.FindProviderFunction(), function);

  a.UnlinkVariable();
  EXPECT_EQ(a.Variable, nullptr);
  EXPECT_EQ(label->Functions.Size(), 0u);
  EXPECT_TRUE(input->Consumers.empty()) << "the function left its input's consumers";
  // The unlinked output is gone; the one another object shows stays.
  EXPECT_EQ(label->GetVars()->Size(), 2u);
  EXPECT_EQ(b.Variable, other);
  b.Variable = nullptr;
}

TEST_F(VariableLinkTest, LinkingChecksTheKindAndTheFormat) {
  TVar clock(label.get(), 3);
  clock.InputType = 3;  // a clock the printer keeps
  TRectangle box(label.get(), 1);
  EXPECT_FALSE(box.LinkVariable(&clock, false));
  long id = 0;
  TKadroContents detail;
  ASSERT_EQ(ExtKadroError().GetEntryCount(), 1);
  ExtKadroError().GetEntry(0, id, detail);
  EXPECT_EQ(id, 15038);
  EXPECT_EQ(box.Variable, nullptr);
  Shown text(label.get(), 2);
  EXPECT_FALSE(text.LinkVariable(&clock, false));
  ExtKadroError().GetEntry(0, id, detail);
  EXPECT_EQ(id, 15021);

  // A strictly checked variable whose characters the object's format does not all allow.
  TFormat digits = Allowing("09"), letters = Allowing("09AZ");
  letters.Name = TKadroContents("Letters");
  digits.Name = TKadroContents("Digits");
  TVar strict(label.get(), 4);
  strict.StrictChecking = true;
  strict.Format = &letters;
  text.Format = &digits;
  EXPECT_FALSE(text.LinkVariable(&strict, false));
  ExtKadroError().GetEntry(0, id, detail);
  EXPECT_EQ(id, 15010);
  EXPECT_EQ(detail.Narrow(), "FormatName=Letters\r\nCorrectFormatName=Digits");
  EXPECT_EQ(text.Variable, nullptr);
  text.Format = &letters;
  strict.Format = &digits;
  EXPECT_TRUE(text.LinkVariable(&strict, false));
  EXPECT_EQ(text.Variable, &strict);
  EXPECT_EQ(ExtKadroError().GetEntryCount(), 0) << "a link that passes leaves no details";
}

// While the label goes into the printer's store (an export, or a print stored for recall) the
// printer fills the variables: a strictly checked variable of other characters is linked.
TEST_F(VariableLinkTest, WhileTheLabelGoesIntoThePrinterFormatsAreNotCompared) {
  TFormat digits = Allowing("09"), letters = Allowing("09AZ");
  TVar strict(label.get(), 4);
  strict.StrictChecking = true;
  strict.Format = &letters;
  struct Case {
    const char* name;
    bool exporting, storing;
    bool linked;
  };
  const Case cases[] = {
      {"an ordinary print", false, false, false},
      {"an export into the printer", true, false, true},
      {"a print stored for recall", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeskTop.LabelExportMode = c.exporting;
    label->SavedStoreMode = label->StoreRecallPhase = c.storing ? 1 : 0;
    Shown text(label.get(), 2);
    text.Format = &digits;
    EXPECT_EQ(text.LinkVariable(&strict, false), c.linked);
    EXPECT_EQ(FirstEntry(), c.linked ? 0 : 15010);
    text.Variable = nullptr;
  }
  DeskTop.LabelExportMode = false;
  label->SavedStoreMode = label->StoreRecallPhase = 0;
}

// With the contents checked, the value must suit the object's format; a variable stored as is
// takes its values unchecked; in the print with emptied values a barcode's variable takes a
// sample of the barcode's characters instead of being refused.
TEST_F(VariableLinkTest, TheContentsCheckTestsTheValue) {
  TFormat digits = Allowing("09");
  digits.Name = TKadroContents("Digits");
  struct Case {
    const char* name;
    const char* value;
    int kind;
    bool barcode, clearedValues;
    bool linked;
    long detail;
  };
  const Case cases[] = {
      {"digits", "123", VarPlain, false, false, true, 0},
      {"letters", "ABC", VarPlain, false, false, false, 15011},
      {"letters stored as is", "ABC", VarStored, false, false, true, 0},
      {"letters for a barcode", "ABC", VarPlain, true, false, false, 15011},
      {"letters for a barcode, values emptied", "ABC", VarPlain, true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVar variable(label.get(), 9);
    variable.InputType = c.kind;
    variable.Length = 4;
    variable.Value = TKadroContents(std::string(c.value));
    PrintingClearedValues = c.clearedValues;
    std::unique_ptr<Shown> object = c.barcode ? std::make_unique<CodeShown>(label.get(), 3, 0, false)
                                              : std::make_unique<Shown>(label.get(), 3);
    object->Format = &digits;
    EXPECT_EQ(object->LinkVariable(&variable, true), c.linked);
    EXPECT_EQ(FirstEntry(), c.detail);
    if (c.detail == 15011) {
      long id = 0;
      TKadroContents detail;
      ExtKadroError().GetEntry(0, id, detail);
      EXPECT_EQ(detail.Narrow(), std::string("FormatName=Digits\r\nContents=") + c.value);
    }
    if (c.clearedValues) {
      EXPECT_EQ(variable.Value.Narrow().size(), 4u) << "one line as long as the variable";
      EXPECT_TRUE(digits.IsValidValue(variable.Value, nullptr)) << variable.Value.Narrow();
    }
    object->Variable = nullptr;
    --variable.UseCount;
  }
  PrintingClearedValues = false;
}

}  // namespace
