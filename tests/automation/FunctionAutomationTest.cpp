// The function faces through the dispatcher: the label's list leaves database lookups out of its
// numbering, hands external functions out with their own face, makes external functions under
// the first free ID, and a function's members read and write the function itself.
#include <gtest/gtest.h>

#include <cstring>

#include "automation/TFunctionAutomation.h"
#include "automation/TVarListAutomation.h"
#include "database/TSeekOperator.h"
#include "functions/TConcOperator.h"
#include "functions/TExternalOperator.h"
#include "label/TLabel.h"
#include "platform/core/TextConv.h"
#include "variables/TVar.h"
#include "tests/automation/LabelAutomationTest.h"

namespace {

// Fixture whose helpers reach members as an automation client does, by looking up a name and then
// calling by its number, while the tests compare the answers with the C++ objects behind them.
class FunctionAutomationTest : public kadro::test::LabelAutomationTest {
 protected:
  // Resolves the name through the face in the descriptor, so the same object can offer different
  // members under different faces. Both expectations are non-fatal: after a failure the test goes
  // on with whatever result holds.
  TAutoVal Call(const TAutoDescriptor& d, const char* member, uint16_t kind, std::vector<TAutoVal> args = {}) {
    TAutoVal result;
    std::string why;
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    EXPECT_EQ(d.Class->Call(d.Object, id, kind, args, result, why), S_OK_) << member << why;
    return result;
  }
  // Turns any answer that is not an object into an empty descriptor, so the tests can check a miss
  // by comparing Object with nullptr.
  TAutoDescriptor Answer(const TAutoDescriptor& d, const char* member, TAutoVal arg) {
    const TAutoVal v = Call(d, member, akMethod, {arg});
    return v.Is<TAutoDescriptor>() ? v.Get<TAutoDescriptor>() : TAutoDescriptor{};
  }
  // Describes the label's own list by address, so functions added between two calls show up in the
  // next one.
  TAutoDescriptor List() { return TFunctionAutomation::DescribeList(&label->Functions); }
  template <class T>
  T* Add(std::unique_ptr<T> f, const char* name) {
    // The pointer has to be taken before the move, since f gives up the function when the list
    // takes it.
    T* raw = f.get();
    raw->SetName(name);
    label->Functions.Add(std::move(f));
    return raw;
  }
  TConcOperator* Conc(int id, const char* name) {
    return Add(std::make_unique<TConcOperator>(label.get(), id, nullptr, 0), name);
  }
};

TEST_F(FunctionAutomationTest, TheListNumbersAllButLookupsAndAnswersEachKindWithItsFace) {
  TConcOperator* first = Conc(1, "Concatenate");
  // The lookup stands second, so positions after it shift, and ID 3 is left unused so that
  // positions and IDs can't be confused.
  auto* lookup = Add(std::make_unique<TSeekOperator>(label.get(), 2), "Orders");
  auto* ext = Add(std::make_unique<TExternalOperator>(label.get(), 4), "Script");
  TConcOperator* second = Conc(5, "Second");

  // Four functions less the one lookup gives 3.
  EXPECT_EQ(Call(List(), "Count", akGet).AsLong(), 3);
  struct Case {
    int32_t index;
    TOperator* expected;
    TAutoClass* face;
  } cases[] = {{-1, nullptr, nullptr}, {0, nullptr, nullptr},          {1, first, kadroFunctionClass},
               {2, ext, kadroExtFunctionClass}, {3, second, kadroFunctionClass}, {4, nullptr, nullptr}};
  // Positions start at 1 and pass over the lookup: 2 gives Script, whose ID is 4, and 3 gives
  // Second, whose ID is 5. Positions -1, 0 and 4 fall outside and answer no object.
  for (const Case& c : cases) {
    const TAutoDescriptor d = Answer(List(), "Item", TAutoVal(c.index));
    EXPECT_EQ(d.Object, c.expected) << c.index;
    if (c.expected != nullptr) {
      EXPECT_EQ(d.Class, c.face) << c.index;
      EXPECT_EQ(d.Mode, 0) << c.index;
    }
  }
  // The finders walk every function, lookups too, and hand each out with the plain face.
  EXPECT_EQ(Answer(List(), "FindByName", TAutoVal(u"Orders")).Object, lookup);
  EXPECT_EQ(Answer(List(), "FindByName", TAutoVal(u"Orders")).Class, kadroFunctionClass);
  EXPECT_EQ(Answer(List(), "FindByName", TAutoVal(u"Script")).Object, ext);
  EXPECT_EQ(Answer(List(), "FindByName", TAutoVal(u"Script")).Class, kadroFunctionClass);
  // Names match by case: "Concatenate" is in the list, but its lower-case form finds nothing.
  EXPECT_EQ(Answer(List(), "FindByName", TAutoVal(u"concatenate")).Object, nullptr);
  EXPECT_EQ(Answer(List(), "FindByID", TAutoVal(int32_t{4})).Object, ext);
  EXPECT_EQ(Answer(List(), "FindByID", TAutoVal(int32_t{4})).Class, kadroFunctionClass);
  // FindByID goes by ID and not by position: Item answers Second for 3, yet no function has that
  // ID.
  EXPECT_EQ(Answer(List(), "FindByID", TAutoVal(int32_t{3})).Object, nullptr);
  // The plain face has no external members.
  EXPECT_EQ(kadroFunctionClass->FindName("Definition"), -1);
  EXPECT_NE(kadroExtFunctionClass->FindName("Kind"), -1);
}

TEST_F(FunctionAutomationTest, CreateExternalFunctionTakesTheFirstFreeIdAndKeepsItsDefinitionAsWritten) {
  // IDs 1, 2 and 4 leave a gap at 3, which tells the first free ID apart from the highest plus
  // one, 5, and from the count plus one, 4.
  Conc(1, "A");
  Conc(2, "B");
  Conc(4, "D");
  const TAutoVal made = Call(List(), "CreateExternalFunction", akMethod);
  ASSERT_TRUE(made.Is<TAutoDescriptor>());
  const TAutoDescriptor ext = made.Get<TAutoDescriptor>();
  EXPECT_EQ(ext.Class, kadroExtFunctionClass);
  auto* f = dynamic_cast<TExternalOperator*>(ext.Object);
  // Fatal, because the lines below dereference f.
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ID, 3);
  // The new function goes to the end of the list even though its ID lies below that of "D", so
  // list order does not follow the IDs.
  EXPECT_EQ(label->Functions[label->Functions.Size() - 1], f);
  EXPECT_EQ(Call(ext, "Name", akGet), TAutoVal(u"ContentsProvider 3"));
  EXPECT_EQ(Call(ext, "Kind", akGet).AsLong(), OpExternal);
  EXPECT_EQ(Call(ext, "ProviderName", akGet), TAutoVal(u""));
  EXPECT_EQ(Call(ext, "IsContentsProvider", akGet), TAutoVal(int32_t{0}));
  EXPECT_EQ(Call(List(), "Count", akGet).AsLong(), 4);

