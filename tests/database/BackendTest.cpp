// Every backend of the engine answers the same lookups: tables, fields, an ordered query with
// two conditions, moves and bookmarks, and values that try to widen the query find nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "database/SqlBuilder.h"
#include "platform/core/TextConv.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using dbtest::Customers;
using dbtest::DatabaseTest;

// Puts one small customer table behind several database backends and expects the same answers from
// each. A factory per backend writes or finds the data and returns connection text; the fixture
// hands that to a lookup, or ends the test early when the backend is absent. Each test then
// connects, loads the fields, and, where it queries, adds conditions, builds the SQL, runs it and
// reads the cursor. The fields must be loaded before conditions are added, because column names
// are resolved against them.
bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty variables both come back as "", so callers need a single emptiness test.
  return value ? value : "";
}

// The connection of one backend, made in the test's home; empty with a reason when the backend
// is not on this machine.
struct Backend {
  const char* name;
  // The last two parameters are outputs. A non-empty skip ends the test in SetUp, and the returned
  // connection text then goes unused.
  std::string (*make)(const std::string& home, std::string& password, std::string& skip);
  const char* table;
};

std::string MakeSqlite(const std::string& home, std::string&, std::string&) {
  const std::string path = home + "/customers.db";
  dbtest::RunSqlite(path, dbtest::CustomerTableSql("VARCHAR"));
  return "Driver=SQLITE\r\nDatabase=" + path + "\r\nUtf8FieldNames=TRUE";
}

std::string MakeOdbcSqlite(const std::string& home, std::string&, std::string& skip) {
  const std::string path = home + "/customers-odbc.db";
  dbtest::RunSqlite(path, dbtest::CustomerTableSql("VARCHAR"));
  std::ifstream drivers("/etc/odbcinst.ini");
  // The extra parentheses around the first iterator keep this from parsing as a function
  // declaration. A missing file reads as empty text, so the search below fails and the backend is
  // skipped.
  std::string all((std::istreambuf_iterator<char>(drivers)), std::istreambuf_iterator<char>());
  if (all.find("[SQLite3]") == std::string::npos) skip = "the SQLite3 ODBC driver is not installed";
  return "Driver=ODBC\r\nODBCDriver=SQLite3\r\nDatabase=" + path + "\r\nUtf8FieldNames=TRUE";
}

std::string MakeCsv(const std::string& home, std::string&, std::string&) {
  std::string data;
  for (const auto& c : Customers())
    data += std::to_string(c.code) + ",\"" + c.name + "\",\"" + c.first + "\"," + c.city + "\r\n";
  dbtest::WriteText(home + "/Text Tables/customers.csv", data);
  // Each offset leaves one position after the previous field: 0+4+1=5, 5+30+1=36, 36+30+1=67.
  // ListsTablesAndFields nevertheless expects the engine to report City at 64, the plain sum of
  // the widths 4+30+30.
  dbtest::WriteText(home + "/Text Tables/CUSTOMERS.SCH",
                                    "[CUSTOMERS]\r\nField1=Code,CHAR,4,0,0\r\nField2=Name,CHAR,30,0,5\r\n"
                                    "Field3=First Name,CHAR,30,0,36\r\nField4=City,CHAR,20,0,67\r\n"
                                    "FileType=VARYING\r\nDelimiter=\"\r\nSeparator=,\r\nCharSet=DBWINUS0\r\n");
  return "Driver=TEXT\r\nDatabase=" + home + "/Text Tables\r\nFileMask=*.csv\r\nUtf8FieldNames=TRUE";
}

