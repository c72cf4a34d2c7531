#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/SystemTime.h"
#include "services/ErrorReport.h"
#include "tests/variables/VarTestSupport.h"
#include "variables/TClockVar.h"
#include "variables/TPromptVar.h"
#include "variables/TVarDefinitionXfer.h"

namespace {

using vartest::AsLabel;

class PromptVarTest : public vartest::VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    SilentMode = false;
    ::unsetenv("TZ");
    tzset();
    VariablesTest::TearDown();
  }
  TPromptVar* AddPrompt(int id, const std::string& name, int order) {
    auto* p = new TPromptVar(AsLabel(label_), id);
    p->LongName = name;
    p->PromptOrder = order;
    p->Length = 20;
    label_.Vars.Add(p);
    return p;
  }
};

// A default that follows the last answer: the run left the answer and the counter behind, and
// the next preparation starts from both.
TEST_F(PromptVarTest, DynamicDefaultsStartFromTheLastAnswer) {
  TPromptVar* p = AddPrompt(1, "Lot", 1001);
  p->DefaultType = 1;
  p->DynamicValue = true;
  p->DefaultValue = TKadroContents("L2");
  p->RememberedCounter = 4;
  EXPECT_EQ(p->PrepareForPrint(2), 0);
  EXPECT_EQ(p->Value.Narrow(), "L2");
  EXPECT_EQ(p->CountCounter, 4);
}

// The default value starts again by the clock: on a new day the value is the minimum, or the
// format's first character when there is none.
TEST_F(PromptVarTest, DefaultValuesRollOverByTheClock) {
  PinClock(2026, 3, 2, 9, 0, 0, 0);
  TPromptVar* p = AddPrompt(1, "Day", 1001);
  p->DefaultType = 1;
  p->DefaultValue = TKadroContents("7");
  p->RollOver = p->DataChange = true;
  p->DateRolloverType = 1;
  p->VarIncrement.IncrementType = 1;
  p->LastRolloverDate = kadro::platform::GetLocalTime();
  EXPECT_EQ(p->PrepareForPrint(2), 0);
  EXPECT_EQ(p->Value.Narrow(), "7");  // same day
  AdvanceClock(24LL * 3600 * 1000);
  EXPECT_EQ(p->PrepareForPrint(2), 0);
  EXPECT_EQ(p->Value.Narrow(), "0");
  EXPECT_EQ(p->LastRolloverDate.wDay, 3);
  p->MaxValue = TKadroContents("99");
  p->VarIncrement.IncrementType = 2;  // counting down starts from the maximum
  AdvanceClock(24LL * 3600 * 1000);
  p->PrepareForPrint(2);
  EXPECT_EQ(p->Value.Narrow(), "99");
}

// The variable page of a prompted variable: the choices of how often it is asked map onto the
// prompt type and lifetime, and come back the same.
TEST_F(PromptVarTest, DefinitionPageRoundTrip) {
  struct Case {
    uint16_t every, once, perQuantity, fixed;
    const char* defaultText;
    int promptType, defaultType, lifetime;
  } cases[] = {
      {1, 0, 0, 0, "A<HT>B", 1, 1, 5}, {0, 1, 0, 0, "", 0, 0, -1},
      {0, 0, 1, 0, "x", 2, 1, -10},     {0, 0, 0, 1, "F", 0, 2, -1},
  };
  for (const Case& c : cases) {
    TPromptVar* p = AddPrompt(static_cast<int>(label_.Vars.Size()) + 1, "P", 1001);
    TVarDefinitionXfer x;
    p->GetDefinition(x);
    x.PromptEvery = c.every;
    x.PromptOnce = c.once;
    x.PromptPerQuantity = c.perQuantity;
    x.PromptFixed = c.fixed;
    x.DefaultText = c.defaultText;
    x.PromptText = "Lot number?";
    x.LifetimeCount = 5;
    x.ValueRequired = 1;
    p->SetDefinition(x);
    EXPECT_EQ(p->PromptType, c.promptType) << c.defaultText;
    EXPECT_EQ(p->DefaultType, c.defaultType) << c.defaultText;
    EXPECT_EQ(p->Lifetime, c.lifetime) << c.defaultText;
    EXPECT_EQ(p->BasedOnQuantity, c.lifetime == -10) << c.defaultText;  // as the label file reads it back
    EXPECT_EQ(p->Prompt, "Lot number?");
    EXPECT_TRUE(p->ValueRequired);
    TVarDefinitionXfer back;
    p->GetDefinition(back);
    EXPECT_EQ(back.DefaultText, c.defaultText);
    EXPECT_EQ(back.PromptEvery * 1000 + back.PromptOnce * 100 + back.PromptPerQuantity * 10 + back.PromptFixed,
              c.every * 1000 + c.once * 100 + c.perQuantity * 10 + c.fixed)
        << c.defaultText;
  }
  // The first added stands last in the list.
  TPromptVar* tab = static_cast<TPromptVar*>(label_.Vars[label_.Vars.Size() - 1]);
  EXPECT_EQ(tab->DefaultValue.Narrow(), "A\tB");

  TClockVar clock(AsLabel(label_));
  TVarDefinitionXfer x;
  clock.GetDefinition(x);
  x.ClockText = "05.03.21";
  clock.SetDefinition(x);
  EXPECT_EQ(clock.Value.Narrow(), "05.03.21");
}

}  // namespace

namespace {

// Whether a prompted value is known for the next label without asking: a lookup keyed by it
// queries again only when it is not. A counter moves on with every label, whatever it prompts.
TEST_F(PromptVarTest, ACounterIsNeverReadyInAdvance) {
  const struct {
    int increment, defaultType, promptType;
    bool ready;
  } cases[] = {
      {0, 2, 1, true},   // fixed value
      {0, 1, 0, true},   // never prompted
      {0, 0, 1, true},   // prompted each time, no default
      {0, 1, 1, false},  // prompted with a default
      {1, 1, 0, false},  // counter, never prompted
      {1, 2, 0, false},  // counter from a fixed start
  };
  int id = 1;
  for (const auto& c : cases) {
    TPromptVar* p = AddPrompt(id, "V" + std::to_string(id), 0);
    ++id;
    p->InputType = VarPrompted;
    p->Lifetime = -1;
    p->VarIncrement.IncrementType = c.increment;
    p->DefaultType = c.defaultType;
    p->PromptType = c.promptType;
    EXPECT_EQ(p->IsValueReady(), c.ready) << c.increment << "," << c.defaultType << "," << c.promptType;
  }
}

// A value a job file's SET or automation's SetValue gave is ready, unless it starts a counter
// that moves on with every label (up or down): a lookup keyed by that must read for each label.
// One that steps only in its printed text keeps its value.
TEST_F(PromptVarTest, AValueSetFromOutsideIsReadyUnlessItCounts) {
  for (const int increment : {0, 1, 2, 3}) {
    TPromptVar* p = AddPrompt(50 + increment, "Given" + std::to_string(increment), 0);
    p->InputType = VarPrompted;
    p->Lifetime = -1;
    p->VarIncrement.IncrementType = increment;
    p->DefaultType = 1;
    p->PromptType = 0;
    ASSERT_EQ(p->SetValueFromCommand(TKadroContents("000003"), nullptr, nullptr), 0);
    EXPECT_EQ(p->InputType, VarGiven);
    EXPECT_EQ(p->IsValueReady(), increment == 0 || increment == 3) << increment;
  }
}

}  // namespace
