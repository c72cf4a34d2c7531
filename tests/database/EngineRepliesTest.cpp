// What the definition makes of the engine's replies, with an engine that answers what a test
// needs: legacy file tables and field lists with missing or oversized lengths.
#include <gtest/gtest.h>

#include "platform/core/TextConv.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/servers/DbEngineServer.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using dbtest::DatabaseTest;

// Stands in for the engine's database object. Results go out through the pointers the caller
// passes in args, so the positions and types used here must match the caller's: 201 writes its
// text to args[1], 202 a number to args[1] and its text to args[2].
class ScriptedDatabase : public TAutoDispatch {
 public:
  TAutoVal Invoke(int32_t id, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    if (id == 16) return TAutoVal(int32_t{0});
    if (id == 201) *args[1].Get<std::u16string*>() = u"A.DB,\"B c.dbf\",C.TXT";
    // Each entry reads name, type, length, offset. The first name is quoted because it holds a
    // comma. The lengths 0 and 300 and the empty Delimiter are the replies the definition has to
    // correct.
    if (id == 202) {
      *args[2].Get<std::u16string*>() = kadro::platform::BytesToUnits(
          "Field1=\"Län,ge\",1,0,0\r\nField2=B,23,300,0\r\nField3=C,9,5,0\r\nField4=D,1,4,7\r\nDelimited=TRUE\r\n"
          "Delimiter=\r\nSeparator=;\r\n");
      *args[1].Get<int32_t*>() = 1;
    }
    return TAutoVal(int32_t{0});
  }
};

class ScriptedSession : public TAutoDispatch {
 public:
  TAutoVal Invoke(int32_t id, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    if (id == 4) return TAutoVal(std::shared_ptr<TAutoDispatch>(std::make_shared<ScriptedDatabase>()));
    if (id == 202) *args[0].Get<std::u16string*>() = u"Driver=DBASE\r\nDatabase=/data";
    return TAutoVal(int32_t{0});
  }
};

class EngineRepliesTest : public DatabaseTest {
 protected:
  // The scripted session is registered before the base set-up, so a session created there already
  // comes from it.
  void SetUp() override {
    kadro::platform::RegisterAutoServer(TISessionProxy::ProgId, [] { return std::make_shared<ScriptedSession>(); });
    DatabaseTest::SetUp();
  }
  // The registration outlasts the fixture: without putting the real session server back, later
  // tests in the same process would get the scripted replies.
  void TearDown() override {
    DatabaseTest::TearDown();
    kadro::platform::RegisterAutoServer(TISessionProxy::ProgId,
                                        [] { return std::make_shared<kadro::platform::DbSessionServer>(); });
  }
};

TEST_F(EngineRepliesTest, LegacyTableNamesLoseTheirExtensions) {
  TKadroDatabase db(label_.get());
  EXPECT_EQ(db.DriverType, "DBASE");
  EXPECT_FALSE(db.EngineFlag);
  // Only the .DB and .dbf endings are dropped; C.TXT keeps its own, and each name comes back in
  // quotes.
  EXPECT_EQ(db.GetTableList(), "\"A\",\"B c\",\"C.TXT\"");
  db.DriverType = "SQLITE";
  EXPECT_EQ(db.GetTableList(), "A.DB,\"B c.dbf\",C.TXT") << "other drivers get the engine's text";
}

TEST_F(EngineRepliesTest, FieldListsGetLengthsAndRunningOffsets) {
  TKadroDatabase db(label_.get());
  db.Utf8FieldNames = true;
  TFieldArray values;
  std::vector<TKadroField> records;
  bool needsQuery = false;
  EXPECT_EQ(db.GetFields("t", &values, &records, &needsQuery), "Län,ge,B,C,D");
  EXPECT_TRUE(needsQuery);
  ASSERT_EQ(values.GetItemsInContainer(), 4);
  struct Expect {
    const char* name;
    int32_t length, offset;
    uint16_t type;
  };
  // A length of 0 becomes 32 and 300 is capped at 255, but offsets run on the uncapped length: B
  // starts at 0 + 32 = 32 and C at 32 + 300 = 332. D brings its own offset 7, which wins over the
  // running 337.
  const Expect expected[] = {{"Län,ge", 32, 0, 1}, {"B", 255, 32, 23}, {"C", 5, 332, 9}, {"D", 4, 7, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(values[i].Name, expected[i].name);
    EXPECT_EQ(values[i].Number, i + 1);
    EXPECT_EQ(values[i].Length, expected[i].length) << i;
    EXPECT_EQ(values[i].Offset, expected[i].offset) << i;
    EXPECT_EQ(values[i].Type, expected[i].type);
    EXPECT_TRUE(values[i].bSelected);
    EXPECT_TRUE(values[i].Utf8Name);
    EXPECT_FALSE(records[static_cast<size_t>(i)].bSelected);
  }
  EXPECT_TRUE(db.bDelimited);
  EXPECT_EQ(db.Delimiter, '"');
  EXPECT_EQ(db.Separator, ';');
}

}  // namespace