// Appends a full width of blanks, then cuts: "Oslo" at width 10 grows to 14 characters and is cut
// to "Oslo" plus six blanks. Longer text is truncated, and widths count bytes, so a two-byte UTF-8
// letter uses two.
std::string Pad(const std::string& text, size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

std::string MakeFixed(const std::string& home, std::string&, std::string&) {
  std::string data;
  for (const auto& c : Customers())
    data += Pad(std::to_string(c.code), 4) + Pad(c.name, 10) + Pad(c.first, 10) + Pad(c.city, 10) + "\n";
  dbtest::WriteText(home + "/fixed/customers.txt", data);
  // The offsets must match the widths given to Pad above: 4, 4+10=14 and 14+10=24, with no gap
  // between fields.
  dbtest::WriteText(home + "/fixed/CUSTOMERS.SCH",
                                    "[CUSTOMERS]\r\nField1=Code,CHAR,4,0,0\r\nField2=Name,CHAR,10,0,4\r\n"
                                    "Field3=First Name,CHAR,10,0,14\r\nField4=City,CHAR,10,0,24\r\n"
                                    "FileType=FIXED\r\n");
  return "Driver=TEXT\r\nDatabase=" + home + "/fixed\r\nUtf8FieldNames=TRUE";
}

std::string MakePostgres(const std::string&, std::string& password, std::string& skip) {
  const std::string socket = Env("KADRO_TEST_PG_SOCKET");
  if (socket.empty()) {
    skip = "no PostgreSQL server was started for the tests (scripts/with-postgres)";
    return {};
  }
  // The password travels apart from the connection text; SetUp stores it in DBPassword. The other
  // factories leave it empty.
  password = Env("KADRO_TEST_PG_PASSWORD");
  return "Driver=ODBC\r\nODBCDriver=PostgreSQL Unicode\r\nServer=" + socket + "\r\nPort=" +
         Env("KADRO_TEST_PG_PORT") + "\r\nDatabase=" + Env("KADRO_TEST_PG_DATABASE") + "\r\nUser=" +
         Env("KADRO_TEST_PG_USER") + "\r\nUtf8FieldNames=TRUE";
}

// Tests receive an index into this array, and the first column becomes part of the test name, so
// it must be unique and hold only letters, digits and underscores.
const Backend kBackends[] = {
    {"sqlite", MakeSqlite, "Customers"},      {"odbc_sqlite", MakeOdbcSqlite, "Customers"},
    {"csv", MakeCsv, "customers"},            {"fixed_width", MakeFixed, "customers"},
    {"postgresql", MakePostgres, "customers"},
};

class BackendTest : public DatabaseTest, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    const Backend& b = kBackends[GetParam()];
    std::string password, skip;
    connection_ = b.make(Home(), password, skip);
    if (!skip.empty()) {
      // On CI an absent backend is a failure, so its tests cannot quietly drop out. Both this and
      // the skip return with f_ still null; GoogleTest then does not run the test body.
      if (InCi()) FAIL() << b.name << ": " << skip;
      GTEST_SKIP() << skip;
    }
    f_ = std::make_unique<TSeekOperator>(label_.get());
    f_->Database->DBPassword = password;
    f_->Database->SetConnection(connection_);
    table_ = b.table;
  }
  void TearDown() override {
    // The lookup was built on label_, so it goes before the base class tears down.
    f_.reset();
    DatabaseTest::TearDown();
  }

  // Fills the function's fields from the engine and returns the engine's name of a column.
  std::string Column(const std::string& name) {
    // Engines differ in the case they give column names.
    int at = -1;
    // Needs LoadFields to have run: with an empty list nothing matches, a failure is recorded and
    // the requested name is returned unchanged.
    for (int i = 0; i < f_->Fields.GetItemsInContainer() && at < 0; ++i)
      if (kadro::platform::EqualsNoCase(f_->Fields[i].Name, name)) at = i;
    EXPECT_GE(at, 0) << name;
    return at < 0 ? name : f_->Fields[at].Name;
  }
  void LoadFields() {
    f_->TableName = table_;
    f_->Fields.Flush();
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_FALSE(f_->Database->GetFields(table_, &f_->Fields, nullptr, nullptr).empty()) << Details();
  }
  void AddCondition(const std::string& field, int relation, TVar* v) {
    TSeekParam* p = f_->Parameters.Create(Column(field));
    p->Relation = relation;
    p->Variable = v;
  }
  std::vector<std::string> ReadAll(const std::string& column) {
    std::vector<std::string> values;
    // Runs until Next fails, which leaves the cursor past the last row; the moves tested later
    // start from there.
    while (f_->Cursor->Next()) {
      TKadroContents value;
      EXPECT_TRUE(f_->Cursor->ReadField(column, value));
      values.push_back(value.Narrow());
    }
    return values;
  }

  std::string connection_;
  std::string table_;
  std::unique_ptr<TSeekOperator> f_;
};

TEST_P(BackendTest, ListsTablesAndFields) {
  ASSERT_TRUE(f_->Database->Connect(0, &table_)) << Details();
  EXPECT_NE(f_->Database->GetTableList().find(table_), std::string::npos);
  LoadFields();
  ASSERT_EQ(f_->Fields.GetItemsInContainer(), 4);
  const uint16_t nameType = f_->Fields[f_->Fields.FindByName(Column("Name"))].Type;
  EXPECT_TRUE(nameType == 1 || nameType == 23 || nameType == 24) << nameType;
  // Number counts from 1, so the third column gives 3.
  EXPECT_EQ(f_->Fields[f_->Fields.FindByName(Column("First Name"))].Number, 3);
  if (connection_.find("Driver=TEXT") != std::string::npos) {
    const bool fixed = connection_.find("/fixed") != std::string::npos;
    EXPECT_EQ(f_->Database->bDelimited, !fixed) << "the table's schema tells";
    EXPECT_EQ(f_->Fields[f_->Fields.FindByName("City")].Offset, fixed ? 24 : 64) << "delimited fields follow one another";
  }
}

