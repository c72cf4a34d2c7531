// Print runs that read their data through a database lookup, printed through our label driver:
// a lookup keyed by the counter on every label, and a lookup whose records the user selects with
// a number of labels for each. Each label's picture is read back with zbar.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "wizards/TDBSelDialog.h"
#include "wizards/TDBWizzard.h"
#include "database/TSeekOperator.h"
#include "printrun/TPrintRunner.h"
#include "platform/dbengine/TRecordSelectDialog.h"
#include "platform/framework/ModalResponder.h"
#include "platform/utility/TUtf8ListBox.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "services/TDeskTop.h"
#include "services/TISessionProxy.h"
#include "services/JobState.h"
#include "services/StartState.h"
#include "tests/printrun/PrintRunFixture.h"

namespace {

using kadro::platform::dbengine::TRecordSelectDialog;

// Code n carries the product text P<3n>, so a value can only come from its own record.
std::string Product(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "P%05d", code * 3);
  return text;
}

class LookupPrintTest : public PrintRunTest {
 protected:
  void SetUp() override {
    PrintRunTest::SetUp();
    static const TResourceModule english("RESENG.DLL");
    ResModule = &english;
    SessionProxy = std::make_unique<TISessionProxy>();
    ASSERT_TRUE(SessionProxy->Bind(TISessionProxy::ProgId));
    dbPath = InHome("products.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE Products (Code INTEGER, Name VARCHAR(10)); BEGIN;";
    for (int code = 1; code <= 1000; ++code)
      sql += "INSERT INTO Products VALUES (" + std::to_string(code) + ", '" + Product(code) + "');";
    sql += "COMMIT; CREATE INDEX ProductsCode ON Products (Code);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  void TearDown() override {
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    PrintRunTest::TearDown();
    // The label's lookup lets go of its engine database before the session goes.
    SessionProxy.reset();
    ResModule = nullptr;
  }

  // The label's options as the print command sets them up, then the run.
  bool PrintAsSetUp(int quantity) {
    InitPrintOptions(options);
    label->FindQuantityVar(options);
    options.Quantity = quantity;
    try {
      TPrintRunner::Program().RunPrintJob(*label, options, RunPrint, nullptr);
    } catch (const TXOwl& e) {
      lastError = static_cast<int>(e.GetErrorCode());
      return false;
    }
    return true;
  }
  // What each label's picture reads, label 1 on.
  std::vector<std::string> Pictures() const {
    std::vector<std::string> read;
    for (int n = 1; std::filesystem::exists(Picture(n)); ++n) {
      const std::vector<std::string> codes = ReadPicture(Picture(n));
      read.push_back(codes.size() == 1 ? codes[0] : "?");
    }
    return read;
  }
  TSeekOperator* Lookup() const {
    for (TOperator* f : label->Functions.All())
      if (auto* s = dynamic_cast<TSeekOperator*>(f)) return s;
    return nullptr;
  }
  TVar* Output(const std::string& field) const {
    TSeekOperator* f = Lookup();
    TKadroField* found = f ? f->FindField(field) : nullptr;
    return found ? found->Variable : nullptr;
  }

  std::string dbPath;
};

TEST_F(LookupPrintTest, AThousandLabelsEachCarryTheRecordOfTheirCounter) {
  MakeLabel();
  auto lookup = std::make_unique<TSeekOperator>(label.get(), 1);
  std::strcpy(lookup->Name, "Products");
  lookup->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + dbPath + "\r\nUtf8FieldNames=TRUE");
  lookup->TableName = "Products";
  lookup->Database->GetFields("Products", &lookup->Fields, nullptr, nullptr);
  lookup->nFields = lookup->Fields.GetItemsInContainer();
  auto* product = new TVar(label.get(), 2);
  product->LongName = "Products.Name";
  product->InputType = 7;
  product->Length = 10;
  product->Lifetime = -1;
  label->Vars.Add(product);
  lookup->AddInput(counter);
  lookup->AddOutput(product);
  TKadroField* name = lookup->FindField("Name");
  ASSERT_NE(name, nullptr);
  name->bSelected = true;
  name->Variable = product;
  name->VariableID = product->ID;
  lookup->Parameters.Create("Code")->Variable = counter;
  lookup->bUseFilter = true;
  lookup->SeekType = 0;
  lookup->BuildSQL();
  label->Functions.Add(std::move(lookup));
  ASSERT_TRUE(barcode->LinkVariable(product, false));

  ASSERT_TRUE(Print(1000)) << lastError;
  EXPECT_EQ(options.PrintedCount, 1000);
  const std::vector<std::string> read = Pictures();
  ASSERT_EQ(read.size(), 1000u);
  for (int n = 1; n <= 1000; ++n) EXPECT_EQ(read[n - 1], "CODE-128:" + Product(n)) << "label " << n;
}

