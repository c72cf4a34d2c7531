// The lookup function over a small SQLite table: what each evaluation hands to the output
// variable for every seek type, with and without the filter and for both kinds of lifetime;
// the error details of the failure paths; skipping, collecting and the check evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "functions/FunctionRun.h"
#include "platform/dbengine/TRecordSelectDialog.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TXOwl.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using dbtest::DatabaseTest;

class SeekTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    path_ = Home() + "/items.db";
    dbtest::RunSqlite(path_,
                      "CREATE TABLE Items (Code INTEGER, Name VARCHAR(20));"
                      "INSERT INTO Items VALUES (1,'A'),(2,'B'),(3,'C'),(4,'D'),(5,'E');"
                      "CREATE TABLE Empty (Code INTEGER, Name VARCHAR(20));");
    f_ = std::make_unique<TSeekOperator>(label_.get(), 1);
    std::strcpy(f_->Name, "Lookup");
    f_->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + path_ + "\r\nUtf8FieldNames=TRUE");
    f_->TableName = "Items";
    ASSERT_TRUE(f_->Database->Connect(0, &f_->TableName)) << Details();
    f_->Database->GetFields("Items", &f_->Fields, nullptr, nullptr);
    f_->nFields = f_->Fields.GetItemsInContainer();
    ASSERT_EQ(f_->nFields, 2);
    out_ = std::make_unique<TVar>(label_.get(), 100);
    out_->LongName = "Out";
    out_->Length = 60;
    out_->InputType = 7;
    out_->UseCount = 1;
    f_->AddOutput(out_.get());
    TKadroField* name = f_->FindField("Name");
    name->bSelected = true;
    name->Variable = out_.get();
    name->VariableID = out_->ID;
    min_ = AddInput(*f_, "Min", "2", 1);
  }
  void TearDown() override {
    f_.reset();
    out_.reset();
    DatabaseTest::TearDown();
  }
  // Conditions on Code >= :Min when the filter is on.
  void Configure(int seek, bool filter, int lifetime) {
    f_->SeekType = seek;
    f_->bUseFilter = filter;
    f_->Lifetime = lifetime;
    if (filter) {
      TSeekParam* p = f_->Parameters.Create("Code");
      p->Relation = 2;  // >=
      p->Variable = min_;
    }
    f_->BuildSQL();
  }
  // n evaluations: the value given, or "#" and the result code.
  std::string Run(int n) {
    std::string seen;
    for (int i = 0; i < n; ++i) {
      ExtKadroError().Clear();
      out_->SetValue(TKadroContents(std::string()));
      const int r = f_->Evaluate();
      if (i) seen += ",";
      seen += r ? "#" + std::to_string(r) : out_->Value.Narrow();
    }
    return seen;
  }
  std::vector<long> Entries() const {
    std::vector<long> ids;
    for (int i = 0; i < ExtKadroError().GetEntryCount(); ++i) {
      long id = 0;
      TKadroContents text;
      ExtKadroError().GetEntry(i, id, text);
      ids.push_back(id);
    }
    return ids;
  }
  std::string D1(const std::string& table = "Items") const {
    return "Lookup:\r\n" + f_->Database->Alias + ", " + table + "|Database Module\n";
  }

  std::string path_;
  std::unique_ptr<TSeekOperator> f_;
  std::unique_ptr<TVar> out_;
  TVar* min_ = nullptr;
};

struct Case {
  int seek;
  bool filter;
  int lifetime;
  const char* values;
};

class SeekTable : public SeekTest, public ::testing::WithParamInterface<Case> {};

// The input Min is a plain variable whose value can change from label to label, so a filtered
// lookup queries again once its result is used up.
const Case kCases[] = {
    {0, false, 1, "A,#5500,#5500"},
    {0, false, -1, "A,A,A"},
    {0, true, 1, "B,B,B"},
    {0, true, -1, "B,B,B"},
    {1, false, 1, "A,B,C,D,E,#5500"},
    {1, false, -1, "A,B,C,D,E,A"},
    {1, true, 1, "B,C,D,E,B,C"},
    {1, true, -1, "B,C,D,E,B,C"},
    {3, false, 1, "E,#5500"},
    {3, false, -1, "E,E,E"},
    {3, true, 1, "E,E,E"},
    {3, true, -1, "E,E,E"},
};

