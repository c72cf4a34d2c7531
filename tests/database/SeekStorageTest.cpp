// The lookup function's record in the label file: round trips in the three forms at the file
// versions where the record changes, the bytes of the block only the compound file carries,
// the readers of old records and the two texts the function hands out.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

#include "functions/FunctionKinds.h"
#include "services/TProfileIO.h"
#include "services/TXmlIO.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using dbtest::DatabaseTest;

// Attaches each slot for both writing and reading, so a record saved through io can be loaded from
// the same object, and a test can inspect or empty a single slot in between. The slots are
// declared before io and so outlive it, which matters because io is given their addresses.
struct Streams {
  std::array<std::stringstream, TIO::kStreamCount> slots;
  TIO io;
  Streams() {
    for (int n = 0; n < TIO::kStreamCount; ++n) {
      io.AttachInStream(n, &slots[n]);
      io.AttachOutStream(n, &slots[n]);
    }
  }
};

enum Form { Binary, Profile, Xml };

class SeekStorageTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // The columns agree with the fields that Filled() lists: Code, Name of 20 and City of 9.
    dbtest::RunSqlite(Home() + "/items.db", "CREATE TABLE Items (Code INTEGER, Name VARCHAR(20), City VARCHAR(9));");
    min_ = Var(1, "Min");
    name_ = Var(10, "Name");
    code_ = Var(11, "Code");
  }
  // The variable is handed to the label's list and the fixture never deletes it; the returned
  // pointer is for use while the label lives.
  TVar* Var(int id, const std::string& name) {
    auto* v = new TVar(label_.get(), id);
    v->LongName = name;
    std::snprintf(v->Name, sizeof v->Name, "%s", name.c_str());
    v->Length = 20;
    label_->Vars.Add(v);
    return v;
  }
  static TKadroField Field(int number, const std::string& name, int length, int offset, bool selected, TVar* v,
                           uint16_t type) {
    TKadroField f;
    f.Number = number;
    f.Name = name;
    f.Length = length;
    f.Offset = offset;
    f.bSelected = selected;
    f.Variable = v;
    // A field without a variable carries the id -1, the same value the file records use.
    f.VariableID = v ? v->ID : -1;
    f.Type = type;
    return f;
  }
  // Gives the members distinctive values, such as SkipRecords 2 and CollectLimit 7, so that one
  // lost on the way through a file shows up as a difference. The offsets follow the table's column
  // order, not the list's: Code at 0, Name at 0 + 10 = 10, City at 10 + 20 = 30.
  std::unique_ptr<TSeekOperator> Filled() {
    auto f = std::make_unique<TSeekOperator>(label_.get(), 4);
    std::strcpy(f->Name, "Lookup");
    f->Database->SetConnection("Driver=SQLITE\r\nDatabase=" + Home() + "/items.db\r\nUtf8FieldNames=TRUE");
    f->Database->Name = "Stock";
    f->TableName = "Items";
    // Unchosen columns first: the two lists of old files keep them in front.
    f->Fields.Add(Field(3, "City", 9, 30, false, nullptr, 1));
    f->Fields.Add(Field(1, "Code", 10, 0, true, code_, 4));
    f->Fields.Add(Field(2, "Name", 20, 10, true, name_, 1));
    // The count is kept apart from the list and has to be set to match it.
    f->nFields = 3;
    f->AddInput(min_);
    f->AddOutput(name_);
    f->AddOutput(code_);
    f->Index = "Code";
    f->AdvancedOrder = "Name DESC";
    f->SeekType = 3;
    f->Lifetime = 2;
    f->SQL = "SELECT Code, Name FROM Items WHERE Code >= :Min";
    f->CustomSQL = true;
    TSeekParam* p = f->Parameters.Create("Code");
    // Relation 2 corresponds to the >= in the SQL above, and the condition's variable is the input
    // Min.
    p->Relation = 2;
    p->Variable = min_;
    f->FieldDefs = "Code INTEGER";
    f->SkipRecords = 2;
    f->bUseFilter = true;
    f->bEnteredForEachRecord = true;
    f->bCollect = true;
    f->CollectLimit = 7;
    std::strcpy(f->CollectSeparator, "#2C");
    f->SavedSelection = "1,3,5";
    return f;
  }
  // Saves in the form and reads back through the kind switch the label reader uses.
  std::unique_ptr<TSeekOperator> RoundTrip(TSeekOperator& f, Form form) {
    // The two flags select the storage form, and both false means the compound file. They must be
    // set before saving and stay the same until the load is done.
    label_->TextForm = form == Profile;
    label_->XmlStorage = form == Xml;
    const TOperator common(label_.get());
    std::unique_ptr<TOperator> back = MakeFunctionOfKind(common, OpDatabaseLookup);
    if (form == Binary) {
      Streams s;
      EXPECT_TRUE(f.Save(s.io));
      EXPECT_TRUE(back->Load(s.io, label_->Vars));
    } else if (form == Profile) {
      const std::string path = InHome("f.ini");
      // A file left by an earlier round trip could otherwise add its old entries to this one.
      std::remove(path.c_str());
      {
        TProfileIO out(path);
        out.SetSection("DBFUNC1", "dbf");
        EXPECT_TRUE(f.Save(out));
        // The text has to be in the file before the second TProfileIO opens the same path.
        out.Flush();
      }
      TProfileIO in(path);
      in.SetSection("DBFUNC1", "dbf");
      EXPECT_TRUE(back->Load(in, label_->Vars));
    } else {
      std::string text;
      {
        TXmlIO out(text);
        EXPECT_TRUE(f.SaveTagged(out));
      }
      TXmlIO in(text, TXmlIO::Read);
      // On the reading side the caller opens the function's tag itself before Load and closes it
      // afterwards.
      in.Createtag("Operator");
      EXPECT_TRUE(back->Load(in, label_->Vars));
      in.CloseCurrentTag();
    }
    // Back to the compound form, so that later saves in the same test are not affected.
    label_->TextForm = label_->XmlStorage = false;
    auto* typed = dynamic_cast<TSeekOperator*>(back.get());
    EXPECT_NE(typed, nullptr);
    // Ownership moves to the returned pointer only when the cast succeeded. Otherwise back still
    // deletes the object and the caller gets null, which the tests check before using it.
    if (typed) back.release();
    return std::unique_ptr<TSeekOperator>(typed);
  }

  TVar* min_ = nullptr;
  TVar* name_ = nullptr;
  TVar* code_ = nullptr;
};

