/*
 * Checks a cursor from both ends: the schema files it writes beside a text table, and the records
 * it reads back through the engine. The schema tests build a field list, set the separator and
 * delimiting on the database object the cursor uses, write the file, then compare its text or open
 * the table with it. The other tests open SQLite tables to fix what opening, moving and reading
 * answer on a closed, empty, filled or cancelled cursor, and fill field lists directly to pin
 * copying, capacity and look-up.
 */
#include <gtest/gtest.h>

#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using dbtest::DatabaseTest;

// An offset left at -1 is worked out on writing: after a field of length 10 at 0, the next
// delimited field comes out at 11, which is 0 + 10 + 1. An offset given here, such as 4, is
// written unchanged.
TKadroField Record(int number, const char* name, int length, int offset = -1) {
  TKadroField f;
  f.Number = number;
  f.Name = name;
  f.Length = length;
  f.Offset = offset;
  return f;
}

class SchemaFileTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    folder_ = InHome("Mixed Case");
    db_ = std::make_unique<TKadroDatabase>(label_.get());
    db_->SetConnection("Driver=TEXT\r\nDatabase=" + folder_ + "\r\nFileMask=*.csv\r\nUtf8FieldNames=TRUE");
  }
  void TearDown() override {
    // The database is built on label_, so it goes before the base class tears down.
    db_.reset();
    DatabaseTest::TearDown();
  }
  std::string folder_;
  std::unique_ptr<TKadroDatabase> db_;
};

TEST_F(SchemaFileTest, WritesTheSchemaBesideTheTableKeepingTheFolder) {
  TFieldArray records;
  records.Add(Record(1, "Id", 10));
  records.Add(Record(3, "Name", 5));
  // The number makes the key, not the position in the list, so there is a Field3 and no Field2.
  // This second record numbered 3 is dropped; the first one wins.
  records.Add(Record(3, "Other", 7));
  db_->bDelimited = true;
  // Blank separators are spelled out in the file: a tab as \t and, further down, a space as \s.
  db_->Separator = '\t';
  TKadroCursor cursor(db_.get());
  dbtest::WriteText(folder_ + "/keep.txt", "");
  // Without force a missing file is still created. The table name goes to capitals in both file
  // name and section.
  cursor.WriteSchemaFile("orders.csv", &records, false);
  EXPECT_EQ(dbtest::ReadText(folder_ + "/ORDERS.SCH"),
            "[ORDERS.CSV]\r\nField1=Id,CHAR,10,0,0\r\nField3=Name,CHAR,5,0,11\r\nFileType=VARYING\r\n"
            "Delimiter=\"\r\nSeparator=\\t\r\nCharSet=DBWINUS0\r\n");

  // An existing file keeps its other sections, keys and CharSet; keys it has change in place.
  dbtest::WriteText(folder_ + "/ITEMS.SCH",
                    "[OTHER]\r\nA=1\r\n[ITEMS]\r\nField1=Old,CHAR,1,0,0\r\nCharSet=ANSIINTL\r\nFoo=1\r\n");
  TFieldArray fixed;
  fixed.Add(Record(1, "Code", 4, 0));
  fixed.Add(Record(2, "Name", 6, 4));
  db_->bDelimited = false;
  db_->Separator = ' ';
  cursor.WriteSchemaFile("items.txt", &fixed, false);
  EXPECT_EQ(dbtest::ReadText(folder_ + "/ITEMS.SCH").substr(0, 13), "[OTHER]\r\nA=1\r") << "not forced: unchanged";
  cursor.WriteSchemaFile("items.txt", &fixed, true);
  // items.txt is matched to the section [ITEMS], without its extension. The keys that section
  // lacked are added after its last one, Foo.
  EXPECT_EQ(dbtest::ReadText(folder_ + "/ITEMS.SCH"),
            "[OTHER]\r\nA=1\r\n[ITEMS]\r\nField1=Code,CHAR,4,0,0\r\nCharSet=ANSIINTL\r\nFoo=1\r\n"
            "Field2=Name,CHAR,6,0,4\r\nFileType=FIXED\r\nDelimiter=\"\r\nSeparator=\\s\r\n");

  // A table name never leads out of the folder.
  for (const char* table : {"../evil.csv", "sub/evil.csv", "a\\b.csv", ".."}) {
    // Forcing rules out an existing file as the reason that nothing is written.
    cursor.WriteSchemaFile(table, &records, true);
    std::string path, section;
    EXPECT_FALSE(TKadroCursor::SchemaFileName(folder_, table, path, section)) << table;
  }
  // The folder lies directly in the home, so a name climbing out with ../ would leave its file
  // here, in capitals.
  EXPECT_FALSE(std::filesystem::exists(InHome("EVIL.SCH")));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/SUB"));
}

