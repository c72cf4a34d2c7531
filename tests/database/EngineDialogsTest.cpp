// The engine's dialogs as the database classes reach them, answered through the dialog
// responder: the record selection with quantities per record, the choice of a data source with
// its password, the table file chooser and the field-definition editor of a text table.
#include <gtest/gtest.h>

#include "platform/dbengine/DbBackend.h"
#include "platform/dbengine/TDataSourceDialog.h"
#include "platform/dbengine/TFieldDefDialog.h"
#include "platform/dbengine/TRecordSelectDialog.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "platform/utility/TMultiListBox.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using kadro::platform::dbengine::TDataSourceDialog;
using kadro::platform::dbengine::TFieldDefDialog;
using kadro::platform::dbengine::TRecordSelectDialog;

// Runs the engine's modal dialogs without a user. Each test installs a responder that receives the
// open dialog as a TWindow, casts it to its real type, works its controls and returns the button
// that ends it. The test then checks what the opening call handed back: a return code and a
// changed connection, table name, selection or definition text. A responder stays in force until
// the next one replaces it, so the steps of a test depend on their order, and later steps often
// start from the text an earlier one left.
class EngineDialogsTest : public dbtest::DatabaseTest {
 protected:
  // Several responders capture locals of a test body by reference, and those are gone once the
  // body returns. Both hooks are therefore emptied first, before the label and the session are
  // released.
  void TearDown() override {
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    DatabaseTest::TearDown();
  }
  // A SQLite table Items of n rows: Code 1..n, Name "Item <code>".
  std::string MakeItems(int n) {
    const std::string path = InHome("items.db");
    // One transaction holds all the inserts, so SQLite commits once instead of once per row; the
    // COMMIT is added after the loop. RunSqlite asserts inside its own function, so an SQL error
    // fails the test but the path is still returned.
    std::string sql = "CREATE TABLE Items (Code INTEGER, Name VARCHAR(20)); BEGIN;";
    for (int i = 1; i <= n; ++i) sql += "INSERT INTO Items VALUES (" + std::to_string(i) + ", 'Item " + std::to_string(i) + "');";
    dbtest::RunSqlite(path, sql + "COMMIT;");
    return path;
  }
  // Code and quantity of each record the cursor offers.
  static std::vector<std::pair<std::string, std::string>> Offered(TKadroCursor& cursor) {
    std::vector<std::pair<std::string, std::string>> out;
    // Next comes before the first read, so the cursor must stand before its first record. The loop
    // leaves it at the end; a caller that wants to read again has to reposition it. The quantity
    // is read like a field although Items has no such column.
    while (cursor.Next()) {
      TKadroContents code, quantity;
      EXPECT_TRUE(cursor.ReadField("Code", code));
      EXPECT_TRUE(cursor.ReadField("AZ_N_INT_QUANTITY", quantity));
      out.emplace_back(code.Narrow(), quantity.Narrow());
    }
    return out;
  }
};