// The parameter is the file version together with the storage form.
class SeekRoundTrip : public SeekStorageTest, public ::testing::WithParamInterface<std::tuple<int, Form>> {};

TEST_P(SeekRoundTrip, KeepsWhatTheVersionHolds) {
  const auto [version, form] = GetParam();
  label_->Version = version;
  if (version <= 24) {
    // The definition lives in the label's own list then, found by name.
    auto shared = std::make_shared<TKadroDatabase>(label_.get());
    shared->SetConnection("Driver=SQLITE\r\nDatabase=" + Home() + "/items.db\r\nUtf8FieldNames=TRUE");
    shared->Name = "Stock";
    label_->Databases.push_back(shared);
  }
  auto f = Filled();
  auto back = RoundTrip(*f, form);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Database->Name, "Stock");
  EXPECT_EQ(back->Database->Alias, f->Database->Alias);
  EXPECT_EQ(back->TableName, "Items");
  ASSERT_EQ(back->nFields, 3);
  ASSERT_EQ(back->Fields.GetItemsInContainer(), 3);
  const char* names[] = {"City", "Code", "Name"};
  // In the order of names: City was never chosen and has no variable, Code and Name are bound to
  // theirs.
  const TVar* vars[] = {nullptr, code_, name_};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const TKadroField& got = back->Fields[i];
    const TKadroField& had = f->Fields[i];
    EXPECT_EQ(got.Name, names[i]);
    EXPECT_EQ(got.bSelected, had.bSelected);
    EXPECT_EQ(got.Variable, vars[i]);
    EXPECT_EQ(got.VariableID, vars[i] ? vars[i]->ID : -1);
    // Version 22 keeps only the names, the choice and the variables of the fields, so numbers,
    // lengths and types are compared from 23 on.
    if (version >= 23) {
      EXPECT_EQ(got.Number, had.Number);
      EXPECT_EQ(got.Length, had.Length);
      EXPECT_EQ(got.Type, had.Type);
    }
  }
  if (version >= 28) {
    EXPECT_EQ(back->Fields[0].Offset, 30);
    EXPECT_EQ(back->Fields[2].Offset, 10);
  } else if (version >= 23) {
    // Older files compute the offsets from the lengths.
    EXPECT_EQ(back->Fields[0].Offset, 0);
    // The sum follows the order of the list, not of the table: City takes 9, so Code starts at 9,
    // and Code takes 10, so Name starts at 19.
    EXPECT_EQ(back->Fields[1].Offset, 9);
    EXPECT_EQ(back->Fields[2].Offset, 19);
  }
  EXPECT_EQ(back->FieldsUnbound, version <= 22);
  EXPECT_EQ(back->Index, "Code");
  EXPECT_EQ(back->AdvancedOrder, "Name DESC");
  EXPECT_EQ(back->SeekType, 3);
  EXPECT_EQ(back->Lifetime, 2);
  EXPECT_EQ(back->SQL, f->SQL);
  EXPECT_TRUE(back->CustomSQL);
  ASSERT_EQ(back->Parameters.GetItemsInContainer(), 1);
  EXPECT_EQ(back->Parameters[0]->Variable, min_);
  EXPECT_EQ(back->Parameters[0]->Relation, 2);
  EXPECT_EQ(back->FieldDefs, "Code INTEGER");
  // SkipRecords entered the record with version 25; before that it reads as 0 although 2 was set.
  EXPECT_EQ(back->SkipRecords, version >= 25 ? 2 : 0);
  EXPECT_EQ(back->SavedSelection, form == Binary ? "1,3,5" : "") << "only the compound file keeps the selection";
  EXPECT_TRUE(back->bUseFilter);
  EXPECT_TRUE(back->bEnteredForEachRecord);
  EXPECT_TRUE(back->bCollect);
  EXPECT_EQ(back->CollectLimit, 7);
  EXPECT_STREQ(back->CollectSeparator, "#2C");
  EXPECT_EQ(back->OutVars.Size(), 2u);
}

