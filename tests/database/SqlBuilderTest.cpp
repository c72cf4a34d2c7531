/*
 * Checks how a lookup's definition turns into the SQL sent to the engine. Names are first judged
 * plain or quoted in the driver's style, then a TSelectInput is built into a SELECT, which can be
 * cut down to a one-row sample. Separately, placeholders in a statement become ? markers with a
 * list of typed values in the same order. The first tests call free functions on plain data; those
 * on SubstituteTest need a label and a function, because values depend on its input variables,
 * conditions and driver. Expected texts are compared exactly, line breaks and double spaces
 * included.
 */
#include <gtest/gtest.h>

#include "database/SqlBuilder.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using dbtest::DatabaseTest;

TEST(SqlNames, PlainIdentifiers) {
  struct Case {
    const char* name;
    bool allow;
    bool plain;
  };
  // True means the name can stand unquoted. Reserved words fail in any letter case but only as
  // whole words: NAMES fails, Named passes. A digit may not come first, and the second argument
  // admits dots and dollar signs. An empty name and non-ASCII letters count as plain. The literal
  // with \x01 is split so that the b is not taken as another hex digit.
  const Case cases[] = {
      {"ORDER", false, false}, {"order", false, false}, {"Order", false, false}, {"Orders", false, true},
      {"2ndName", false, false}, {"Name2", false, true}, {"dbo.Customers", true, true}, {"dbo.Customers", false, false},
      {"Price$", true, true},  {"Price$", false, false}, {"First Name", false, false}, {"", false, true},
      {"a'b", false, false},   {"a\"b", false, false},  {"a]b", false, false},  {"a;b", false, false},
      {"a\x01" "b", false, false}, {"Grüße", false, true}, {"a:b", false, false}, {"Named", false, true}, {"NAMES", false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(IsPlainIdentifier(cases[i].name, cases[i].allow), cases[i].plain) << "case " << i << " " << cases[i].name;
}

TEST(SqlNames, EscapesAndDescendingItems) {
  // A single colon starts a placeholder, so colons belonging to a name are doubled.
  std::string name = "a:b:c";
  EscapeColons(name);
  EXPECT_EQ(name, "a::b::c");
  EXPECT_EQ(EscapeSingleQuotes("O'Neil's"), "O''Neil''s");
  bool descending = false;
  // Only an upper-case DESC after a space and a name is split off. In other cases the text stays
  // whole and the flag is set to false, even if it was true before the call.
  EXPECT_EQ(SplitDescending("Code DESC", descending), "Code");
  EXPECT_TRUE(descending);
  EXPECT_EQ(SplitDescending("Code desc", descending), "Code desc");
  EXPECT_FALSE(descending);
  EXPECT_EQ(SplitDescending(" DESC", descending), " DESC");
  EXPECT_FALSE(descending);
}

using Names = std::vector<std::string>;
TSelectInput In(const std::string& driver, const std::string& table, Names chosen, const std::string& index = "",
                const std::string& order = "", Names fields = {}, Names vars = {}, Names ops = {}, bool where = false) {
  TSelectInput in;
  in.DriverType = driver;
  in.Table = table;
  in.Chosen = std::move(chosen);
  in.Index = index;
  in.AdvancedOrder = order;
  in.ConditionFields = std::move(fields);
  in.ConditionVariables = std::move(vars);
  in.ConditionOperators = std::move(ops);
  in.Where = where;
  return in;
}

// The base for the cases below. City occurs only in the order and Code only in a condition, so
// both have to be added to the chosen columns.
TSelectInput Example() {
  TSelectInput in;
  in.DriverType = "MSACCESS";
  in.Table = "Customers";
  in.Chosen = {"Name", "First Name"};
  in.AdvancedOrder = "City DESC";
  in.ConditionFields = {"Code", "Name"};
  in.ConditionVariables = {"CustNo", "Pattern"};
  in.ConditionOperators = {" = ", " LIKE "};
  in.Where = true;
  return in;
}

TEST(SqlStatement, BuildsTheSelectOfADefinition) {
  // Each change gets a fresh Example() and either alters one member or replaces the whole input
  // through In().
  struct Case {
    void (*change)(TSelectInput&);
    const char* sql;
  };
  // Chosen plain names stay bare; the others, and columns added for the order or the conditions,
  // are quoted and prefixed with the table. A table that needs quotes gets the alias T, which then
  // serves as the prefix. The operators bring their own spaces, hence the double ones. A
  // lower-case desc is part of the column's name, and a comma inside quotes does not separate
  // order items.
  const Case cases[] = {
      {[](TSelectInput&) {},
       "SELECT Name, Customers.[First Name], Customers.[City], Customers.[Code]\r\nFROM Customers\r\n"
       "WHERE Code  =  :CustNo AND\r\n          Name  LIKE  :Pattern\r\nORDER BY City DESC"},
      {[](TSelectInput& in) { in.Table = "Order Lines"; },
       "SELECT Name, T.[First Name], T.[City], T.[Code]\r\nFROM [Order Lines] T\r\n"
       "WHERE Code  =  :CustNo AND\r\n          Name  LIKE  :Pattern\r\nORDER BY City DESC"},
      {[](TSelectInput& in) { in = In("EXCEL", "Sheet1", {"A"}); }, "SELECT A\r\nFROM `Sheet1` T"},
      {[](TSelectInput& in) { in = In("MySQL ODBC 8.0", "t", {"First Name"}); },
       "SELECT t.`First Name`\r\nFROM t"},
      {[](TSelectInput& in) { in = In("mysql", "t", {"First Name"}); }, "SELECT t.\"First Name\"\r\nFROM t"},
      {[](TSelectInput& in) { in = In("SQLITE", "dbo.Customers", {"Price$", "Code"}); },
       "SELECT dbo.Customers.\"Price$\", Code\r\nFROM dbo.Customers"},
      {[](TSelectInput& in) { in = In("", "t", {"Code"}, "", "Code desc"); },
       "SELECT Code, t.\"Code desc\"\r\nFROM t\r\nORDER BY t.\"Code desc\""},
      {[](TSelectInput& in) { in = In("", "t", {"Name"}, "", "\"Last, First\" DESC,Code"); },
       "SELECT Name, t.\"Last, First\", t.\"Code\"\r\nFROM t\r\nORDER BY t.\"Last, First\" DESC, Code"},
      {[](TSelectInput& in) { in = In("", "t", {"Name"}, "City", "", {"City"}, {"Town"}, {" = "}, true); },
       "SELECT Name, t.\"City\"\r\nFROM t\r\nWHERE City  =  :Town\r\nORDER BY City"},
      // Quotes inside names are doubled, so a name never ends its quotes early.
      {[](TSelectInput& in) { in = In("MSACCESS", "t", {"a]; DROP TABLE t; --"}); },
       "SELECT t.[a]]; DROP TABLE t; --]\r\nFROM t"},
      {[](TSelectInput& in) { in = In("", "x\" y", {"a\"b", "c:d"}); },
       "SELECT T.\"a\"\"b\", T.\"c::d\"\r\nFROM \"x\"\" y\" T"},
      {[](TSelectInput& in) { in = In("", "t", {std::string(120, 'n') + " x"}); },
       "SELECT nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\r\nFROM t"},
      {[](TSelectInput& in) { in = In("", "", {}, "", "", {}, {}, {}, true); }, "SELECT \r\nFROM \r\nWHERE "},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TSelectInput in = Example();
    cases[i].change(in);
    EXPECT_EQ(BuildSelectStatement(in), cases[i].sql) << "case " << i;
  }
}

// Everything from WHERE to the end goes, ORDER BY included, while the space before WHERE stays.
// Keywords are found in either case. Without a WHERE the statement comes back unchanged, with no
// TOP.
TEST(SqlStatement, TopOneCutsFromWhere) {
  EXPECT_EQ(MakeTopOneStatement(BuildSelectStatement(Example())),
            "SELECT TOP 1 Name, Customers.[First Name], Customers.[City], Customers.[Code]\r\nFROM Customers\r\n");
  EXPECT_EQ(MakeTopOneStatement("select a from t where b = 1"), "SELECT TOP 1 a from t ");
  EXPECT_EQ(MakeTopOneStatement("SELECT a FROM t"), "SELECT a FROM t");
  TBoundStatement bound{true, "SELECT a FROM t WHERE b = ? AND c = ?", {{TBoundValue::Text, "1"}, {TBoundValue::Text, "2"}}, ""};
  // The ? markers went with the WHERE part, so values left behind would have no marker to bind to.
  EXPECT_TRUE(MakeTopOneStatement(bound).Values.empty());
}

// Engines other than SQL Server refuse TOP: they get the first row through LIMIT.
TEST(SqlStatement, TopOneSpeaksEachEnginesDialect) {
  // The LIMIT forms drop the white space before WHERE, line break included, and put a single space
  // there; the TOP form keeps it.
  struct Case {
    const char* driver;
    const char* statement;
    const char* sample;
  } const cases[] = {
      {"SQL Server", "SELECT a, b FROM t WHERE c = 1 ORDER BY a", "SELECT TOP 1 a, b FROM t "},
      {"SQLITE", "SELECT a, b FROM t WHERE c = 1 ORDER BY a", "SELECT a, b FROM t LIMIT 1"},
      {"PostgreSQL", "select a from t\r\nwhere b = 2", "SELECT a from t LIMIT 1"},
      {"SQLITE", "SELECT a FROM t", "SELECT a FROM t"},  // nothing to cut: the statement stays
  };
  for (const Case& c : cases) EXPECT_EQ(MakeTopOneStatement(c.statement, c.driver), c.sample) << c.driver;
  TBoundStatement bound{true, "SELECT a FROM t WHERE b = ?", {{TBoundValue::Text, "1"}}, ""};
  const TBoundStatement sample = MakeTopOneStatement(bound, "SQLITE");
  EXPECT_EQ(sample.Text, "SELECT a FROM t LIMIT 1");
  EXPECT_TRUE(sample.Values.empty());
}

// Gives each test a function with four fields of different type numbers. Tests add input variables
// and conditions to it and set the driver on its Database.
class SubstituteTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    f_ = std::make_unique<TSeekOperator>(label_.get());
    for (auto [name, type] : {std::pair{"Name", 23}, {"Code", 3}, {"Born", 9}, {"Sku", 1}}) {
      TKadroField field;
      field.Name = name;
      field.Type = static_cast<uint16_t>(type);
      f_->Fields.Add(field);
    }
  }
  void TearDown() override {
    // The function was built on the label, so it goes before the base class tears down.
    f_.reset();
    DatabaseTest::TearDown();
  }
  // Ties a field to a variable. Relation 6 is the one used here for LIKE, and a variable in such a
  // condition gets wildcards added to its value.
  void Condition(const char* field, int relation, TVar* v) {
    TSeekParam* p = f_->Parameters.Create(field);
    p->Relation = relation;
    p->Variable = v;
  }
  std::unique_ptr<TSeekOperator> f_;
};

