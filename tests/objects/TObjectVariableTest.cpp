// Linking an object's variable (the checks and their details) and unlinking it (the sample text
// the object shows afterwards).
#include <gtest/gtest.h>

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

}  // namespace