TEST_P(SeekTable, GivesTheRecordsOfItsSeekType) {
  const Case& c = GetParam();
  Configure(c.seek, c.filter, c.lifetime);
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  const std::string expected = c.values;
  const int n = static_cast<int>(std::count(expected.begin(), expected.end(), ',')) + 1;
  EXPECT_EQ(Run(n), expected) << f_->SQL << "\n" << Details();
  f_->EndLifetime();
  EXPECT_FALSE(f_->Cursor) << "the run's end closes the cursor";
}

INSTANTIATE_TEST_SUITE_P(Lookups, SeekTable, ::testing::ValuesIn(kCases));

TEST_F(SeekTest, EndOfResultNamesItsEntry) {
  Configure(1, false, 1);
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  Run(5);
  ExtKadroError().Clear();
  EXPECT_EQ(f_->Evaluate(), 5500);
  EXPECT_EQ(Entries(), std::vector<long>{15012});
}

TEST_F(SeekTest, EvaluationBeforeTheRunStartsIsRefused) {
  Configure(1, false, 1);
  EXPECT_EQ(f_->Evaluate(), 1085);
}

// A condition's field is a name, quoted as one: text a client writes there cannot turn the
// condition into one that every record meets.
TEST_F(SeekTest, AConditionFieldThatLooksLikeSqlMatchesNothing) {
  Configure(0, false, 1);
  f_->bUseFilter = true;
  TSeekParam* p = f_->Parameters.Create("x\" OR 1=1 --");
  p->Variable = min_;
  f_->BuildSQL();
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  EXPECT_NE(f_->SQL.find("\"x\"\" OR 1=1 --\""), std::string::npos) << f_->SQL;
  EXPECT_NE(f_->Evaluate(), 0);
  EXPECT_EQ(out_->Value.Narrow(), "");
}

TEST_F(SeekTest, NoMatchWithTheFilterNamesTheFunction) {
  Configure(0, true, 1);
  SetValue(min_, "99");
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  EXPECT_EQ(f_->Evaluate(), 1271);
  EXPECT_EQ(Details(), D1());
  EXPECT_EQ(Entries(), std::vector<long>{15014});
}

TEST_F(SeekTest, NoMatchOfAWrittenStatementNamesTheConditionsToo) {
  Configure(0, false, 1);
  TSeekParam* p = f_->Parameters.Create("Code");
  p->Relation = 2;
  p->Variable = min_;
  f_->SQL = "SELECT Name FROM Items WHERE Code >= :Min";
  f_->CustomSQL = true;
  SetValue(min_, "99");
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  EXPECT_EQ(f_->Evaluate(), 1271);
  EXPECT_EQ(Details(), "Code >= 99|Database Module\n" + D1());
}

// Linking a condition to another variable takes the function's inputs and its statement along:
// the next query filters by the new variable, whether the statement is built or written.
TEST_F(SeekTest, AConditionLinkedAnewFiltersByItsNewVariable) {
  struct Case {
    const char* written;  // a statement of the user's own, or null for the built one
    bool shared;          // a second condition keeps the old variable
    bool oldStaysInput;
  } cases[] = {
      {nullptr, false, false},
      {nullptr, true, true},
      {"SELECT Name FROM Items WHERE Code >= :Min", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written ? c.written : "built");
    f_->Parameters.Flush();
    while (!f_->InVars.Empty()) f_->RemoveInput(f_->InVars[0]);
    f_->AddInput(min_);
    SetValue(min_, "2");
    f_->CustomSQL = false;
    Configure(0, true, 1);
    if (c.shared) {
      TSeekParam* second = f_->Parameters.Create("Code");
      second->Relation = 4;  // <=
      second->Variable = min_;
      SetValue(min_, "5");
      f_->BuildSQL();
    }
    if (c.written) {
      f_->SQL = c.written;
      f_->CustomSQL = true;
    }
    TVar* from = AddInput(*f_, "From", "4");
    f_->RemoveInput(from);
    ASSERT_FALSE(f_->HasInput(from->ID));
    TSeekParam& first = *f_->Parameters[0];
    ASSERT_TRUE(f_->HasCondition(first));
    f_->LinkCondition(first, from);
    EXPECT_EQ(first.Variable, from);
    EXPECT_TRUE(f_->HasInput(from->ID));
    EXPECT_EQ(f_->HasInput(min_->ID), c.oldStaysInput);
    EXPECT_NE(f_->SQL.find(":From"), std::string::npos) << f_->SQL;
    EXPECT_EQ(f_->SQL.find(":Min") != std::string::npos, c.shared) << f_->SQL;
    ASSERT_EQ(f_->StartLifetime(1, false), 0);
    EXPECT_EQ(Run(1), "D") << Details();
    f_->EndLifetime();
  }
  // A condition of no function's list is not this function's.
  TSeekParam stray(label_.get());
  EXPECT_FALSE(f_->HasCondition(stray));
}

