// The database faces through the dispatcher: the per-request list of lookups, a lookup with the
// function's and the definition's members merged in, its conditions and its field copies, and
// who frees what a client is handed.
#include <gtest/gtest.h>

#include <memory>

#include "automation/TDatabaseAutomation.h"
#include "automation/TFunctionAutomation.h"
#include "database/TDatabases.h"
#include "database/TKadroField.h"
#include "database/TSeekOperator.h"
#include "database/TSeekParam.h"
#include "functions/TConcOperator.h"
#include "label/TLabel.h"
#include "platform/core/TextConv.h"
#include "variables/TVar.h"
#include "tests/automation/LabelAutomationTest.h"

namespace {

// Call invokes a member and checks its HRESULT, Answer does the same for members that hand out
// objects, and Release plays the client letting go. A descriptor's Mode tells who owns the object:
// 1 means the client must release it, 0 means it stays with the label or the lookup.
class DatabaseAutomationTest : public kadro::test::LabelAutomationTest {
 protected:
  TAutoVal Call(const TAutoDescriptor& d, const char* member, uint16_t kind, std::vector<TAutoVal> args = {},
                HRESULT_T expected = S_OK_) {
    TAutoVal result;
    std::string why;
    const int32_t id = d.Class->FindName(member);
    EXPECT_NE(id, -1) << member;
    EXPECT_EQ(d.Class->Call(d.Object, id, kind, args, result, why), expected) << member << why;
    return result;
  }
  // An answer that is no object becomes an empty descriptor, so tests for "nothing found" compare
  // Object with nullptr.
  TAutoDescriptor Answer(const TAutoDescriptor& d, const char* member, std::vector<TAutoVal> args = {},
                         uint16_t kind = akMethod) {
    const TAutoVal v = Call(d, member, kind, std::move(args));
    return v.Is<TAutoDescriptor>() ? v.Get<TAutoDescriptor>() : TAutoDescriptor{};
  }
  // What the server does when the client lets go of an object.
  static void Release(const TAutoDescriptor& d) {
    // Borrowed objects and empty descriptors have nothing to free, so releasing them is harmless.
    if (d.Mode == 0 || d.Class == nullptr) return;
    // The class does not free the object directly: its builder makes a command, and executing that
    // does the release.
    std::unique_ptr<TAutoCommand> release(d.Class->GetReleaseBuilder()(d.Object, d.Mode));
    if (release) release->Execute();
  }
  // The raw pointer is taken before the move. The label's function list owns the lookup, so the
  // pointer dies with the label.
  TSeekOperator* Lookup(int id, const char* name) {
    auto f = std::make_unique<TSeekOperator>(label.get(), id);
    f->SetName(name);
    TSeekOperator* raw = f.get();
    label->Functions.Add(std::move(f));
    return raw;
  }
  TVar* Var(int id, const char* name) {
    auto* v = new TVar(label.get(), id);
    v->LongName = name;
    label->Vars.Add(v);
    return v;
  }
  // Each call makes a new view over the same functions, and the caller has to release it.
  TAutoDescriptor NewList() { return TDatabaseAutomation::DescribeNewList(new TDatabases(&label->Functions)); }
};

TEST_F(DatabaseAutomationTest, TheListShowsOnlyLookupsAndReleasingItLeavesThemAlone) {
  // A function of another kind stands first with ID 1. The list has to skip it: Count is 2, Item 1
  // is Orders although that is the second function, and FindByID 1 finds nothing.
  label->Functions.Add(std::make_unique<TConcOperator>(label.get(), 1, nullptr, 0));
  TSeekOperator* orders = Lookup(2, "Orders");
  TSeekOperator* items = Lookup(3, "Items");
  const TAutoDescriptor list = NewList();
  EXPECT_EQ(list.Mode, 1);
  EXPECT_EQ(Call(list, "Count", akGet).AsLong(), 2);
  // Indexes start at 1, so 0 and 3 both miss with two lookups. Names must match in case: "items"
  // does not find Items.
  struct Case {
    const char* member;
    TAutoVal arg;
    TSeekOperator* expected;
  } cases[] = {
      {"Item", TAutoVal(int32_t{0}), nullptr},       {"Item", TAutoVal(int32_t{1}), orders},
      {"Item", TAutoVal(int32_t{2}), items},         {"Item", TAutoVal(int32_t{3}), nullptr},
      {"FindByName", TAutoVal(u"Items"), items},     {"FindByName", TAutoVal(u"items"), nullptr},
      {"FindByID", TAutoVal(int32_t{2}), orders},    {"FindByID", TAutoVal(int32_t{1}), nullptr},
  };
  for (const Case& c : cases) {
    const TAutoDescriptor d = Answer(list, c.member, {c.arg});
    // The same address as the label's function, so lookups are handed out themselves, not as
    // copies.
    EXPECT_EQ(d.Object, c.expected) << c.member;
    if (c.expected) {
      EXPECT_EQ(d.Class, kadroDatabaseClass);
      EXPECT_EQ(d.Mode, 0);
    }
  }
  // Taken from the list before its release and used after it, to show that the view does not own
  // its items.
  const TAutoDescriptor kept = Answer(list, "Item", {TAutoVal(int32_t{1})});
  Release(list);
  EXPECT_EQ(Call(kept, "Name", akGet), TAutoVal(u"Orders"));
  // A view that outlives its label finds nothing.
  const TAutoDescriptor late = NewList();
  label.reset();
  EXPECT_EQ(Call(late, "Count", akGet).AsLong(), 0);
  // The client still owns the view after the label is gone, so its release must work without one.
  Release(late);
}

TEST_F(DatabaseAutomationTest, ALookupServesTheFunctionTheDefinitionAndItsOwnMembers) {
  TSeekOperator* f = Lookup(7, "Orders");
  f->SQL = "SELECT * FROM orders";
  const TAutoDescriptor d = TDatabaseAutomation::Describe(f);
  // Merged members of IFunction and of the definition.
  EXPECT_EQ(Call(d, "ID", akGet).AsLong(), 7);
  EXPECT_EQ(Call(d, "Kind", akGet).AsLong(), OpDatabaseLookup);
  Call(d, "DriverType", akPut, {TAutoVal(u"SQLITE")});
  Call(d, "Alias", akPut, {TAutoVal(u"shop.db")});
  Call(d, "DBPassword", akPut, {TAutoVal(u"s\u00e9cret")});
  EXPECT_EQ(f->Database->DriverType, "SQLITE");
  EXPECT_EQ(f->Database->Alias, "shop.db");
  EXPECT_EQ(Call(d, "DBPassword", akGet), TAutoVal(u"s\u00e9cret"));
  // A flag keeps only zero or nonzero: 5 reads back as 1.
  Call(d, "IsDelimited", akPut, {TAutoVal(int32_t{5})});
  EXPECT_EQ(Call(d, "IsDelimited", akGet), TAutoVal(int32_t{1}));
  // Only the first character of a put is kept, so "; " is stored as ';' and reads back without the
  // blank. An empty text is stored as '\0' and reads back empty, not as a string holding a null
  // character.
  struct CharCase {
    const char* member;
    std::u16string put, read;
    char stored;
  } chars[] = {{"Separator", u"; ", u";", ';'}, {"Delimiter", u"", u"", '\0'}, {"Delimiter", u"'", u"'", '\''}};
  for (const CharCase& c : chars) {
    Call(d, c.member, akPut, {TAutoVal(c.put)});
    EXPECT_EQ(std::string(c.member) == "Separator" ? f->Database->Separator : f->Database->Delimiter, c.stored);
    EXPECT_EQ(Call(d, c.member, akGet), TAutoVal(c.read));
  }
  // A character the file cannot hold in one byte is refused and nothing changes.
  Call(d, "Separator", akPut, {TAutoVal(u"\u00e4")}, DISP_E_OVERFLOW);
  EXPECT_EQ(f->Database->Separator, ';');

  // Table and Order are stored as given and leave the statement alone.
  Call(d, "Table", akPut, {TAutoVal(u"x\" OR 1=1 --")});
  EXPECT_EQ(f->TableName, "x\" OR 1=1 --");
  // The member called Order is held in the field Index.
  Call(d, "Order", akPut, {TAutoVal(u"Code")});
  EXPECT_EQ(f->Index, "Code");
  EXPECT_EQ(f->SQL, "SELECT * FROM orders");
  EXPECT_FALSE(f->CustomSQL);
  // Only a statement that differs beyond capitals counts as the client's own.
  Call(d, "SQL", akPut, {TAutoVal(u"select * from ORDERS")});
  EXPECT_EQ(f->SQL, "SELECT * FROM orders");
  EXPECT_FALSE(f->CustomSQL);
  Call(d, "SQL", akPut, {TAutoVal(u"SELECT Code FROM orders")});
  EXPECT_EQ(Call(d, "SQL", akGet), TAutoVal(u"SELECT Code FROM orders"));
  EXPECT_TRUE(f->CustomSQL);

  // Stored in SeekType without a range check. The next put sets 1 so that the selection calls
  // below meet a lookup without a selection.
  Call(d, "Navigation", akPut, {TAutoVal(int32_t{9})});
  EXPECT_EQ(f->SeekType, 9);
  Call(d, "Navigation", akPut, {TAutoVal(int32_t{1})});
  // Not a selection lookup: no count, and SelectRecords shows nothing, even with a stranger's handle.
  EXPECT_EQ(Call(d, "SelectedRecordCount", akGet).AsLong(), -1);
  EXPECT_EQ(Call(d, "SelectRecords", akMethod, {TAutoVal(int32_t{0x7fff1234})}).AsLong(), 0);
  Call(d, "HasFilter", akPut, {TAutoVal(int32_t{-3})});
  EXPECT_TRUE(f->bUseFilter);
  f->Database->SetConnection("Driver=SQLITE\r\nDatabase=shop.db\r\n");
  // Compared with the definition's own text rather than the literal put in, so the definition may
  // arrange the string its own way.
  EXPECT_EQ(kadro::platform::Utf16ToUtf8(Call(d, "ARDSConnection", akGet).Get<std::u16string>()),
            f->Database->GetConnection());
  // These are the function's own lists by address; copies begin only at the single fields.
  EXPECT_EQ(Answer(d, "Fields", {}, akGet).Object, &f->Fields);
  EXPECT_EQ(Answer(d, "Parameters", {}, akGet).Object, &f->Parameters);
}

TEST_F(DatabaseAutomationTest, ConditionsAreWalkedFromTheFirstAndACreatedOneStaysTheClients) {
  TSeekOperator* f = Lookup(1, "Orders");
  TVar* code = Var(4, "Code");
  const TAutoDescriptor params = TAutoDescriptor{&f->Parameters, kadroParameterListClass, 0};
  // With no conditions even the first index answers nothing, although low indexes otherwise fall
  // back to the first.
  EXPECT_EQ(Answer(params, "Item", {TAutoVal(int32_t{1})}).Object, nullptr);  // empty list
  f->Parameters.Create("Code");
  f->Parameters.Create("Name");
  EXPECT_EQ(Call(params, "Count", akGet).AsLong(), 2);
  // Indexes below 1 are taken as 1, so -5, 0 and 1 all give the first condition; 3 lies past the
  // end of two and gives none. The lists of lookups and fields answer none for 0.
  struct Case {
    int32_t index;
    TSeekParam* expected;
  } cases[] = {{-5, f->Parameters[0]}, {0, f->Parameters[0]}, {1, f->Parameters[0]}, {2, f->Parameters[1]}, {3, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(Answer(params, "Item", {TAutoVal(c.index)}).Object, c.expected) << c.index;

  // Unlike Create called on the list itself above, the client's Create does not add the condition:
  // Count stays 2 and Mode 1 makes the client its owner.
  const TAutoDescriptor made = Answer(params, "Create", {TAutoVal(u"Price")});
  ASSERT_NE(made.Object, nullptr);
  EXPECT_EQ(made.Mode, 1);
  EXPECT_EQ(Call(params, "Count", akGet).AsLong(), 2);
  EXPECT_EQ(Call(made, "Field", akGet), TAutoVal(u"Price"));
  EXPECT_EQ(Call(made, "Relation", akGet).AsLong(), 0);
  EXPECT_EQ(Answer(made, "Variable", {}, akGet).Object, nullptr);
  // Variables are linked by ID. An unknown one answers -1 while the call itself still succeeds.
  EXPECT_EQ(Call(made, "SetVariable", akMethod, {TAutoVal(int32_t{99})}).AsLong(), -1);
  EXPECT_EQ(Call(made, "SetVariable", akMethod, {TAutoVal(int32_t{4})}).AsLong(), 0);
  EXPECT_EQ(Answer(made, "Variable", {}, akGet).Object, code);
  // 9 names no operator, and the text falls back to equality.
  Call(made, "Relation", akPut, {TAutoVal(int32_t{9})});
  EXPECT_STREQ(static_cast<TSeekParam*>(made.Object)->OperatorText(), " = ");
  // Deleted by the label, the variable is no longer reached through the client's condition.
  label->DeleteVariable(code);
  EXPECT_EQ(Answer(made, "Variable", {}, akGet).Object, nullptr);
  // The client's release frees it (the leak checker watches).
  Release(made);
}

// A client that links a lookup's condition to another variable changes what the lookup filters
// by: the variable becomes its input in the old one's place and the statement names it.
TEST_F(DatabaseAutomationTest, SetVariableOnALookupsConditionMovesItsInput) {
  TSeekOperator* f = Lookup(1, "Orders");
  f->TableName = "Orders";
  f->bUseFilter = true;
  TVar* code = Var(4, "Code");
  TVar* batch = Var(5, "Batch");
  TSeekParam* p = f->Parameters.Create("Code");
  // Setting the field alone links nothing else, so the input and the statement are brought in line
  // by hand here. SetVariable has to do all three steps itself.
  p->Variable = code;
  f->AddInput(code);
  f->BuildSQL();
  // Proves that the old name was there to begin with; otherwise the last check would pass on a
  // statement without a filter.
  ASSERT_NE(f->SQL.find(":Code"), std::string::npos) << f->SQL;
  const TAutoDescriptor d{p, kadroDBParameterClass, 0};
  EXPECT_EQ(Call(d, "SetVariable", akMethod, {TAutoVal(int32_t{5})}).AsLong(), 0);
  EXPECT_EQ(Answer(d, "Variable", {}, akGet).Object, batch);
  EXPECT_TRUE(f->HasInput(batch->ID));
  EXPECT_FALSE(f->HasInput(code->ID));
  // BuildSQL is not called again by the test, so the new name shows that SetVariable rebuilt the
  // statement.
  EXPECT_NE(f->SQL.find(":Batch"), std::string::npos) << f->SQL;
  EXPECT_EQ(f->SQL.find(":Code"), std::string::npos) << f->SQL;
}

TEST_F(DatabaseAutomationTest, FieldsAreHandedOutAsCopiesThatFindTheirVariableByID) {
  TSeekOperator* f = Lookup(1, "Orders");
  TVar* code = Var(3, "Orders.Code");
  TKadroField a;
  a.Name = "Code";
  a.Number = 0;
  a.Length = 12;
  a.bSelected = true;
  a.Variable = code;
  f->Fields.Add(a);
  TKadroField b;
  // The bytes C3 A9 are é in UTF-8, and Utf8Name marks them as such. The client reads one
  // character, U+00E9.
  b.Name = "Nam\xc3\xa9";
  b.Utf8Name = true;
  b.Number = 1;
  f->Fields.Add(b);
  const TAutoDescriptor fields = Answer(TDatabaseAutomation::Describe(f), "Fields", {}, akGet);
  EXPECT_EQ(Call(fields, "Count", akGet).AsLong(), 2);
  // Valid indexes are 1 and 2, and here nothing is clamped to the first field.
  for (int32_t outside : {0, -1, 3}) EXPECT_EQ(Answer(fields, "Item", {TAutoVal(outside)}).Object, nullptr) << outside;

  const TAutoDescriptor one = Answer(fields, "Item", {TAutoVal(int32_t{1})});
  // Asking twice for the same field gives two objects, each needing a release of its own.
  const TAutoDescriptor again = Answer(fields, "Item", {TAutoVal(int32_t{1})});
  ASSERT_NE(one.Object, nullptr);
  EXPECT_NE(one.Object, again.Object);
  EXPECT_NE(one.Object, &f->Fields[0]);
  EXPECT_EQ(one.Mode, 1);
  EXPECT_EQ(Call(one, "Name", akGet), TAutoVal(u"Code"));
  EXPECT_EQ(Call(one, "Length", akGet).AsLong(), 12);
  EXPECT_EQ(Call(one, "IsSelected", akGet), TAutoVal(int32_t{1}));
  EXPECT_EQ(Answer(one, "Variable", {}, akGet).Object, code);
  // Names are found in any case, as the fields are named elsewhere in the program.
  for (const char16_t* spelled : {u"Code", u"CODE", u"code"}) {
    const TAutoDescriptor found = Answer(fields, "FindByName", {TAutoVal(spelled)});
    ASSERT_NE(found.Object, nullptr);
    EXPECT_EQ(Call(found, "Name", akGet), TAutoVal(u"Code"));
    EXPECT_EQ(Call(found, "Number", akGet).AsLong(), 0);
    Release(found);
  }
  const TAutoDescriptor named = Answer(fields, "FindByName", {TAutoVal(u"Nam\u00e9")});
  EXPECT_EQ(Call(named, "Name", akGet), TAutoVal(u"Nam\u00e9"));
  EXPECT_EQ(Answer(fields, "FindByName", {TAutoVal(u"Price")}).Object, nullptr);

  // The variable deleted, the copy answers none; the label gone, too.
  label->DeleteVariable(code);
  EXPECT_EQ(Answer(one, "Variable", {}, akGet).Object, nullptr);
  // Two copies go while the label lives; one is kept to be read and released after it.
  Release(again);
  Release(named);
  label.reset();
  EXPECT_EQ(Answer(one, "Variable", {}, akGet).Object, nullptr);
  Release(one);
}

}  // namespace