TEST_F(SchemaFileTest, TheEngineReadsWhatTheCursorWroteAndReloadsChangedFiles) {
  dbtest::WriteText(folder_ + "/orders.csv", "1;Tea\r\n2;Milk\r\n");
  TFieldArray records;
  records.Add(Record(1, "No", 4));
  records.Add(Record(2, "Item", 20));
  db_->bDelimited = true;
  db_->Separator = ';';
  TKadroCursor cursor(db_.get());
  cursor.WriteSchemaFile("orders.csv", &records, true);
  ASSERT_EQ(cursor.OpenTable("orders", "", 1, 0, false, nullptr), 0) << Details();
  EXPECT_EQ(cursor.Fields.GetItemsInContainer(), 2);
  std::vector<std::string> items;
  TKadroContents value;
  // The first Next stays on the first record, so this loop misses nothing.
  while (cursor.Next()) {
    cursor.ReadField("Item", value);
    items.push_back(value.Narrow());
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Tea", "Milk"}));
  cursor.Close();

  dbtest::WriteText(folder_ + "/orders.csv", "1;Tea\r\n2;Milk\r\n3;Bread and butter\r\n");
  // A file that cannot be read costs only its own table.
  dbtest::WriteText(folder_ + "/broken.csv", "a;b\r\n");
  dbtest::WriteText(folder_ + "/BROKEN.SCH", "[OTHER]\r\nField1=x,CHAR,1,0,0\r\n");
  ASSERT_EQ(cursor.OpenTable("orders", "", 1, 0, false, nullptr), 0) << Details();
  ASSERT_TRUE(cursor.Last());
  cursor.ReadField("Item", value);
  // The row added after the first opening must be seen; data kept from that opening would end at
  // Milk.
  EXPECT_EQ(value.Narrow(), "Bread and butter");
  cursor.Close();
  EXPECT_EQ(cursor.OpenTable("broken", "", 1, 0, false, nullptr), -1);
  EXPECT_NE(Details().find("has no section for broken.csv"), std::string::npos) << Details();
}

TEST_F(DatabaseTest, CursorReadsAndMovesOnlyWhenOpen) {
  const std::string path = InHome("c.db");
  dbtest::RunSqlite(path, "CREATE TABLE t (a TEXT, AZ TEXT); CREATE TABLE e (a TEXT); INSERT INTO t VALUES ('x', 'y');");
  TKadroDatabase db(label_.get());
  db.SetConnection("Driver=SQLITE\r\nDatabase=" + path + "\r\nUtf8FieldNames=TRUE");
  TKadroCursor cursor(&db);
  TKadroContents value("keep");
  EXPECT_FALSE(cursor.ReadField("a", value));
  EXPECT_FALSE(cursor.Next());
  EXPECT_FALSE(cursor.Close());

  ASSERT_EQ(cursor.OpenTable("e", "", 0, 0, false, nullptr), 0);
  // RecordCount is no row count: it is 1 for this empty table and 9999 for the single row below,
  // following the third argument of OpenTable. IsEmpty tells whether there is a record.
  EXPECT_EQ(cursor.RecordCount, 1);
  EXPECT_TRUE(cursor.IsEmpty());
  EXPECT_FALSE(cursor.Next()) << "an empty result has no first record";

  ASSERT_EQ(cursor.OpenTable("t", "", 1, 0, false, nullptr), 0);
  EXPECT_EQ(cursor.RecordCount, 9999);
  EXPECT_EQ(cursor.GetFieldType("a"), 23);
  EXPECT_EQ(cursor.GetFieldType("missing"), 0);
  EXPECT_TRUE(cursor.Next()) << "the first Next stays on the first record";
  EXPECT_TRUE(cursor.ReadField("a", value));
  EXPECT_EQ(value.Narrow(), "x");
  // True does not prove that the column exists: this unknown name succeeds and empties the value,
  // while the one below fails.
  EXPECT_TRUE(cursor.ReadField("not a field", value));
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_FALSE(cursor.ReadField("AZ_N_INT_QUANTITY", value)) << "asked of the engine, which has no such column";
  EXPECT_FALSE(cursor.Next());

  // OpenTable has three outcomes to tell apart: 0 for opened, -1 for an error with details, and 1
  // for a selection the user cancelled.
  EXPECT_EQ(cursor.OpenTable("nope", "", 1, 0, false, nullptr), -1);
  EXPECT_NE(Details().find("Error code: 2711|Database Module"), std::string::npos) << Details();
  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  EXPECT_EQ(cursor.OpenTable("t", "", 2, 0, false, nullptr), 1) << "the selection was cancelled: nothing to read";
  EXPECT_EQ(cursor.RecordCount, 0);
  EXPECT_TRUE(cursor.IsEmpty()) << "a cancelled selection offers no record";
  // The responder is set outside the fixture, so it must be taken back or later dialogs would be
  // cancelled too.
  SetDialogResponder(nullptr);
}

TEST(FieldArray, RecordsCopyAndCompareByName) {
  TKadroField a;
  a.Name = "Code";
  a.SavedVariableName = "Saved";
  a.Type = 3;
  TKadroField copy(a);
  EXPECT_EQ(copy.Type, 3);
  // The saved variable name belongs to the object: a copy starts without one, and assignment
  // leaves the target's own in place.
  EXPECT_TRUE(copy.SavedVariableName.empty());
  TKadroField target;
  target.SavedVariableName = "Mine";
  target = a;
  EXPECT_EQ(target.SavedVariableName, "Mine");

  TFieldArray function = TFieldArray::ForFunction();
  for (int i = 0; i < 512; ++i) EXPECT_TRUE(function.Add(a));
  // A list made for a function is full at 512, and Add reports that by returning false without
  // storing the field.
  EXPECT_FALSE(function.Add(a));
  EXPECT_EQ(function.GetItemsInContainer(), 512);
  TFieldArray cursor;
  for (int i = 0; i < 25; ++i) EXPECT_TRUE(cursor.Add(a));

  TFieldArray list;
  TKadroField b;
  b.Name = "Name";
  list.Add(a);
  list.Add(b);
  TKadroField probe;
  probe.Name = "NAME";
  EXPECT_EQ(list.Find(probe), -1) << "equality compares the bytes";
  probe.Name = "Name";
  EXPECT_EQ(list.Find(probe), 1);
  EXPECT_EQ(list.FindByName("NAME"), -1) << "the name look-up is exact";
  EXPECT_EQ(list.FindByName("Name"), 1);
  list.Destroy(0);
  // Destroying an entry moves the later ones down, so indexes found earlier no longer hold.
  EXPECT_EQ(list[0].Name, "Name");

  TKadroField longName;
  longName.Name = std::string(600, 'x');
  longName.Utf8Name = true;
  EXPECT_EQ(longName.GetAutoName().size(), 511u);
}

}  // namespace
