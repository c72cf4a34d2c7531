// The variable list face through the dispatcher: counting and indexing past disabled variables,
// finding, creating with the list's own numbering, adding references, and SetValues parsing.
#include <gtest/gtest.h>

#include "automation/AutomationServer.h"
#include "automation/TVarAutomation.h"
#include "automation/TVarListAutomation.h"
#include "database/TKadroField.h"
#include "database/TSeekOperator.h"
#include "database/TSeekParam.h"
#include "label/TLabel.h"
#include "objects/TText.h"
#include "platform/core/TextConv.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "tests/automation/LabelAutomationTest.h"
#include "tests/support/KadroFixture.h"

namespace {

class VarListAutomationTest : public kadro::test::LabelAutomationTest {
 protected:
  TVar* AddVar(int id, const std::string& name) {
    auto* v = new TVar(label.get(), id);
    v->LongName = name;
    label->Vars.Add(v);
    return v;
  }
  TAutoVal Call(TVars& list, const char* member, uint16_t kind, std::vector<TAutoVal> args) {
    const TAutoDescriptor d = TVarListAutomation::Describe(&list);
    TAutoVal result;
    std::string why;
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    EXPECT_EQ(d.Class->Call(d.Object, id, kind, args, result, why), S_OK_) << member << why;
    return result;
  }
  TAutoServed* Answer(TVars& list, const char* member, TAutoVal arg) {
    const TAutoVal v = Call(list, member, akMethod, {arg});
    return v.Is<TAutoDescriptor>() ? v.Get<TAutoDescriptor>().Object : nullptr;
  }
};

TEST_F(VarListAutomationTest, CountAndItemSkipDisabledVariablesWhileFindersDoNot) {
  TVar* a = AddVar(1, "Alpha");
  TVar* b = AddVar(2, "Beta");
  TVar* c = AddVar(3, "Gamma");
  // The variable added last comes first: Gamma, Beta, Alpha; the first in list order is disabled.
  c->Disabled = true;
  TVars& list = label->Vars;
  EXPECT_EQ(Call(list, "Count", akGet, {}).AsLong(), 2);
  struct Case {
    int32_t index;
    TVar* expected;
  } cases[] = {{-4, b}, {0, b}, {1, b}, {2, a}, {3, nullptr}};
  for (const Case& k : cases) EXPECT_EQ(Answer(list, "Item", TAutoVal(k.index)), k.expected) << k.index;
  EXPECT_EQ(Answer(list, "FindByID", TAutoVal(int32_t{3})), c);
  EXPECT_EQ(Answer(list, "FindByName", TAutoVal(u"gAMMA")), c);
  EXPECT_EQ(Answer(list, "FindByName", TAutoVal(u"bETA")), b);
  EXPECT_EQ(Answer(list, "FindByName", TAutoVal(u"Delta")), nullptr);
  TVars empty(label.get());
  EXPECT_EQ(Answer(empty, "Item", TAutoVal(int32_t{0})), nullptr);
  const TAutoVal global = Call(list, "CreateGlobal", akMethod,
                               {TAutoVal(u"G"), TAutoVal(u"v"), TAutoVal(int32_t{1}), TAutoVal(int32_t{5}), TAutoVal(int32_t{1})});
  EXPECT_TRUE(!global.Is<TAutoDescriptor>() || global.Get<TAutoDescriptor>().Object == nullptr);
  EXPECT_EQ(list.Size(), 3u);
}

// Elements are equal by ID: of two variables with one ID, the one nearer the front is found,
// removed and deleted first; names repeat freely. A created variable is appended: the list
// keeps the order they were made in, and the older of two namesakes is found first.
TEST_F(VarListAutomationTest, TwinsByIdOrNameAnswerTheOneNearerTheFront) {
  TVars list(label.get());
  auto* older = dynamic_cast<TVar*>(Answer(list, "Create", TAutoVal(u"Qty")));
  auto* newer = dynamic_cast<TVar*>(Answer(list, "Create", TAutoVal(u"Qty")));
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(older->ID, 1);
  EXPECT_EQ(newer->ID, 2);
  EXPECT_EQ(Answer(list, "FindByName", TAutoVal(u"qty")), older);
  EXPECT_EQ(Answer(list, "Item", TAutoVal(int32_t{1})), older);
  EXPECT_EQ(Answer(list, "Item", TAutoVal(int32_t{2})), newer);

  auto* twin = new TVar(label.get(), 1);
  list.Add(twin);  // same ID as `older`, in front of it
  EXPECT_EQ(Answer(list, "FindByID", TAutoVal(int32_t{1})), twin);
  EXPECT_EQ(Call(list, "Remove", akMethod, {TAutoVal(int32_t{1})}).AsLong(), 1);
  EXPECT_EQ(Answer(list, "FindByID", TAutoVal(int32_t{1})), older);
  list.Add(twin);
  EXPECT_EQ(Call(list, "Delete", akMethod, {TAutoVal(int32_t{1})}).AsLong(), 1);  // frees the twin
  EXPECT_EQ(Answer(list, "FindByID", TAutoVal(int32_t{1})), older);
  EXPECT_EQ(list.Size(), 2u);
  // 10000 and above are never deleted, even when a variable carries the number.
  older->ID = 10000;
  EXPECT_EQ(Call(list, "Delete", akMethod, {TAutoVal(int32_t{10000})}).AsLong(), 0);
  EXPECT_EQ(list.Size(), 2u);
  for (TVar* v : list) delete v;
  list.Flush();
}

// A list's face is made on demand while the program serves automation, and not without it.
TEST_F(VarListAutomationTest, AListHandsOutItsFaceOnlyWhileAutomationIsServed) {
  EXPECT_NE(label->Vars.GetAutomationObject(), nullptr);
  DestroyAutomationClasses();
  EXPECT_EQ(label->Vars.GetAutomationObject(), nullptr);
  MakeAutomationClasses();
}

TEST_F(VarListAutomationTest, AFunctionsListNumbersItsOwnAndTakesTheLabelsVariablesByReference) {
  TVar* labels = AddVar(1, "One");
  TVars outputs(label.get());
  auto* made = dynamic_cast<TVar*>(Answer(outputs, "Create", TAutoVal(u"Out")));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ID, 1);  // this list's numbering, whatever the label holds
  EXPECT_EQ(made->InputType, VarFunctionOutput);
  EXPECT_EQ(made->Length, 10);
  auto* twin = dynamic_cast<TVar*>(Answer(outputs, "Create", TAutoVal(u"Out")));
  EXPECT_EQ(twin->ID, 2);
  auto* prompted = dynamic_cast<TPromptVar*>(Answer(label->Vars, "CreatePrompted", TAutoVal(u"Ask")));
  ASSERT_NE(prompted, nullptr);
  EXPECT_EQ(label->Vars[label->Vars.Size() - 1], prompted);  // behind the label's own
  EXPECT_EQ(prompted->InputType, VarPrompted);
  EXPECT_EQ(prompted->DefaultType, 0);