// The versions sit on both sides of each change: 22 has the two field lists, 24 is the last to
// look the definition up in the label, 25 the first with SkipRecords, 27 the last to compute
// offsets and 28 the first to store them. With three forms this makes 15 runs.
INSTANTIATE_TEST_SUITE_P(Versions, SeekRoundTrip,
                         ::testing::Combine(::testing::Values(22, 24, 25, 27, 28), ::testing::Values(Binary, Profile, Xml)));

TEST_F(SeekStorageTest, CompoundBlockBytes) {
  auto f = Filled();
  Streams s;
  f->Save(s.io);
  // A value is a tag byte followed by its data, with the low byte first: 06 stands before a
  // four-byte number, 0a before a text's four-byte length, 08 before a one-byte flag.
  const std::string zeroLong = "0600000000";
  std::string reserved;
  for (int i = 0; i < 4; ++i) reserved += zeroLong;
  // Tag 01 stands before a raw block: the length 50 hex is 80 bytes, which are 160 hex digits.
  reserved += "0150000000" + std::string(160, '0');
  EXPECT_EQ(kadro::test::Hex(s.slots[6].str()), reserved);
  // The definition's connection and the field definitions go first; the engine's selection
  // text follows.
  const std::string connection = f->Database->Connection;
  char length[16];
  // Only the lowest length byte is filled in, so the connection text, home path included, has to
  // stay below 256 bytes.
  std::snprintf(length, sizeof length, "0a%02x000000", static_cast<unsigned>(connection.size()));
  EXPECT_EQ(kadro::test::Hex(s.slots[17].str()), length + kadro::test::Hex(connection) + "0a0c000000" + kadro::test::Hex("Code INTEGER") + "0a05000000" +
                                                      kadro::test::Hex("1,3,5"));
  std::string texts;
  // Twenty empty texts, each a tag and a zero length.
  for (int i = 0; i < 20; ++i) texts += "0a00000000";
  EXPECT_EQ(kadro::test::Hex(s.slots[7].str()), texts);
  EXPECT_EQ(kadro::test::Hex(s.slots[10].str()), "0801");
  // Two set flags, the limit 7, then the separator as the three characters it was given, not
  // converted.
  EXPECT_EQ(kadro::test::Hex(s.slots[11].str()), "0801" "0801" "0607000000" "0a03000000" + kadro::test::Hex("#2C"));
}