TEST_F(EngineDialogsTest, RecordSelectionReadsPagesOnDemandAndOffersTheChosenRecordsWithTheirQuantities) {
  TKadroDatabase db(label_.get());
  db.SetConnection("Driver=SQLITE\r\nDatabase=" + MakeItems(250) + "\r\nUtf8FieldNames=TRUE");
  TKadroCursor cursor(&db);

  SetDialogResponder([](TWindow& w) {
    auto& d = dynamic_cast<TRecordSelectDialog&>(w);
    EXPECT_TRUE(d.QuantityPerRecord());
    EXPECT_EQ(d.Columns(), (std::vector<std::string>{"Code", "Name"}));
    EXPECT_EQ(d.LoadedRecords(), TRecordSelectDialog::PageSize) << "one page is read to begin with";
    EXPECT_EQ(d.Record(2), (std::vector<std::string>{"3", "Item 3"}));
    // Rows count from 0 and codes from 1, so row 0 is code 1, row 2 is code 3 and row 149 is code
    // 150.
    d.Check(0, true);
    d.SetQuantity(2, 4);
    EXPECT_TRUE(d.IsChecked(2)) << "a quantity checks its record";
    // The first page is already loaded. Two more reads reach all 250 rows and the third finds
    // nothing left. Row 149 is given its quantity only after this.
    EXPECT_TRUE(d.LoadMore());
    EXPECT_TRUE(d.LoadMore());
    EXPECT_FALSE(d.LoadMore());
    EXPECT_TRUE(d.AllLoaded());
    EXPECT_EQ(d.LoadedRecords(), 250);
    d.SetQuantity(149, 2);
    d.SetQuantity(0, 0);  // refused: a record prints at least once
    return IDOK;
  });
  ASSERT_EQ(cursor.OpenTable("Items", "", 2, 0, true, nullptr), 0) << Details();
  // Three records are chosen, although their quantities add up to 1 + 4 + 2 = 7 labels. In the
  // selection text a quantity of 1 is left out, so record 1 stands alone while record 3 becomes
  // 3*4. Row 0 still counts once because the quantity of 0 was refused.
  EXPECT_EQ(cursor.RecordCount, 3);
  EXPECT_EQ(cursor.Selection, "1,3*4,150*2");
  EXPECT_EQ(Offered(cursor), (std::vector<std::pair<std::string, std::string>>{{"1", "1"}, {"3", "4"}, {"150", "2"}}));
  EXPECT_TRUE(cursor.First());
  // The cursor moves within the chosen records, so the last one is 150 and not the table's 250.
  EXPECT_TRUE(cursor.Last());
  TKadroContents code;
  cursor.ReadField("Code", code);
  EXPECT_EQ(code.Narrow(), "150");
  cursor.Close();

  // The next selection opens with the records chosen before, read as far as the last of them;
  // a click on a checked row unchecks it.
  SetDialogResponder([](TWindow& w) {
    auto& d = dynamic_cast<TRecordSelectDialog&>(w);
    EXPECT_GE(d.LoadedRecords(), 150);
    EXPECT_TRUE(d.IsChecked(0));
    EXPECT_EQ(d.Quantity(2), 4);
    EXPECT_EQ(d.Quantity(149), 2);
    EXPECT_FALSE(d.IsChecked(1));
    // The toggle goes to the list control and not to the dialog, which shows that the dialog's own
    // state follows its list.
    dynamic_cast<TMultiListBox*>(w.ChildWithId(TRecordSelectDialog::ListId))->Toggle(0);
    EXPECT_FALSE(d.IsChecked(0));
    return IDOK;
  });
  ASSERT_EQ(cursor.OpenTable("Items", "", 2, 0, true, nullptr), 0);
  EXPECT_EQ(cursor.Selection, "3*4,150*2");
  EXPECT_EQ(Offered(cursor), (std::vector<std::pair<std::string, std::string>>{{"3", "4"}, {"150", "2"}}));

  // Cancel keeps the selection text and offers nothing, and, like choosing no record, asks for
  // nothing to be read (1); choosing no record is not a cancel: it empties the selection text.
  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  EXPECT_EQ(cursor.OpenTable("Items", "", 2, 0, true, nullptr), 1);
  EXPECT_EQ(cursor.RecordCount, 0);
  EXPECT_EQ(cursor.Selection, "3*4,150*2");
  EXPECT_TRUE(cursor.IsEmpty());
  // The cancel kept 3*4,150*2, so this dialog opens with records to uncheck; starting from an
  // empty selection, the empty result would prove nothing.
  SetDialogResponder([](TWindow& w) {
    dynamic_cast<TRecordSelectDialog&>(w).CheckAll(false);
    return IDOK;
  });
  EXPECT_EQ(cursor.OpenTable("Items", "", 2, 0, true, nullptr), 1) << "the selection chose no record";
  EXPECT_EQ(cursor.Selection, "");
}