TEST_P(BackendTest, RunsAnOrderedQueryWithTwoConditionsAndMoves) {
  ASSERT_TRUE(f_->Database->Connect(0, &table_)) << Details();
  LoadFields();
  // City is filtered on below without being selected. "First Name" is compared as written because
  // a name with a space must be quoted in SQL, which keeps its case.
  for (TKadroField& field : f_->Fields) field.bSelected = field.Name == Column("Name") || field.Name == "First Name";
  // Relation 6 matches the beginning of a value and 0 the whole value. The order of the AddInput
  // calls fixes InVars: 0 is the pattern, 1 the town.
  AddCondition("Name", 6, AddInput(*f_, "Pattern", "Sm"));
  AddCondition("City", 0, AddInput(*f_, "Town", "Oslo"));
  f_->AdvancedOrder = "\"First Name\" DESC";
  f_->bUseFilter = true;
  f_->BuildSQL();
  ASSERT_EQ(f_->RunQuery(0), 0) << f_->SQL << "\n" << Details();
  TKadroCursor& c = *f_->Cursor;
  EXPECT_EQ(ReadAll("First Name"), (std::vector<std::string>{"Fay", "Ann"}));
  TKadroContents value;
  // From past the end, Prior lands on the last row, Ann; the next one reaches Fay, the first row,
  // where the bookmark is set.
  ASSERT_TRUE(c.Prior());
  c.ReadField("First Name", value);
  EXPECT_EQ(value.Narrow(), "Ann");
  ASSERT_TRUE(c.Prior());
  c.SaveBookmark();
  EXPECT_FALSE(c.Prior());
  ASSERT_TRUE(c.Last());
  c.ReadField("First Name", value);
  EXPECT_EQ(value.Narrow(), "Ann");
  c.RestoreBookmark();
  c.ReadField("First Name", value);
  EXPECT_EQ(value.Narrow(), "Fay");
  ASSERT_TRUE(c.First());
  c.ReadField(Column("Name"), value);
  EXPECT_EQ(value.Narrow(), "Smith");

  // The same statement again with other values: the engine reuses it and rebinds.
  SetValue(f_->InVars[0], "Smy");
  SetValue(f_->InVars[1], "Bergen");
  ASSERT_EQ(f_->RunQuery(0), 0) << Details();
  EXPECT_EQ(ReadAll("First Name"), (std::vector<std::string>{"Bob"}));
}

// Values that would widen a spliced query are plain values here.
TEST_P(BackendTest, ValuesNeverWidenTheQuery) {
  ASSERT_TRUE(f_->Database->Connect(0, &table_)) << Details();
  LoadFields();
  for (TKadroField& field : f_->Fields) field.bSelected = true;
  struct Case {
    const char* column;
    int relation;
    const char* value;
    int format;
    std::vector<std::string> found;
  };
  // Spliced into the text, the first value would give Name = 'x' OR '1'='1', true for every row.
  // The last three rows show that quotes and non-ASCII letters still find their customer.
  const Case cases[] = {
      {"Name", 0, "x' OR '1'='1", 0, {}},
      {"Name", 6, "%' OR '1'='1", 0, {}},
      {"Code", 0, "0 OR 1=1", 1, {}},
      {"Name", 0, "O'Neil", 0, {"O'Neil"}},
      {"Name", 6, "O'N", 0, {"O'Neil"}},
      {"Name", 6, "Mü", 0, {"Müller"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    // Conditions point at the input variables, so they are dropped before the inputs are removed.
    f_->Parameters.Flush();
    while (!f_->InVars.Empty()) f_->RemoveInput(f_->InVars[0]);
    AddCondition(k.column, k.relation, AddInput(*f_, "Value", k.value, k.format));
    f_->bUseFilter = true;
    f_->BuildSQL();
    const int opened = f_->RunQuery(0);
    std::vector<std::string> found;
    // A query that fails to open counts as finding nothing, which satisfies the first three cases
    // but not those that expect a name.
    if (opened == 0) found = ReadAll(Column("Name"));
    EXPECT_EQ(found, k.found) << "case " << i << ": " << f_->SQL << "\n" << Details();
    ExtKadroError().Clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, BackendTest, ::testing::Range<size_t>(0, std::size(kBackends)),
                         [](const auto& info) { return std::string(kBackends[info.param].name); });

}  // namespace