TEST_F(LookupPrintTest, ChosenRecordsPrintAsOftenAsEnteredAndTheChoiceIsKeptWithTheLabel) {
  MakeLabel();
  // The connection set up as the user does it: the table, selected records, the quantity entered
  // for each record, no text objects.
  SetDialogResponder([&](TWindow& w) {
    auto& wizard = dynamic_cast<TDBWizzard&>(w);
    wizard.PathEdit()->SetFocus();
    wizard.PathEdit()->Type(dbPath);
    wizard.FieldList()->SetFocus();
    wizard.Radio(TDBWizzard::SelectedRecordsId)->Click();
    wizard.Radio(TDBWizzard::PerRecordId)->Click();
    wizard.Radio(TDBWizzard::NoTextObjectsId)->Click();
    wizard.FinishButton()->Click();
    return IDCANCEL;
  });
  {
    TDBSelDialog dialog(nullptr, label.get());
    ASSERT_TRUE(dialog.CreateDatabaseConnection());
  }
  TSeekOperator* f = Lookup();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->SeekType, 2);
  ASSERT_TRUE(f->bEnteredForEachRecord);
  TVar* name = Output("Name");
  ASSERT_NE(name, nullptr);
  ASSERT_TRUE(barcode->LinkVariable(name, false));

  // Records 2, 4 and 5: three labels of the first, one of the second, two of the last.
  int selections = 0;
  SetDialogResponder([&](TWindow& w) {
    auto* d = dynamic_cast<TRecordSelectDialog*>(&w);
    if (!d) return w.GetDefaultAnswer();
    ++selections;
    EXPECT_TRUE(d->QuantityPerRecord());
    d->SetQuantity(1, 3);
    d->Check(3, true);
    d->SetQuantity(4, 2);
    return IDOK;
  });
  ASSERT_TRUE(PrintAsSetUp(1)) << lastError;
  EXPECT_EQ(selections, 1);
  const std::vector<std::string> chosen = {"CODE-128:" + Product(2), "CODE-128:" + Product(2),
                                           "CODE-128:" + Product(2), "CODE-128:" + Product(4),
                                           "CODE-128:" + Product(5), "CODE-128:" + Product(5)};
  EXPECT_EQ(Pictures(), chosen);
  EXPECT_EQ(options.PrintedCount, 6);
  EXPECT_EQ(f->SavedSelection, "2*3,4,5*2");

  // A print from the window whose selection the user cancels prints nothing and ends quietly, as
  // the user asked, rather than telling that the lookup found no record; the choice stays for the
  // next time.
  for (int n = 1; std::filesystem::exists(Picture(n)); ++n) std::filesystem::remove(Picture(n));
  std::vector<std::string> told;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    told.push_back(box.text);
    return IDOK;
  });
  selections = 0;
  SetDialogResponder([&](TWindow& w) {
    if (!dynamic_cast<TRecordSelectDialog*>(&w)) return w.GetDefaultAnswer();
    ++selections;
    return IDCANCEL;
  });
  options.PrintedCount = 0;
  // As the print dialog of the window runs it: a failure there is told to the user.
  InitPrintOptions(options);
  label->FindQuantityVar(options);
  options.Quantity = 1;
  int ended = 0;
  try {
    TPrintRunner::Program().RunPrintJob(*label, options, RunFromDialog, nullptr);
  } catch (const TXOwl& e) {
    ended = static_cast<int>(e.GetErrorCode());
  }
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(options.PrintedCount, 0);
  EXPECT_TRUE(Pictures().empty());
  EXPECT_EQ(told, std::vector<std::string>{});
  EXPECT_EQ(f->SavedSelection, "2*3,4,5*2");

  // The next selection opens with those records and numbers (the label file keeps the text).
  selections = 0;
  SetDialogResponder([&](TWindow& w) {
    auto* d = dynamic_cast<TRecordSelectDialog*>(&w);
    if (!d) return w.GetDefaultAnswer();
    ++selections;
    EXPECT_EQ(d->Selection().Text(), "2*3,4,5*2");
    EXPECT_EQ(d->Quantity(1), 3);
    d->Check(3, false);
    return IDOK;
  });
  EXPECT_EQ(f->DoSelectRecords(0), 2);
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(f->SavedSelection, "2*3,5*2");
}

// A statement the engine refuses, or one whose placeholder names no input of the lookup (run
// without a value there it would match otherwise than written), ends the print: the run reports
// the reason as it ends (the lookup's "Database Module" detail), on a line of its own.
struct RefusedStatement {
  const char* sql;
  const char* named;  // what the message names
};

class RefusedStatementTest : public LookupPrintTest, public ::testing::WithParamInterface<RefusedStatement> {};