  TVars inputs(label.get());
  EXPECT_EQ(Call(inputs, "Add", akMethod, {TAutoVal(int32_t{1})}).AsLong(), 1);
  EXPECT_EQ(inputs[0], labels);
  EXPECT_EQ(Call(inputs, "Add", akMethod, {TAutoVal(int32_t{1})}).AsLong(), 0);
  EXPECT_EQ(Call(label->Vars, "Add", akMethod, {TAutoVal(int32_t{1})}).AsLong(), 0);
  EXPECT_EQ(Call(inputs, "Add", akMethod, {TAutoVal(int32_t{77})}).AsLong(), 0);
  // The function's list only refers to what it made: the test owns and frees those here.
  inputs.Flush();
  for (TVar* v : outputs) delete v;
  outputs.Flush();
}

TEST_F(VarListAutomationTest, SetValuesParsesLinesQuotesAndStopsAtTheFirstRefusal) {
  struct Case {
    std::u16string text;
    int32_t answer;
    std::string first, second;
  } cases[] = {
      {u"", 0, "", ""},
      {u"First=1\r\nSecond=\"a=b\"", 0, "1", "a=b"},
      {u"\r\n\r\nfirst=x\r\n", 0, "x", ""},
      {u"Second=\"say \"\"hi\"\"\"", 0, "", "say \"hi\""},
      {u"First=1\r\nNobody=2\r\nSecond=3", 1140, "1", ""},
      {u"First", 0, "", ""},
  };
  for (const Case& c : cases) {
    label = std::make_unique<TLabel>(false);
    SilentError = TSilentError{};
    TVar* first = AddVar(1, "First");
    TVar* second = AddVar(2, "Second");
    EXPECT_EQ(Call(label->Vars, "SetValues", akMethod, {TAutoVal(c.text)}).AsLong(), c.answer)
        << kadro::platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(first->Value.Narrow(), c.first) << kadro::platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(second->Value.Narrow(), c.second) << kadro::platform::Utf16ToUtf8(c.text);
    if (c.answer == 1140) {
      EXPECT_EQ(SilentError.ErrorID, 1140);
    }
  }
}

