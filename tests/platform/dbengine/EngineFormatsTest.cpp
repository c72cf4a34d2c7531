// The engine's own texts: the record selection it hands its client, and the field definitions
// of text tables without a schema, as its editor writes them and the text backend reads them.
#include <gtest/gtest.h>

#include "platform/dbengine/DbRecordSelection.h"
#include "platform/dbengine/DbResultCursor.h"
#include "platform/dbengine/TextBackend.h"
#include "platform/dbengine/TextFieldDefs.h"
#include "tests/support/KadroFixture.h"

namespace {

using namespace kadro::platform::dbengine;

TEST(RecordSelectionText, ReadsWhatItWritesAndSkipsWhatIsNoItem) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"1*2,3,5*4", "1*2,3,5*4"},
      {"5*4, 1*2 ,3*1", "1*2,3,5*4"},  // ascending, quantity 1 unwritten
      {"3,3*7", "3*7"},                 // a record once, its last quantity
      {"0,-2,x,4*,7*y,8*0,9", "8,9"},   // positions from 1; quantities kept within 1..999999
      {"2*9999999999,6*1000000", "6*999999"},
      {"1234567890", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DbRecordSelection::Parse(in).Text(), out) << in;

  DbRecordSelection s = DbRecordSelection::Parse("2*3,4");
  EXPECT_EQ(s.QuantityOf(2), 3);
  EXPECT_EQ(s.QuantityOf(4), 1);
  EXPECT_EQ(s.QuantityOf(3), 0);
  s.Remove(2);
  s.Set(1, 5);
  EXPECT_EQ(s.Text(), "1*5,4");
}

TEST(TextFieldDefinitions, RoundTripByteExact) {
  TextFieldDefs d;
  d.Table = "orders";
  d.Delimited = true;
  d.Separator = '\t';
  d.Delimiter = '\'';
  d.FirstLineNames = true;
  d.Fields = {{"Code", "INTEGER", 4, 99}, {"Name, full", "CHAR", 30, 0}, {"Say \"hi\"", "CHAR", 5, 0}};
  const std::string text = d.Text();
  EXPECT_EQ(text,
            "Table=orders\r\nField1=Code,INTEGER,4,0,0\r\nField2=\"Name, full\",CHAR,30,0,5\r\n"
            "Field3=\"Say \"\"hi\"\"\",CHAR,5,0,36\r\nFileType=VARYING\r\nDelimiter='\r\nSeparator=\\t\r\n"
            "FirstLine=NAMES\r\n");
  TextFieldDefs back;
  std::string error;
  ASSERT_TRUE(TextFieldDefs::Parse(text, back, error)) << error;
  EXPECT_EQ(back.Text(), text);
  d.Fields[0].Offset = 0;  // a delimited table's offsets run on
  d.Fields[1].Offset = 5;
  d.Fields[2].Offset = 36;
  EXPECT_EQ(back, d);

  // Fixed width keeps the offsets given; a blank separator is written as \s.
  TextFieldDefs fixed;
  fixed.Delimited = false;
  fixed.Separator = ' ';
  fixed.Fields = {{"A", "CHAR", 3, 10}, {"B", "CHAR", 2, 0}};
  ASSERT_TRUE(TextFieldDefs::Parse(fixed.Text(), back, error));
  EXPECT_EQ(back, fixed);
  EXPECT_NE(fixed.Text().find("Separator=\\s\r\n"), std::string::npos);
}

TEST(TextFieldDefinitions, RefusesDefinitionsWithoutUsableFields) {
  const char* bad[] = {"", "FileType=FIXED\r\n", "Field1=,CHAR,4,0,0\r\n", "Field1=A,CHAR\r\n"};
  for (const char* text : bad) {
    TextFieldDefs out;
    std::string error;
    EXPECT_FALSE(TextFieldDefs::Parse(text, out, error)) << text;
    EXPECT_FALSE(error.empty());
  }
  // Numbering ends at its first gap.
  TextFieldDefs out;
  std::string error;
  ASSERT_TRUE(TextFieldDefs::Parse("field1=A,CHAR,1,0,0\r\nFIELD3=C,CHAR,1,0,0\r\n", out, error));
  EXPECT_EQ(out.Fields.size(), 1u);
}

class TextDefinitionsTest : public kadro::test::KadroTest {
 protected:
  std::vector<std::vector<std::string>> ReadAll(const std::shared_ptr<DbBackend>& backend, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    DbResultCursor cursor(backend, sql, {});
    std::string error;
    EXPECT_TRUE(cursor.Activate(error)) << error;
    std::vector<std::string> row;
    for (bool on = !cursor.Eof(); on; on = cursor.Next(error))
      if (cursor.RowValues(row)) rows.push_back(row);
    return rows;
  }
};

TEST_F(TextDefinitionsTest, ATableWithoutSchemaReadsByItsDefinitionsUntilASchemaComes) {
  WriteFile(InHome("t/items.txt"), "  1Tea  \r\n 22Milk \r\n");
  std::string error;
  auto made = MakeDbBackend(DbConnectionText("Driver=TEXT\r\nDatabase=" + InHome("t")), error);
  ASSERT_TRUE(made) << error;
  auto* text = static_cast<TextBackend*>(made.get());
  EXPECT_FALSE(text->HasSchema("items"));
  // Without definitions the first line names the fields.
  std::vector<DbColumn> columns;
  ASSERT_TRUE(text->ListColumns("items", columns, error)) << error;
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].Name, "  1Tea  ");

  TextFieldDefs d;
  d.Delimited = false;
  d.Fields = {{"Code", "INTEGER", 3, 0}, {"Name", "CHAR", 5, 3}};
  text->SetDefinitions("items.txt", d.Text());
  EXPECT_TRUE(text->HasDefinitions("ITEMS"));
  columns.clear();
  ASSERT_TRUE(text->ListColumns("items", columns, error)) << error;
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[1].Name, "Name");
  EXPECT_EQ(columns[0].Type, DbInteger);
  EXPECT_EQ(ReadAll(made, "SELECT * FROM items"),
            (std::vector<std::vector<std::string>>{{"1", "Tea"}, {"22", "Milk"}}));

  // A first line of names is passed over when the definitions say so.
  WriteFile(InHome("t/items.txt"), "COD NAME \r\n  1Tea  \r\n");
  d.FirstLineNames = true;
  text->SetDefinitions("items", d.Text());
  EXPECT_EQ(ReadAll(made, "SELECT Code, Name FROM items"), (std::vector<std::vector<std::string>>{{"1", "Tea"}}));

  // A schema file wins over the definitions.
  WriteFile(InHome("t/ITEMS.SCH"), "[ITEMS]\r\nField1=Whole,CHAR,9,0,0\r\nFileType=FIXED\r\n");
  EXPECT_TRUE(text->HasSchema("items"));
  EXPECT_EQ(ReadAll(made, "SELECT Whole FROM items"),
            (std::vector<std::vector<std::string>>{{"COD NAME"}, {"  1Tea"}}));
}

}  // namespace