TEST_F(EngineDialogsTest, DataSourceChoiceRefusesWhatIsNotThereAndHandsThePasswordToTheDefinitionOnly) {
  const std::string path = MakeItems(3);
  // SetUp points ODBCINI at this file, which is how the name Shop can be found when the dialog
  // chooses it.
  dbtest::WriteText(InHome("odbc.ini"), "[Shop]\nDriver=SQLite3\nDatabase=" + path + "\n");
  int calls = 0;
  std::vector<std::string> boxes;
  SetMessageBoxResponder([&](const TMessageBoxInfo& box) {
    boxes.push_back(box.text);
    return IDOK;
  });
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<TDataSourceDialog&>(w);
    ++calls;
    EXPECT_EQ(d.GetKind(), TDataSourceDialog::SqliteFile);
    EXPECT_EQ(d.PathEdit()->GetText(), path);
    d.TypePath(InHome("missing.db"));
    // Closing with OK from inside the responder lets the test watch the refusal while the dialog
    // is still open. The same dialog is then corrected, hence one call and one message box in the
    // checks below.
    d.CloseWindow(IDOK);
    EXPECT_TRUE(d.IsWindow()) << "a file that is not there is refused";
    EXPECT_NE(d.GetRefusal().find("missing.db"), std::string::npos) << d.GetRefusal();
    d.ChooseKind(TDataSourceDialog::OdbcSource);
    d.ChooseDataSource("Shop");
    d.TypeUser("ann");
    d.TypePassword("s3cret");
    return IDOK;
  });
  std::string connection = "Driver=SQLITE\r\nDatabase=" + path;
  SessionProxy->PutBrowseMode(1);
  ASSERT_EQ(SessionProxy->SelectDataSource(0, connection), 0);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(connection,
            "Driver=ODBC\r\nDSN=Shop\r\nUser=ann\r\nBrowsable=TRUE\r\nUtf8FieldNames=TRUE\r\nPassword=s3cret");
  TKadroDatabase db(label_.get());
  // SetConnection takes the password out of the text and keeps it in DBPassword, so the text read
  // back no longer contains it.
  db.SetConnection(connection);
  EXPECT_EQ(db.DBPassword, "s3cret");
  EXPECT_EQ(db.GetConnection().find("s3cret"), std::string::npos) << db.GetConnection();

  // A folder of text tables; Cancel leaves the text as it was.
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<TDataSourceDialog&>(w);
    // The dialog opens on the ODBC text the first choice produced. Switching to a folder drops the
    // data source, user and password from the result.
    EXPECT_EQ(d.GetKind(), TDataSourceDialog::OdbcSource);
    d.ChooseKind(TDataSourceDialog::TextFolder);
    d.TypePath(Home());
    return IDOK;
  });
  ASSERT_EQ(SessionProxy->SelectDataSource(0, connection), 0);
  EXPECT_EQ(connection, "Driver=TEXT\r\nDatabase=" + Home() + "\r\nFileMask=*.csv\r\nBrowsable=TRUE\r\nUtf8FieldNames=TRUE");
  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  EXPECT_EQ(SessionProxy->SelectDataSource(0, connection), 1);
  // With a start position of 0, rfind can match only at the very beginning, so this tests a
  // prefix.
  EXPECT_EQ(connection.rfind("Driver=TEXT", 0), 0u);
}

