// The variable face through the dispatcher: prompt members on prompted variables only, lifetime
// and order, and the increment steps whose meaning follows the step kind.
#include <gtest/gtest.h>

#include "automation/AutomationServer.h"
#include "automation/TVarAutomation.h"
#include "label/TLabel.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "tests/automation/LabelAutomationTest.h"

namespace {

// Calls the variable face by member name, while the variables themselves stay at hand so that the
// stored fields can be compared with what the face answers.
class VarAutomationTest : public kadro::test::LabelAutomationTest {
 protected:
  TAutoVal Get(TVar* v, const char* member) { return Run(v, member, akGet, {}); }
  void Put(TVar* v, const char* member, TAutoVal value) { Run(v, member, akPut, {std::move(value)}); }
  // Expects S_OK from every call, so a put that a variable ignores must still succeed. Get and Put
  // both come through here.
  TAutoVal Run(TVar* v, const char* member, uint16_t kind, std::vector<TAutoVal> args) {
    const TAutoDescriptor d = TVarAutomation::Describe(v);
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    TAutoVal result;
    std::string why;
    EXPECT_EQ(d.Class->Call(d.Object, id, kind, args, result, why), S_OK_) << member << why;
    return result;
  }
  // The variable goes into the label's list, and the tests use the pointer without ever deleting
  // it.
  TPromptVar* Prompted(int id) {
    auto* p = new TPromptVar(label.get(), id);
    p->InputType = VarPrompted;
    label->Vars.Add(p);
    return p;
  }
  // Builds a TVar whatever kind is passed, so the object has no prompt fields of its own.
  TVar* Plain(int id, int kind) {
    auto* v = new TVar(label.get(), id);
    v->InputType = kind;
    label->Vars.Add(v);
    return v;
  }
};

TEST_F(VarAutomationTest, PromptMembersActOnPromptedVariablesOnly) {
  TPromptVar* asked = Prompted(1);
  // A prompted variable given a value from outside stays prompted for these members.
  TPromptVar* given = Prompted(2);
  given->InputType = VarGiven;
  given->SavedKind = VarPrompted;
  for (TPromptVar* p : {asked, given}) {
    Put(p, "Prompt", TAutoVal(u"Lot?"));
    Put(p, "DefaultValue", TAutoVal(u"\u00e9t\u00e9 \u4e2d"));
    Put(p, "DefType", TAutoVal(int32_t{2}));
    // Any number other than zero counts as on: 5 goes in and 1 is read back.
    Put(p, "DynamicValue", TAutoVal(int32_t{5}));
    Put(p, "ValueRequired", TAutoVal(int32_t{1}));
    EXPECT_EQ(p->Prompt, "Lot?");
    EXPECT_EQ(Get(p, "Prompt"), TAutoVal(u"Lot?"));
    EXPECT_EQ(Get(p, "DefaultValue"), TAutoVal(u"\u00e9t\u00e9 \u4e2d"));  // wide both ways, exactly
    EXPECT_EQ(Get(p, "DefType").AsLong(), 2);
    EXPECT_EQ(Get(p, "DynamicValue").AsLong(), 1);
    EXPECT_EQ(Get(p, "ValueRequired").AsLong(), 1);
  }

  // A function output, even one built as a prompt variable, ignores them.
  TPromptVar* output = Prompted(3);
  output->InputType = VarFunctionOutput;
  TVar* plain = Plain(4, VarPlain);
  // The cast gives both elements of the list one type; a TPromptVar* next to a TVar* would not
  // compile.
  for (TVar* v : {static_cast<TVar*>(output), plain}) {
    Put(v, "Prompt", TAutoVal(u"Lot?"));
    Put(v, "DefaultValue", TAutoVal(u"x"));
    Put(v, "DefType", TAutoVal(int32_t{2}));
    Put(v, "ValueRequired", TAutoVal(int32_t{1}));
    EXPECT_EQ(Get(v, "Prompt"), TAutoVal(u""));
    EXPECT_EQ(Get(v, "DefaultValue"), TAutoVal(u""));
    EXPECT_EQ(Get(v, "DefType").AsLong(), 0);
    EXPECT_EQ(Get(v, "ValueRequired").AsLong(), 0);
  }
  // The getters above could answer neutrally over a changed object, so the fields are read
  // directly as well.
  EXPECT_EQ(output->Prompt, "");
  EXPECT_EQ(output->DefaultType, 0);
  EXPECT_FALSE(output->ValueRequired);
}

TEST_F(VarAutomationTest, LifetimeOrderAndFlagsStoreAnyNumber) {
  TVar* v = Plain(1, VarPlain);
  struct Case {
    const char* member;
    // Counts and orders keep the number as it is, negatives included, whereas the flags turn any
    // non-zero number into 1, as 3 and -1 show.
    int32_t put, read;
  } cases[] = {
      {"PromptCount", -1, -1}, {"PromptCount", 0, 0},    {"PromptCount", 77, 77},
      {"PromptOrder", -5, -5}, {"IncrementCount", 9, 9}, {"IsVarQuantity", 3, 1},
      {"IsVarQuantity", 0, 0}, {"IsBasedOnQuantity", -1, 1}, {"RollOver", 1, 1},
      {"TraceOn", 0, 0},
  };
  for (const Case& c : cases) {
    Put(v, c.member, TAutoVal(c.put));
    EXPECT_EQ(Get(v, c.member).AsLong(), c.read) << c.member << " " << c.put;
  }
  // These checks see the last put for each member, so the order of the rows matters: PromptCount
  // goes through -1 and 0 before it ends at 77.
  EXPECT_EQ(v->Lifetime, 77);
  EXPECT_EQ(v->PromptOrder, -5);
  EXPECT_EQ(v->Count, 9);
  EXPECT_TRUE(v->BasedOnQuantity);
  EXPECT_FALSE(v->TraceOn);
}

// One member name reaches a different field for each step kind: IncrementStep is StepInt for kind
// 0, StepDay for 1 and StepHour for 2. The other two members have no field for kind 0, so they
// read 0 and ignore the put.
TEST_F(VarAutomationTest, IncrementStepsFollowTheStepKind) {
  struct Case {
    int32_t kind;
    const char* member;
    int32_t put, read;
    int32_t TVarIncrement::*wide;  // the field a put lands in, when a 32-bit one
    // Byte fields keep the low 8 bits: 300 - 256 = 44, which is what the rows that put 300 read
    // back. With both pointers null, the put must change nothing.
    uint8_t TVarIncrement::*narrow;  // or a byte one
  } cases[] = {
      {0, "IncrementStep", 7, 7, &TVarIncrement::StepInt, nullptr},
      {1, "IncrementStep", 7, 7, &TVarIncrement::StepDay, nullptr},
      {2, "IncrementStep", 300, 44, nullptr, &TVarIncrement::StepHour},
      {0, "IncrementStep2", 7, 0, nullptr, nullptr},
      {1, "IncrementStep2", 11, 11, &TVarIncrement::StepMon, nullptr},
      {2, "IncrementStep2", 59, 59, nullptr, &TVarIncrement::StepMin},
      {0, "IncrementStep3", 7, 0, nullptr, nullptr},
      {1, "IncrementStep3", -2, -2, &TVarIncrement::StepYear, nullptr},
      {2, "IncrementStep3", 300, 44, nullptr, &TVarIncrement::StepSec},
  };
  // The variables all stay in the one label, so each row needs an ID of its own.
  int id = 1;
  for (const Case& c : cases) {
    TVar* v = Plain(id++, VarPlain);
    v->VarIncrement.StepKind = c.kind;
    // Set to something other than zero so that a put which disturbed it would show up in the
    // comparison below.
    v->VarIncrement.IncrementType = 2;
    const TVarIncrement before = v->VarIncrement;
    Put(v, c.member, TAutoVal(c.put));
    EXPECT_EQ(Get(v, c.member).AsLong(), c.read) << c.member << " kind " << c.kind;
    // Starts as the old record and gets just the one field the row names; comparing whole records
    // then catches a put that lands in a neighbouring step.
    TVarIncrement expected = before;
    if (c.wide != nullptr) expected.*c.wide = c.put;
    if (c.narrow != nullptr) expected.*c.narrow = static_cast<uint8_t>(c.put);
    EXPECT_EQ(v->VarIncrement, expected) << c.member << " kind " << c.kind;  // no other step moved
    EXPECT_EQ(Get(v, "IncrementKind").AsLong(), c.kind);
    EXPECT_EQ(Get(v, "IncrementType").AsLong(), 2);
  }
}

}  // namespace