TEST_F(SeekTest, SkipsRecordsUnlessItTakesTheLast) {
  struct SkipCase {
    int seek;
    int skip;
    const char* min;
    const char* values;
    std::vector<long> entries;
  };
  const SkipCase cases[] = {
      {1, 2, "1", "C,D,E", {}},
      {0, 1, "1", "B", {}},
      {3, 3, "1", "E", {}},
      {1, 3, "4", "#5500", {15013}},  // two records, three to skip
      {1, 2, "4", "#1271", {15014}},  // two skipped, none left
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.seek) + "/" + std::to_string(c.skip));
    f_->Parameters.Flush();
    Configure(c.seek, true, -1);
    f_->SkipRecords = c.skip;
    SetValue(min_, c.min);
    ASSERT_EQ(f_->StartLifetime(1, false), 0);
    const std::string expected = c.values;
    const int n = static_cast<int>(std::count(expected.begin(), expected.end(), ',')) + 1;
    EXPECT_EQ(Run(n), expected) << Details();
    EXPECT_EQ(Entries(), c.entries);
    f_->EndLifetime();
  }
}

TEST_F(SeekTest, CollectsRecordsWithADecodedSeparator) {
  Configure(1, false, -1);
  f_->bCollect = true;
  f_->CollectLimit = 3;
  std::strcpy(f_->CollectSeparator, "#2C ");  // ", "
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  EXPECT_EQ(Run(2), "A, B, C,B, C, D");
}

// A change of an input while designing: a lookup holding a selection of records keeps it while
// its filter's key (the printed inputs) stays the same, or when it has no filter; a new key is
// taken, and the selection let go, to be read afresh on the new key. A selection is never
// evaluated there, joining records or not, while a lookup of single records is.
TEST_F(SeekTest, AnInputChangeReleasesASelectionOnlyWhenItsKeyChanges) {
  Configure(2, true, 1);
  // The user takes every record the selection offers.
  SetDialogResponder([](TWindow& w) {
    auto* d = dynamic_cast<kadro::platform::dbengine::TRecordSelectDialog*>(&w);
    if (d == nullptr) return w.GetDefaultAnswer();
    d->CheckAll(true);
    return IDOK;
  });
  struct Forget {
    ~Forget() { SetDialogResponder(nullptr); }
  } forget;
  auto select = [&](int records) {
    ASSERT_EQ(f_->DoSelectRecords(0), records) << Details();
    ASSERT_TRUE(f_->Cursor);
  };
  for (bool collect : {false, true}) {
    SCOPED_TRACE(collect ? "joining records" : "one record a label");
    f_->bCollect = collect;
    SetValue(min_, "2");
    select(4);
    EXPECT_EQ(f_->LastInputKey.Narrow(), "2;");
    out_->SetValue(TKadroContents(std::string("kept")));
    EXPECT_EQ(min_->RecalcConsumers(), 0);
    EXPECT_TRUE(f_->Cursor) << "the same key: kept";

    SetValue(min_, "3");
    EXPECT_EQ(min_->RecalcConsumers(), 0);
    EXPECT_FALSE(f_->Cursor) << "a new key: let go";
    EXPECT_EQ(f_->LastInputKey.Narrow(), "3;");
    EXPECT_EQ(out_->Value.Narrow(), "kept") << "a selection is not evaluated";
    select(3);
    f_->EndLifetime();
  }

  // Without the filter the inputs do not choose the records: the selection stays.
  f_->bUseFilter = false;
  f_->BuildSQL();
  select(5);
  SetValue(min_, "4");
  EXPECT_EQ(min_->RecalcConsumers(), 0);
  EXPECT_TRUE(f_->Cursor);
  f_->EndLifetime();

  // A lookup of single records is started and evaluated again.
  f_->SeekType = 1;
  EXPECT_EQ(min_->RecalcConsumers(), 0);
  EXPECT_TRUE(f_->Cursor);
  f_->EndLifetime();
}