TEST_F(SeekStorageTest, OldRecordsTakeTheirDefaults) {
  // A version-25 record that stops after SkipRecords: no block, no filter or collect streams.
  label_->Version = 25;
  auto f = Filled();
  // The value -1 makes the reader look for a lifetime elsewhere; the condition's variable Min
  // offers 5.
  f->Lifetime = -1;
  min_->Lifetime = 5;
  Streams s;
  f->Save(s.io);
  // Emptying a slot makes its part of the record missing while the other slots stay readable. Load
  // still has to succeed and fall back to defaults.
  for (int n : {6, 7, 10, 11}) s.slots[n].str("");
  s.slots[17].str("");
  s.slots[28].str("");
  const TOperator common(label_.get());
  auto back = MakeFunctionOfKind(common, OpDatabaseLookup);
  ASSERT_TRUE(back->Load(s.io, label_->Vars));
  auto& g = dynamic_cast<TSeekOperator&>(*back);
  EXPECT_EQ(g.AdvancedOrder, "");
  EXPECT_EQ(g.SavedSelection, "");
  EXPECT_TRUE(g.bUseFilter) << "a function with conditions filters";
  EXPECT_FALSE(g.bEnteredForEachRecord);
  EXPECT_FALSE(g.bCollect);
  EXPECT_EQ(g.CollectLimit, 10);
  EXPECT_STREQ(g.CollectSeparator, "");
  EXPECT_EQ(g.Lifetime, 5) << "an old lifetime comes from the condition's variable";
}

// Writes a record by hand, since the order of the calls is the file layout: common part,
// definition, table, field count, fields, then the rest. A change to the record's layout for this
// version has to be repeated here.
TEST_F(SeekStorageTest, FieldsPast512AreReadAndDropped) {
  label_->Version = 28;
  Streams s;
  // A plain TOperator saves just the common part; setting its kind makes that part pass for a
  // lookup's.
  TOperator plain(label_.get(), 4);
  plain.OperatorKind = OpDatabaseLookup;
  plain.Save(s.io);
  TKadroDatabase db(label_.get());
  db.Write(s.io);
  s.io.WriteString("Items");
  s.io.WriteInt(600);
  for (int i = 0; i < 600; ++i) {
    // Per field: number, name, length, offset, chosen flag and variable id, with the type on
    // sub-stream 20.
    s.io.WriteInt(i);
    s.io.WriteString("F" + std::to_string(i));
    s.io.WriteInt(1);
    s.io.WriteInt(i);
    s.io.WriteBool(false);
    s.io.WriteInt(-1);
    s.io.WriteSubStream(20, [&] { s.io.WriteUShort(1); });
  }
  s.io.WriteString("");     // Index
  s.io.WriteInt(1);         // SeekType
  s.io.WriteInt(1);         // Lifetime
  s.io.WriteString("SQL");  // SQL
  s.io.WriteBool(false);    // CustomSQL
  s.io.WriteInt(0);         // conditions
  s.io.WriteBool(false);    // ASCIIDefined
  s.io.WriteLong(4);        // SkipRecords (FieldDefs, on its sub-stream, is missing)
  const TOperator common(label_.get());
  auto back = MakeFunctionOfKind(common, OpDatabaseLookup);
  ASSERT_TRUE(back->Load(s.io, label_->Vars));
  auto& g = dynamic_cast<TSeekOperator&>(*back);
  EXPECT_EQ(g.nFields, 512);
  EXPECT_EQ(g.Fields.GetItemsInContainer(), 512);
  // The first 512 are kept, so the last one has index 511 and the name F511.
  EXPECT_EQ(g.Fields[511].Name, "F511");
  EXPECT_EQ(g.SQL, "SQL") << "the records past the limit were read, not left in the way";
  EXPECT_EQ(g.SkipRecords, 4);
}