TEST_P(RefusedStatementTest, EndsThePrintWithTheReason) {
  const RefusedStatement& c = GetParam();
  MakeLabel();
  auto lookup = std::make_unique<TSeekOperator>(label.get(), 1);
  std::strcpy(lookup->Name, "Products");
  lookup->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + dbPath + "\r\nUtf8FieldNames=TRUE");
  lookup->TableName = "Products";
  lookup->Database->GetFields("Products", &lookup->Fields, nullptr, nullptr);
  auto* product = new TVar(label.get(), 2);
  product->LongName = "Products.Name";
  product->InputType = 7;
  product->Length = 10;
  label->Vars.Add(product);
  lookup->AddInput(counter);
  lookup->AddOutput(product);
  TKadroField* name = lookup->FindField("Name");
  ASSERT_NE(name, nullptr);
  name->bSelected = true;
  name->Variable = product;
  lookup->SQL = c.sql;
  lookup->CustomSQL = true;
  lookup->bUseFilter = std::strstr(c.sql, "WHERE") != nullptr;
  label->Functions.Add(std::move(lookup));
  ASSERT_TRUE(text->LinkVariable(product, false));
  ExtKadroError().Clear();
  std::string said;
  SetMessageBoxDisplay([&](const TMessageBoxInfo& b) { said += b.text + "\n"; });
  EXPECT_FALSE(Print(5)) << "the run ends as failed";
  SetMessageBoxDisplay(nullptr);
  EXPECT_EQ(options.PrintedCount, 0);
  EXPECT_FALSE(std::filesystem::exists(Picture(1)));
  EXPECT_NE(said.find(c.named), std::string::npos) << said;
  ExtKadroError().Clear();
}

INSTANTIATE_TEST_SUITE_P(Statements, RefusedStatementTest,
                         ::testing::Values(RefusedStatement{"SELECT Nme FROM Products", "Nme"},
                                           RefusedStatement{"SELECT Name FROM Products WHERE Code = :Missing",
                                                            ":Missing names no input variable"}));

// Driven by an automation client or a job file, a lookup whose conditions match nothing prints no
// label (the designer would show the table's first record as a sample), and a selection that
// cannot be shown selects nothing; the run says why.
struct UnattendedCase {
  const char* what;
  bool automation, job;
  int seekType;
};

class UnattendedLookupTest : public LookupPrintTest, public ::testing::WithParamInterface<UnattendedCase> {
 protected:
  void TearDown() override {
    AutomationStart = JobFileRunning = false;
    ExtKadroError().Clear();
    LookupPrintTest::TearDown();
  }
};

TEST_P(UnattendedLookupTest, ALookupThatMatchesNothingPrintsNothing) {
  const UnattendedCase& c = GetParam();
  MakeLabel();
  auto lookup = std::make_unique<TSeekOperator>(label.get(), 1);
  std::strcpy(lookup->Name, "Products");
  lookup->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + dbPath + "\r\nUtf8FieldNames=TRUE");
  lookup->TableName = "Products";
  lookup->Database->GetFields("Products", &lookup->Fields, nullptr, nullptr);
  lookup->nFields = lookup->Fields.GetItemsInContainer();
  auto* product = new TVar(label.get(), 2);
  product->LongName = "Products.Name";
  product->InputType = 7;
  product->Length = 10;
  label->Vars.Add(product);
  counter->Value = TKadroContents(std::string("005000"));  // no product has this code
  lookup->AddInput(counter);
  lookup->AddOutput(product);
  TKadroField* name = lookup->FindField("Name");
  ASSERT_NE(name, nullptr);
  name->bSelected = true;
  name->Variable = product;
  name->VariableID = product->ID;
  lookup->Parameters.Create("Code")->Variable = counter;
  lookup->bUseFilter = true;
  lookup->SeekType = c.seekType;
  lookup->BuildSQL();
  TSeekOperator* f = lookup.get();
  label->Functions.Add(std::move(lookup));
  ASSERT_TRUE(barcode->LinkVariable(product, false));

  AutomationStart = c.automation;
  JobFileRunning = c.job;
  int selections = 0;
  SetDialogResponder([&](TWindow& w) {
    if (dynamic_cast<TRecordSelectDialog*>(&w)) ++selections;
    return w.GetDefaultAnswer();
  });
  if (c.seekType == 2) {
    EXPECT_EQ(f->DoSelectRecords(0), 0);
  }
  EXPECT_EQ(product->Value.Narrow(), "") << "no record was taken";
  std::string said;
  SetMessageBoxDisplay([&](const TMessageBoxInfo& b) { said += b.text + "\n"; });
  SilentError.ErrorID = 0;
  EXPECT_FALSE(PrintAsSetUp(3)) << "the run ends as failed";
  SetMessageBoxDisplay(nullptr);
  if (c.seekType == 0) {
    // The reason, where the caller reads it: the message shown, or the silent error of a program.
    said += SilentError.ErrorID != 0 ? SilentError.detailedMessage : std::string();
    EXPECT_NE(said.find("No record of the database matches the lookup"), std::string::npos) << said;
  }
  EXPECT_EQ(selections, 0);
  EXPECT_EQ(options.PrintedCount, 0);
  EXPECT_TRUE(Pictures().empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, UnattendedLookupTest,
                         ::testing::Values(UnattendedCase{"SelectionUnderAutomation", true, false, 2},
                                           UnattendedCase{"LookupInAJobFile", false, true, 0},
                                           UnattendedCase{"LookupUnderAutomation", true, false, 0}),
                         [](const ::testing::TestParamInfo<UnattendedCase>& i) { return std::string(i.param.what); });

}  // namespace