TEST_F(VarListAutomationTest, RemoveAndFlushOnTheLabelsListKeepTheVariableAliveUntilTheLabelGoes) {
  TVar* a = AddVar(1, "Alpha");
  TVar* b = AddVar(2, "Beta");
  TVar* c = AddVar(3, "Gamma");
  // A function's list refers to one of them: taking it out of the label leaves that reference good.
  TVars inputs(label.get());
  inputs.Add(b);
  EXPECT_EQ(Call(label->Vars, "Remove", akMethod, {TAutoVal(int32_t{2})}).AsLong(), 1);
  EXPECT_EQ(Call(label->Vars, "Remove", akMethod, {TAutoVal(int32_t{2})}).AsLong(), 0);
  EXPECT_EQ(Call(label->Vars, "Remove", akMethod, {TAutoVal(int32_t{9})}).AsLong(), 0);
  EXPECT_EQ(FindVarByID(label->Vars, 2), nullptr);
  EXPECT_EQ(inputs[0], b);
  // The client's handle still reaches it.
  const TAutoDescriptor handle = TVarAutomation::Describe(b);
  TAutoVal name;
  std::string why;
  EXPECT_EQ(handle.Class->Call(handle.Object, handle.Class->FindName("Name"), akGet, {}, name, why), S_OK_);
  EXPECT_EQ(name, TAutoVal(u"Beta"));

  EXPECT_EQ(Call(label->Vars, "FlushList", akMethod, {}).AsLong(), 1);
  EXPECT_TRUE(label->Vars.Empty());
  EXPECT_EQ(label->Registry.Parked().Size(), 3u);
  EXPECT_NE(FindVarByID(label->Registry.Parked(), 1), nullptr);
  EXPECT_EQ(a->LongName, "Alpha");
  EXPECT_EQ(c->LongName, "Gamma");
  // A function's list lets go without touching the label's ownership.
  EXPECT_EQ(Call(inputs, "Remove", akMethod, {TAutoVal(int32_t{2})}).AsLong(), 1);
  EXPECT_TRUE(inputs.Empty());
  EXPECT_EQ(label->Registry.Parked().Size(), 3u);
  // Closing the label frees the parked variables (the leak checker watches this).
  label.reset();
}

TEST_F(VarListAutomationTest, DeleteThroughAFunctionsListUnlinksTheVariableEverywhere) {
  TVar* kept = AddVar(1, "Kept");
  TVar* doomed = AddVar(3, "Doomed");
  auto seek = std::make_unique<TSeekOperator>(label.get(), 1);
  TSeekOperator* f = seek.get();
  label->Functions.Add(std::move(seek));
  f->AddInput(kept);
  f->AddOutput(doomed);
  auto param = std::make_unique<TSeekParam>(label.get());
  param->Variable = doomed;
  TSeekParam* condition = param.get();
  f->Parameters.Add(std::move(param));
  TKadroField field;
  field.Variable = doomed;
  f->Fields.Add(field);
  auto* text = new TText(label.get(), label->NewObjectId());
  text->Variable = doomed;
  label->AddObject(std::unique_ptr<TObject>(text), false);
  const std::weak_ptr<TAutoServed*> handle = doomed->ServedLink();

  struct Case {
    int32_t id;
    int32_t answer;
  } refused[] = {{10000, 0}, {12345, 0}, {4, 0}};
  for (const Case& k : refused) EXPECT_EQ(Call(f->OutVars, "Delete", akMethod, {TAutoVal(k.id)}).AsLong(), k.answer) << k.id;
  EXPECT_EQ(f->OutVars.Size(), 1u);

  EXPECT_EQ(Call(f->OutVars, "Delete", akMethod, {TAutoVal(int32_t{3})}).AsLong(), 1);
  EXPECT_TRUE(handle.expired() || *handle.lock() == nullptr);
  EXPECT_EQ(FindVarByID(label->Vars, 3), nullptr);
  EXPECT_TRUE(f->OutVars.Empty());
  EXPECT_EQ(condition->Variable, nullptr);
  EXPECT_EQ(f->Fields[0].Variable, nullptr);
  EXPECT_EQ(text->Variable, nullptr);
  EXPECT_EQ(FindVarByID(label->Vars, 1), kept);
  EXPECT_EQ(f->InVars[0], kept);

  // A parked variable deleted later is freed once, by the delete and not again by the label.
  EXPECT_EQ(Call(label->Vars, "Remove", akMethod, {TAutoVal(int32_t{1})}).AsLong(), 1);
  EXPECT_EQ(Call(f->InVars, "Delete", akMethod, {TAutoVal(int32_t{1})}).AsLong(), 1);
  EXPECT_TRUE(label->Registry.Parked().Empty());
  EXPECT_TRUE(f->InVars.Empty());
  label.reset();
}

}  // namespace