  // Wide text in, UTF-8 kept, the same text out, for any provider.
  const std::u16string text = u"x = \u00e4\u20ac \U0001F600\r\n'ok";
  // The text mixes characters of two, three and four UTF-8 bytes, the last a surrogate pair in
  // UTF-16, with a line break and a quote, so any loss or escaping on the way would show.
  for (const char* provider : {"", "KADROScript", "KADROExpression"}) {
    f->ProviderName = provider;
    Call(ext, "Definition", akPut, {TAutoVal(text)});
    EXPECT_EQ(f->Definition, kadro::platform::Utf16ToUtf8(text)) << provider;
    EXPECT_EQ(Call(ext, "Definition", akGet), TAutoVal(text)) << provider;
  }
}

TEST_F(FunctionAutomationTest, NameIsCutWholeCharactersAtItsCapacity) {
  TConcOperator* f = Conc(1, "F");
  const TAutoDescriptor d = TFunctionAutomation::Describe(f);
  struct Case {
    std::string name;
    // Counted in UTF-8 bytes, as strlen sees them, not in characters. In the third case 1022
    // letters and a two-byte character fill exactly 1024, and only the "b" is dropped.
    size_t kept;
  } cases[] = {
      {std::string(1500, 'a'), 1024},
      // A two-byte character across byte 1024 does not fit whole and goes.
      {std::string(1023, 'a') + "\xc3\xa4" + std::string(475, 'b'), 1023},
      {std::string(1022, 'a') + "\xc3\xa4" + "b", 1024},
      {"", 0},
  };
  for (const Case& c : cases) {
    Call(d, "Name", akPut, {TAutoVal(kadro::platform::Utf8ToUtf16(c.name))});
    EXPECT_EQ(std::strlen(f->Name), c.kept);
    // What remains must be an unchanged prefix of the name. The last case also shows that an empty
    // name replaces the earlier one.
    EXPECT_EQ(std::string(f->Name), c.name.substr(0, c.kept));
  }
  Call(d, "Description", akPut, {TAutoVal(u"free text")});
  EXPECT_EQ(f->Description, "free text");
}