TEST_F(SeekTest, CheckReadsWithoutMovingOn) {
  Configure(1, false, 1);
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  f_->IsChecked = false;
  EXPECT_EQ(f_->EvaluateGuarded(), 0);
  EXPECT_EQ(out_->Value.Narrow(), "A");
  f_->IsChecked = false;
  EXPECT_EQ(f_->EvaluateGuarded(), 0);
  EXPECT_EQ(out_->Value.Narrow(), "A") << "the check leaves the cursor where it was";
  EXPECT_EQ(f_->Evaluate(), 0);
  EXPECT_EQ(out_->Value.Narrow(), "A");
  EXPECT_EQ(f_->Evaluate(), 0);
  EXPECT_EQ(out_->Value.Narrow(), "B");
}

TEST_F(SeekTest, CheckWithoutASubstitutionCarriesAnEmptyConditionText) {
  f_->TableName = "Empty";
  Configure(0, false, 1);
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  f_->IsChecked = false;
  EXPECT_EQ(f_->EvaluateGuarded(), 1271);
  ASSERT_EQ(Entries(), (std::vector<long>{1368, 15014}));
  long id = 0;
  TKadroContents text;
  ExtKadroError().GetEntry(0, id, text);
  EXPECT_EQ(text.Narrow(), "");
  EXPECT_EQ(Details(), D1("Empty"));
}

TEST_F(SeekTest, DesignShowsTheFirstRecordWhenNothingMatches) {
  Configure(2, true, 1);
  SetValue(min_, "99");
  label_->Recalculating = true;
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  EXPECT_EQ(f_->Evaluate(), 0) << Details();
  EXPECT_EQ(out_->Value.Narrow(), "A");
  label_->Recalculating = false;
}

TEST_F(SeekTest, AStatementTheEngineRefusesEndsWithTheEnginesText) {
  Configure(0, false, 1);
  f_->SQL = "SELECT Name FROM Items WHERE NoSuchColumn = 1";
  f_->CustomSQL = true;
  ASSERT_EQ(f_->StartLifetime(1, false), 0);
  ExtKadroError().Clear();
  // Whether the engine raises the failure or answers it, the caller gets 1087 and its text.
  EXPECT_EQ(EvaluateFunction(*f_), 1087);
  EXPECT_NE(Details().find("NoSuchColumn"), std::string::npos) << Details();
  EXPECT_NE(Details().find("|Database Module"), std::string::npos);
}

TEST(SeekFailure, AnEngineFailureRaisedInEvaluateBecomesAMessage) {
  struct Raising : TOperator {
    Raising() : TOperator(nullptr, 1) {}
    int Evaluate() override { throw TXOwl("no such table: Gone"); }
  } f;
  ExtKadroError().Clear();
  EXPECT_EQ(EvaluateFunction(f), 1087);
  TKadroContents text, source;
  ASSERT_EQ(ExtKadroError().GetTextPairCount(), 1);
  ExtKadroError().GetTextPair(0, text, source);
  EXPECT_EQ(text.Narrow(), "no such table: Gone");
  EXPECT_EQ(source.Narrow(), "Database Module");
}

TEST_F(SeekTest, ReplacingAVariableRenamesItsPlaceholders) {
  Configure(0, true, 1);
  f_->SQL = "SELECT * FROM Items WHERE Code >= :Min AND Code < :MinX";
  TVar other(label_.get(), 55);
  other.LongName = "Low";
  f_->ReplaceVariable(min_, &other);
  EXPECT_EQ(f_->SQL, "SELECT * FROM Items WHERE Code >= :Low AND Code < :LowX");
  EXPECT_EQ(f_->Parameters[0]->Variable, &other);
}

// Only a lookup that searches by its input makes that input used; one that reads on through
// its records does not need the input's value on every label.
TEST_F(SeekTest, AnInputIsUsedThroughTheLookupOnlyWhenTheLookupFilters) {
  ASSERT_TRUE(f_->IsUsed(false));
  min_->UseCount = 0;
  for (const bool filter : {true, false}) {
    f_->bUseFilter = filter;
    EXPECT_EQ(min_->IsUsed(false), filter) << "filter " << filter;
    EXPECT_TRUE(min_->IsUsed(true)) << "a consumer at all counts when asked so";
  }
  out_->UseCount = 0;
  f_->bUseFilter = true;
  EXPECT_FALSE(min_->IsUsed(false)) << "an unused lookup makes nothing used";
}

}  // namespace