TEST_F(EngineDialogsTest, BrowsingForATableChoosesAFileAndNamesItsTable) {
  const std::string sqlite = MakeItems(2);
  dbtest::WriteText(InHome("texts/Orders.csv"), "Code,Name\r\n1,Tea\r\n");
  struct Case {
    std::string chosen;
    std::string connection;
    std::string table;
  } cases[] = {
      {sqlite, "Driver=SQLITE\r\nDatabase=" + sqlite + "\r\nBrowsable=TRUE\r\nUtf8FieldNames=TRUE", "Items"},
      {InHome("texts/Orders.csv"),
       "Driver=TEXT\r\nDatabase=" + InHome("texts") + "\r\nFileMask=Orders.csv\r\nBrowsable=TRUE\r\nUtf8FieldNames=TRUE",
       "Orders"},
  };
  for (const Case& c : cases) {
    // Both cases start from an SQLITE connection, so the driver in the result follows the chosen
    // file. For a text file the folder becomes the database, the file name the mask and the name
    // without extension the table; for SQLite the table is the one inside the file.
    SetDialogResponder([&](TWindow& w) {
      dynamic_cast<kadro::platform::filelib::TFileChooser&>(w).Choose(c.chosen);
      return IDOK;
    });
    std::string connection = "Driver=SQLITE", table;
    ASSERT_EQ(SessionProxy->BrowseTable(0, connection, table), 0) << c.chosen;
    EXPECT_EQ(connection, c.connection);
    EXPECT_EQ(table, c.table);
    TKadroDatabase db(label_.get());
    db.SetConnection(connection);
    EXPECT_EQ(db.GetTableInfo(table), c.chosen) << "a file table is described by its file";
  }
  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  std::string connection = "x", table = "y";
  EXPECT_EQ(SessionProxy->BrowseTable(0, connection, table), 1);
  EXPECT_EQ(connection + table, "xy");
}

TEST_F(EngineDialogsTest, ATextTableWithoutSchemaAsksForFieldDefinitionsWhichTheEditorWrites) {
  dbtest::WriteText(InHome("texts/stock.txt"), "A-1;Tea;12\r\nB-2;Milk;7\r\n");
  TKadroDatabase db(label_.get());
  db.SetConnection("Driver=TEXT\r\nDatabase=" + InHome("texts") + "\r\nSeparator=;\r\nUtf8FieldNames=TRUE");
  bool needsQuery = false;
  TFieldArray fields;
  db.GetFields("stock", &fields, nullptr, &needsQuery);
  EXPECT_TRUE(needsQuery) << "neither a schema nor definitions describe the table";

  SetDialogResponder([](TWindow& w) {
    auto& d = dynamic_cast<TFieldDefDialog&>(w);
    // The proposal: the file as it reads now, its first line taken for names.
    EXPECT_EQ(d.Definitions().Table, "stock");
    EXPECT_TRUE(d.Definitions().FirstLineNames);
    EXPECT_EQ(d.Definitions().Separator, ';');
    EXPECT_EQ(d.FieldList()->GetCount(), 3);
    d.SetFirstLineNames(false);
    // Removing from the end keeps the remaining indexes valid; counting upwards would skip fields
    // as they move down.
    for (int i = 2; i >= 0; --i) d.RemoveField(i);
    d.EnterField("Code", "CHAR", 3);
    d.AddField();
    d.EnterField("Name", "CHAR", 10);
    d.AddField();
    d.EnterField("Stock", "INTEGER", 4);
    d.AddField();
    return IDOK;
  });
  std::string defs;
  // EditQuery returns 1 when the definitions are accepted and 0 on cancel, the reverse of
  // SelectDataSource and BrowseTable.
  ASSERT_EQ(db.EditQuery(0, "stock", defs), 1);
  // The last number of each field is the previous one plus the previous length plus one: 0 + 3 + 1
  // = 4, then 4 + 10 + 1 = 15.
  EXPECT_EQ(defs,
            "Table=stock\r\nField1=Code,CHAR,3,0,0\r\nField2=Name,CHAR,10,0,4\r\nField3=Stock,INTEGER,4,0,15\r\n"
            "FileType=VARYING\r\nDelimiter=\"\r\nSeparator=;\r\nFirstLine=DATA\r\n");
  // The array is emptied before reuse so that the count of 3 comes from this call alone. The flag
  // is still true from the first call, so GetFields has to write false itself.
  fields.Flush();
  db.GetFields("stock", &fields, nullptr, &needsQuery);
  EXPECT_FALSE(needsQuery);
  ASSERT_EQ(fields.GetItemsInContainer(), 3);
  EXPECT_EQ(fields[2].Name, "Stock");

  // A label opened later hands the definitions with the table; the first line is a record now.
  TKadroDatabase later(label_.get());
  // This connection names no separator, so the semicolon can come only from the definitions passed
  // to OpenTable. With the first line as data, 12 is read as a value and not as a field name.
  later.SetConnection("Driver=TEXT\r\nDatabase=" + InHome("texts") + "\r\nUtf8FieldNames=TRUE");
  TKadroCursor cursor(&later);
  ASSERT_EQ(cursor.OpenTable("stock", defs, 1, 0, false, nullptr), 0) << Details();
  std::vector<std::string> stock;
  while (cursor.Next()) {
    TKadroContents v;
    cursor.ReadField("Stock", v);
    stock.push_back(v.Narrow());
  }
  EXPECT_EQ(stock, (std::vector<std::string>{"12", "7"}));

  // An editor that is cancelled or refused changes nothing.
  SetMessageBoxResponder([](const TMessageBoxInfo&) { return IDOK; });
  SetDialogResponder([&](TWindow& w) {
    auto& d = dynamic_cast<TFieldDefDialog&>(w);
    EXPECT_EQ(d.Definitions().Fields.size(), 3u) << "it opens on the definitions it is handed";
    for (int i = 2; i >= 0; --i) d.RemoveField(i);
    d.CloseWindow(IDOK);
    EXPECT_TRUE(d.IsWindow()) << "definitions without a field are refused";
    EXPECT_FALSE(d.GetRefusal().empty());
    return IDCANCEL;
  });
  // The editor gets a copy, so any change it made despite the cancel would show against defs.
  std::string kept = defs;
  EXPECT_EQ(db.EditQuery(0, "stock", kept), 0);
  EXPECT_EQ(kept, defs);
}

}  // namespace