TEST_F(FunctionAutomationTest, CheckEvaluatesOncePerPassUntilTheClientClearsIsChecked) {
  auto* in = new TVar(label.get(), 1);
  in->LongName = "In";
  in->Length = 20;
  in->Value = TKadroContents("first");
  label->Vars.Add(in);
  auto* out = new TVar(label.get(), 2);
  out->LongName = "Out";
  out->InputType = VarFunctionOutput;
  out->Length = 20;
  label->Vars.Add(out);
  TConcOperator* f = Conc(1, "Join");
  // Join has a single input, so its output should simply repeat the value of In.
  f->AppendEntry(in);
  f->AddOutput(out);
  const TAutoDescriptor d = TFunctionAutomation::Describe(f);

  EXPECT_EQ(Call(d, "IsChecked", akGet), TAutoVal(int32_t{0}));
  EXPECT_EQ(Call(d, "Check", akMethod).AsLong(), 0);
  EXPECT_EQ(out->Value.Narrow(), "first");
  EXPECT_EQ(Call(d, "IsChecked", akGet), TAutoVal(int32_t{1}));
  // Changing an input does not reset the checked state, so the next Check still answers 0 but
  // leaves the old output in place.
  in->Value = TKadroContents("second");
  EXPECT_EQ(Call(d, "Check", akMethod).AsLong(), 0);
  EXPECT_EQ(out->Value.Narrow(), "first");  // not evaluated again
  // Clearing the flag is what lets the next Check evaluate again and pick up "second".
  Call(d, "IsChecked", akPut, {TAutoVal(int32_t{0})});
  EXPECT_EQ(Call(d, "Check", akMethod).AsLong(), 0);
  EXPECT_EQ(out->Value.Narrow(), "second");

  // Bool members answer longs; any non-zero number writes true.
  Call(d, "ReviewBeforePrint", akPut, {TAutoVal(int32_t{7})});
  EXPECT_TRUE(f->Review);
  // The 7 written above reads back as 1, since only true or false is kept.
  EXPECT_EQ(Call(d, "ReviewBeforePrint", akGet), TAutoVal(int32_t{1}));
  EXPECT_EQ(Call(d, "IsUsed", akGet), TAutoVal(int32_t{0}));
  // The function's own lists, kept by the function.
  const TAutoVal inputs = Call(d, "InputVars", akGet);
  ASSERT_TRUE(inputs.Is<TAutoDescriptor>());
  // The same address shows that the client gets the function's own list and not a copy.
  EXPECT_EQ(inputs.Get<TAutoDescriptor>().Object, &f->InVars);
  EXPECT_EQ(inputs.Get<TAutoDescriptor>().Mode, 0);
  EXPECT_EQ(Call(d, "OutputVars", akGet).Get<TAutoDescriptor>().Object, &f->OutVars);
}

}  // namespace