TEST_F(SeekStorageTest, TwoListsOfOldFilesMarkRepeatedVariables) {
  label_->Version = 22;
  Streams s;
  TSeekOperator f(label_.get(), 4);
  f.TableName = "Items";
  f.Save(s.io);  // the common part and the definition's name, to borrow their bytes
  Streams old;
  TOperator plain(label_.get(), 4);
  plain.OperatorKind = OpDatabaseLookup;
  plain.Save(old.io);
  // At this version the record names its definition only. The test adds none called Stock to the
  // label's list, and the load is still expected to succeed.
  old.io.WriteString("Stock");
  old.io.WriteString("Items");
  // The first list holds the unchosen columns by name alone; the second, of three, pairs each name
  // with a variable id. Together they give the four fields expected below.
  old.io.WriteInt(1);
  old.io.WriteString("City");
  old.io.WriteInt(3);
  // No chosen flag is stored, so it is derived from the ids. Code is the first in this list with
  // -1 and counts as chosen, Name repeats -1 and does not, Other has 10, the id of the fixture's
  // variable Name, and gets bound to it.
  for (auto [name, id] : {std::pair<const char*, int>{"Code", -1}, {"Name", -1}, {"Other", 10}}) {
    old.io.WriteString(name);
    old.io.WriteInt(id);
  }
  old.io.WriteString("");        // Index
  old.io.WriteInt(1);            // SeekType
  old.io.WriteInt(1);            // Lifetime
  old.io.WriteString("SELECT");  // SQL
  old.io.WriteBool(false);       // CustomSQL
  old.io.WriteInt(0);            // conditions
  old.io.WriteBool(false);       // ASCIIDefined
  const TOperator common(label_.get());
  auto back = MakeFunctionOfKind(common, OpDatabaseLookup);
  ASSERT_TRUE(back->Load(old.io, label_->Vars));
  auto& g = dynamic_cast<TSeekOperator&>(*back);
  ASSERT_EQ(g.nFields, 4);
  // The first entry of the second list only sees the first list's record; the second sees an
  // earlier -1 too.
  EXPECT_TRUE(g.Fields[1].bSelected);
  EXPECT_EQ(g.Fields[1].VariableID, -1);
  EXPECT_FALSE(g.Fields[2].bSelected);
  EXPECT_TRUE(g.Fields[3].bSelected);
  EXPECT_EQ(g.Fields[3].Variable, name_);
  // The record has no conditions, so the default for a missing filter flag is off.
  EXPECT_FALSE(g.bUseFilter);
}

TEST_F(SeekStorageTest, DescriptionTextAndDriverText) {
  auto f = Filled();
  char small[10] = "keep";
  // With too little room the call returns the length it needs, without the terminating zero, and
  // leaves the buffer untouched; 0 means the text was written.
  const int needed = f->GetDescriptionText(small, 10, false);
  const std::string text = "FuncName=Lookup\r\nFuncDatabase=" + f->Database->Alias + "\r\nFuncDatabaseName=Stock\r\nFuncTable=Items\r\nFuncSQL=" +
                           f->SQL + "\r\n";
  EXPECT_EQ(needed, static_cast<int>(text.size()));
  EXPECT_STREQ(small, "keep");
  std::vector<char> big(512, '\0');
  EXPECT_EQ(f->GetDescriptionText(big.data(), 512, false), 0);
  EXPECT_EQ(std::string(big.data()), text);

  std::string driver;
  TVar seven(label_.get(), 7);
  f->AddOutput(&seven);
  f->GetVariableDriverText(&seven, driver);
  // After the two escapes and # come three digits giving the length of the id, then the id padded
  // to at least three digits: 7 gives 003 and 007, 1234 gives 004 and 1234.
  EXPECT_EQ(driver, "\x1b\x1b#003007");
  TVar big1234(label_.get(), 1234);
  f->AddOutput(&big1234);
  f->GetVariableDriverText(&big1234, driver);
  EXPECT_EQ(driver, "\x1b\x1b#0041234");
  f->GetVariableDriverText(min_, driver);
  EXPECT_EQ(driver, "") << "an input is no output of the function";
  // Both variables live on the stack and go before f does, so they have to leave its output list
  // first.
  f->OutVars.Remove(&seven, false);
  f->OutVars.Remove(&big1234, false);
}

}  // namespace