namespace {

// A database path typed for a file driver: a text file or a folder makes a text database.
TEST_F(EngineDialogsTest, ATypedTextFileOrFolderBuildsATextDatabase) {
  dbtest::WriteText(InHome("texts/customers.csv"), "Code\r\n1\r\n");
  const std::string shop = MakeItems(1);
  // The path can overrule the driver: a CSV file or a folder turns SQLITE into TEXT, while a
  // database file keeps it. An empty mask becomes *.csv only when a folder changes the driver;
  // with TEXT already given it stays empty.
  struct Case {
    const char* driver;
    std::string database;
    const char* mask;
    std::string expected;  // Driver, Database and FileMask of the result
  } cases[] = {
      {"SQLITE", InHome("texts/customers.csv"), "", "TEXT|" + InHome("texts") + "|customers.csv"},
      {"", InHome("texts/customers.csv"), "", "TEXT|" + InHome("texts") + "|customers.csv"},
      {"SQLITE", InHome("texts"), "", "TEXT|" + InHome("texts") + "|*.csv"},
      {"TEXT", InHome("texts"), "", "TEXT|" + InHome("texts") + "|"},  // the folder's own mask stays
      {"TEXT", InHome("texts"), "*.txt", "TEXT|" + InHome("texts") + "|*.txt"},
      {"SQLITE", shop, "", "SQLITE|" + shop + "|"},
  };
  for (const Case& c : cases) {
    std::string connection;
    SessionProxy->BuildConnection(c.driver, c.database, "", 1, 0, '"', ',', c.mask, connection);
    // The result is parsed and three keys are compared, so the order of the keys and any other
    // settings do not matter here.
    const kadro::platform::dbengine::DbConnectionText built(connection);
    EXPECT_EQ(built.Get("Driver") + "|" + built.Get("Database") + "|" + built.Get("FileMask"), c.expected)
        << connection;
  }
}

}  // namespace