TEST_F(SubstituteTest, PlaceholdersBecomeMarkersWithTypedValues) {
  TVar* name = AddInput(*f_, "Name", "O'Neil");
  // Name2 begins with the name of another variable: :Name2 must not be read as :Name followed by a
  // 2.
  TVar* name2 = AddInput(*f_, "Name2", "Smith");
  TVar* pattern = AddInput(*f_, "Pattern", "Sm");
  TVar* born = AddInput(*f_, "Born", "2020-01-02");
  // A numeric variable with text that is no number: it is expected in the value list as it stands,
  // never inside the statement.
  TVar* number = AddInput(*f_, "Num", "0 OR 1=1", 1);
  TVar* mixed = AddInput(*f_, "Mixed", "7");
  TVar* zip = AddInput(*f_, "Zip", "08123", 1);
  TVar* zero = AddInput(*f_, "Zero", "0", 1);
  Condition("Name", 0, name);
  Condition("Name", 6, pattern);
  Condition("Born", 0, born);
  // Mixed serves two conditions on fields of different types, and its 7 is expected as text.
  Condition("Code", 0, mixed);
  Condition("Born", 0, mixed);
  (void)name2;
  (void)number;
  (void)zip;
  (void)zero;
  using V = TBoundValue;
  struct Case {
    const char* driver;
    const char* sql;
    const char* marked;
    std::vector<TBoundValue> values;
  };
  // Values come in the order of the placeholders, not of the variables. Inside single quotes
  // nothing is replaced, so ':Name' and '12:30' stay, and a doubled quote does not end the quoted
  // part. Outside them, and inside quoted names, :: shrinks to one colon: c::d becomes c:d.
  const Case cases[] = {
      {"", "WHERE a = :Name2 AND b = :Name", "WHERE a = ? AND b = ?", {{V::Text, "Smith"}, {V::Text, "O'Neil"}}},
      {"", "WHERE Name LIKE :Pattern", "WHERE Name LIKE ?", {{V::Text, "Sm%"}}},
      {"MSACCESS", "WHERE Name LIKE :Pattern", "WHERE Name LIKE ?", {{V::Text, "%Sm%"}}},
      {"MSACCESS", "WHERE Born = :Born", "WHERE Born = ?", {{V::Text, "2020-01-02"}}},
      {"", "WHERE x = :Num", "WHERE x = ?", {{V::Number, "0 OR 1=1"}}},
      {"", "WHERE x = :Mixed", "WHERE x = ?", {{V::Text, "7"}}},
      // A numeric value with a leading zero is a text key: as the number 8123 it matches no "08123".
      {"", "WHERE zip = :Zip", "WHERE zip = ?", {{V::Text, "08123"}}},
      {"", "WHERE x = :Zero", "WHERE x = ?", {{V::Number, "0"}}},
      {"", "WHERE a = ':Name' AND [x::y] = :Name", "WHERE a = ':Name' AND [x:y] = ?", {{V::Text, "O'Neil"}}},
      {"", "WHERE \"a\"\"::b\" = 1 AND c::d = 'it''s :Name'", "WHERE \"a\"\":b\" = 1 AND c:d = 'it''s :Name'", {}},
      {"", "WHERE t = '12:30' AND u = :Name", "WHERE t = '12:30' AND u = ?", {{V::Text, "O'Neil"}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The driver decides the wildcards: Sm becomes Sm% by default but %Sm% for MSACCESS.
    f_->Database->DriverType = cases[i].driver;
    const TBoundStatement s = SubstituteVariables(cases[i].sql, *f_);
    EXPECT_TRUE(s.Ok) << "case " << i << ": " << s.Error;
    EXPECT_EQ(s.Text, cases[i].marked) << "case " << i;
    EXPECT_EQ(s.Values, cases[i].values) << "case " << i;
  }
}

TEST_F(SubstituteTest, LikeValuesGetTheDriversWildcard) {
  TVar* pattern = AddInput(*f_, "P", "");
  Condition("Name", 6, pattern);
  struct Case {
    const char* driver;
    const char* value;
    const char* bound;
  };
  // A value that already holds a % is left alone. An empty one becomes a bare wildcard, % by
  // default and * for MSACCESS.
  const Case cases[] = {{"", "Sm", "Sm%"},       {"MSACCESS", "Sm", "%Sm%"}, {"", "Sm%", "Sm%"},
                        {"MSACCESS", "Sm%", "Sm%"}, {"", "", "%"},          {"MSACCESS", "", "*"}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    f_->Database->DriverType = cases[i].driver;
    // The same variable is reused, so each run has to read its current value afresh.
    SetValue(pattern, cases[i].value);
    const TBoundStatement s = SubstituteVariables("WHERE Name LIKE :P", *f_);
    ASSERT_EQ(s.Values.size(), 1u) << "case " << i;
    EXPECT_EQ(s.Values[0].text, cases[i].bound) << "case " << i;
  }
}

TEST_F(SubstituteTest, PlaceholdersOfNoInputVariableStopTheQuery) {
  AddInput(*f_, "Name", "x");
  TBoundStatement s = SubstituteVariables("WHERE a = :Name AND b = :Missing", *f_);
  EXPECT_FALSE(s.Ok);
  EXPECT_NE(s.Error.find(":Missing"), std::string::npos) << s.Error;
  s = SubstituteVariables("WHERE a = :Names", *f_);
  EXPECT_FALSE(s.Ok) << "a longer name is not the variable Name followed by text";

  // A condition whose variable went away keeps the placeholder of the name it had.
  TSeekParam* p = f_->Parameters.Create("Code");
  // The condition has no variable, only the saved name, from which BuildSQL writes :Gone. No input
  // of that name exists, so RunQuery returns -1 and reports the placeholder through
  // ExtKadroError().
  p->SavedVariableName = "Gone";
  f_->TableName = "t";
  f_->bUseFilter = true;
  f_->BuildSQL();
  EXPECT_EQ(f_->SQL, "SELECT , t.\"Code\"\r\nFROM t\r\nWHERE Code  =  :Gone");
  EXPECT_EQ(f_->RunQuery(0), -1);
  // The first text pair is read below, so the test stops here if nothing was reported.
  ASSERT_GE(ExtKadroError().GetTextPairCount(), 1);
  TKadroContents text, source;
  ExtKadroError().GetTextPair(0, text, source);
  EXPECT_NE(text.Narrow().find(":Gone"), std::string::npos);
  EXPECT_EQ(source.Narrow(), "Database Module");
}

}  // namespace
