/*
 * Checks the database engine from its text helpers up to the automation objects that scripts call.
 * The helper tests need no database; the others run on a small SQLite file that the fixture builds
 * anew for each test. A connection text picks the backend, a cursor runs one reading statement on
 * it, and the session server offers the same engine through numbered members. Errors come back as
 * false with a text from the backends and cursors, but as TXOwl exceptions through automation.
 */
#include <gtest/gtest.h>

#include <thread>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "platform/core/TextConv.h"
#include "platform/dbengine/DbBackend.h"
#include "platform/dbengine/DbResultCursor.h"
#include "platform/dbengine/OdbcBackend.h"
#include "platform/dbengine/SqliteBackend.h"
#include "platform/dbengine/TextBackend.h"
#include "platform/framework/TXOwl.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/ole/TAutoProxy.h"
#include "tests/support/KadroFixture.h"

namespace {

using namespace kadro::platform::dbengine;
using kadro::platform::Utf16ToUtf8;
using kadro::platform::Utf8ToUtf16;

TEST(DbEngineTexts, PasswordsAreRedacted) {
  const std::pair<const char*, const char*> cases[] = {
      {"DRIVER={x};PWD=secret;UID=u", "DRIVER={x};PWD=***;UID=u"},
      {"Driver=ODBC\r\nPassword=se;cret\r\nUser=u", "Driver=ODBC\r\nPassword=***;cret\r\nUser=u"},
      {"pwd={a;b}}c};UID=u", "pwd=***;UID=u"},
      {"NewPassword=x", "NewPassword=x"},
      {"no secret here", "no secret here"},
  };
  // A braced value ends at its single closing brace, since "}}" stands for a brace inside it, so
  // all of "{a;b}}c}" is hidden. The key must match as a whole, which leaves NewPassword alone.
  for (const auto& [in, out] : cases) EXPECT_EQ(RedactSecrets(in), out) << in;
}

TEST(DbEngineTexts, OnlyOneStatementRuns) {
  const std::pair<const char*, bool> cases[] = {
      {"SELECT 1", false},          {"SELECT 1;  ", false},         {"SELECT 1; DROP TABLE t", true},
      {"SELECT ';x' FROM t", false}, {"SELECT \"a;b\" FROM t", false}, {"SELECT [a;b] FROM t", false},
      {"SELECT 1 -- ; x", false},   {"SELECT 1 /* ; */", false},     {"SELECT 'it''s;'; SELECT 2", true},
  };
  // A semicolon counts only outside quotes, brackets and comments, and only if something follows
  // it. In 'it''s;' the doubled quote keeps the text open, so the semicolon after it is the one
  // that separates SELECT 2.
  for (const auto& [sql, second] : cases) EXPECT_EQ(HasSecondStatement(sql), second) << sql;
}

TEST(DbEngineTexts, LiteralsForDriversWithoutParameters) {
  bool ok = false;
  // Placeholders are filled from left to right, and the one inside quotes is not counted. Quotes
  // within a text are doubled. A Number that does not read as one, such as "0 OR 1=1", is written
  // as quoted text and so cannot change the condition, while -4.5 stays bare.
  EXPECT_EQ(SpliceLiterals("a = ? AND b = ? AND c = '?' AND d = ?",
                           {{DbParam::Text, "O'Neil"}, {DbParam::Number, "0 OR 1=1"}, {DbParam::Number, "-4.5"}}, ok),
            "a = 'O''Neil' AND b = '0 OR 1=1' AND c = '?' AND d = -4.5");
  EXPECT_TRUE(ok);
  // One placeholder and no value for it: the mismatch is reported through ok.
  SpliceLiterals("a = ?", {}, ok);
  EXPECT_FALSE(ok);
}

TEST(DbEngineTexts, TypesFromDeclarations) {
  struct Case {
    const char* declared;
    uint16_t type;
    int32_t length;
  };
  const Case cases[] = {{"VARCHAR(20)", 23, 20}, {"TEXT", 23, 255}, {"CHAR(4)", 1, 4}, {"NVARCHAR(9)", 24, 9},
                        {"INTEGER", 3, 11},     {"DATE", 9, 10},    {"TIME", 10, 8},   {"DATETIME", 11, 19},
                        {"DECIMAL(8,2)", 6, 20}, {"CLOB", 15, 255}, {"UUID", 38, 38},  {"", 0, 255},
                        {"VARCHAR(4000)", 23, 255}};
  for (const Case& c : cases) {
    // The starting values 99 and -1 occur in no case, so an output left unwritten would show.
    uint16_t type = 99;
    int32_t length = -1;
    TypeFromDeclaration(c.declared, type, length);
    EXPECT_EQ(type, c.type) << c.declared;
    // A declared length is kept up to 255, so VARCHAR(4000) gives 255, as does TEXT without a
    // length. For DECIMAL(8,2) the length is 20, whatever the digits in brackets say.
    EXPECT_EQ(length, c.length) << c.declared;
  }
}

class DbEngineTest : public kadro::test::KadroTest {
 protected:
  // Builds the table through SQLite itself, so that the engine under test has no part in making
  // its own data. The connection is closed before a backend opens the file. Row 4 holds a NULL for
  // the check that it reads as empty text.
  void SetUp() override {
    KadroTest::SetUp();
    path_ = InHome("t.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t (n INTEGER, s VARCHAR(5)); INSERT INTO t VALUES (1,'a'),(2,'b'),(3,'c'),(4,NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::string path_;
};

TEST_F(DbEngineTest, CursorMovesBackAndToBookmarksOverAForwardOnlyStatement) {
  std::string error;
  auto backend = MakeDbBackend(DbConnectionText("Driver=SQLITE\r\nDatabase=" + path_), error);
  ASSERT_TRUE(backend) << error;
  // The parameter leaves the rows 2, 3 and 4 to move over.
  DbResultCursor cursor(backend, "SELECT n, s FROM t WHERE n >= ? ORDER BY n", {{DbParam::Number, "2"}});
  ASSERT_TRUE(cursor.Activate(error)) << error;
  std::string value;
  auto at = [&] {
    cursor.Value("n", value);
    return value;
  };
  EXPECT_EQ(at(), "2");
  // Prior on the first row fails and sets Bof but stays on row 2: the Next that follows lands on
  // row 3, where the bookmark is taken.
  EXPECT_FALSE(cursor.Prior(error));
  EXPECT_TRUE(cursor.Bof());
  EXPECT_TRUE(cursor.Next(error));
  const int32_t mark = cursor.Bookmark();
  EXPECT_TRUE(cursor.Last(error));
  EXPECT_EQ(at(), "4");
  EXPECT_EQ(cursor.Value("S", value), 0) << "column names ignore case";
  EXPECT_EQ(value, "") << "NULL reads empty";
  // The end differs from the start: Next past row 4 leaves no current row, so Value answers 1, and
  // the following Prior comes back to row 4 and not to row 3.
  EXPECT_FALSE(cursor.Next(error));
  EXPECT_TRUE(cursor.Eof());
  EXPECT_EQ(cursor.Value("n", value), 1) << "no row past the end";
  EXPECT_TRUE(cursor.Prior(error));
  EXPECT_EQ(at(), "4");
  EXPECT_TRUE(cursor.Prior(error));
  EXPECT_EQ(at(), "3");
  // The bookmark still leads to row 3 after the cursor has been to the end and back.
  EXPECT_TRUE(cursor.GotoBookmark(mark, error));
  EXPECT_EQ(at(), "3");
  EXPECT_TRUE(cursor.First(error));
  EXPECT_EQ(at(), "2");
  cursor.Close();

  // The closed cursor's statement is reused by the next one of the same text.
  DbResultCursor again(backend, "SELECT n, s FROM t WHERE n >= ? ORDER BY n", {{DbParam::Number, "4"}});
  ASSERT_TRUE(again.Activate(error));
  again.Value("n", value);
  EXPECT_EQ(value, "4");
  // The parameter changed from "2" to "4" but the statement text did not, so one prepared
  // statement serves both cursors. This depends on the Close above.
  EXPECT_EQ(backend->PreparedCount(), 1u);

  // Refused for its second statement, although the first one merely reads.
  DbResultCursor two(backend, "SELECT 1; DELETE FROM t", {});
  EXPECT_FALSE(two.Activate(error));
  for (const char* sql : {"DELETE FROM t", "ATTACH DATABASE 'other.db' AS o", "PRAGMA user_version = 3"}) {
    DbResultCursor write(backend, sql, {});
    EXPECT_FALSE(write.Activate(error)) << sql;
  }

  // The same holds for the in-memory tables of text files, which the engine itself writes.
  WriteFile(InHome("text/a.csv"), "x,y\n1,2\n");
  auto text = MakeDbBackend(DbConnectionText("Driver=TEXT\r\nDatabase=" + InHome("text") + "\r\nFileMask=*.csv"), error);
  DbResultCursor read(text, "SELECT y FROM a", {});
  ASSERT_TRUE(read.Activate(error)) << error;
  read.Value("y", value);
  EXPECT_EQ(value, "2");
  const std::string attached = InHome("text/made.db");
  DbResultCursor attach(text, "ATTACH DATABASE '" + attached + "' AS o", {});
  EXPECT_FALSE(attach.Activate(error));
  // Looks at the disk as well as at the answer: the refused statement has left no file behind.
  EXPECT_FALSE(std::filesystem::exists(attached));
  DbResultCursor drop(text, "DROP TABLE a", {});
  EXPECT_FALSE(drop.Activate(error));
}

TEST_F(DbEngineTest, AQueryThatNeverAnswersEndsAtTheTimeLimit) {
  // A recursive view that never yields a row: without a limit the lookup would wait for ever.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE VIEW endless AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
                         "SELECT x AS n, 'a' AS s FROM r WHERE x < 0;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // The limit is shared beyond this test, so the old value is kept and put back at the end.
  const auto kept = QueryTimeLimit();
  SetQueryTimeLimit(std::chrono::milliseconds(300));
  std::string error;
  auto backend = MakeDbBackend(DbConnectionText("Driver=SQLITE\r\nDatabase=" + path_), error);
  ASSERT_TRUE(backend) << error;
  DbResultCursor endless(backend, "SELECT n, s FROM endless", {});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(endless.Activate(error));
  // The bound is far above the 300 ms limit because it has to show that the query ends, not how
  // exactly, even on a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // Makes sure the time limit ended the query and not some other failure, such as a bad statement.
  EXPECT_NE(error.find("was ended"), std::string::npos) << error;
  // A query within the limit answers as before, on the same connection.
  DbResultCursor table(backend, "SELECT n, s FROM t ORDER BY n", {});
  EXPECT_TRUE(table.Activate(error)) << error;
  SetQueryTimeLimit(kept);
}

// A database another program is writing (here holding it locked for a moment) is waited for,
// and the lookup then reads it; it does not fail at once.
TEST_F(DbEngineTest, ALookupWaitsForADatabaseLockedForAMoment) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &writer), SQLITE_OK);
  // The exclusive transaction keeps other connections from reading until the COMMIT, which the
  // thread sends after 300 ms. Row 5 is visible to others only from then on, so finding it proves
  // that the lookup waited.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; INSERT INTO t VALUES (5,'e');", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(writer, "COMMIT;", nullptr, nullptr, nullptr);
  });
  std::string error;
  auto backend = MakeDbBackend(DbConnectionText("Driver=SQLITE\r\nDatabase=" + path_), error);
  ASSERT_TRUE(backend) << error;
  DbResultCursor cursor(backend, "SELECT s FROM t WHERE n = 5", {});
  // The result is checked only after the join and the close. A failed ASSERT returns at once, and
  // destroying a thread that was not joined would end the whole program.
  const bool read = cursor.Activate(error);
  release.join();
  sqlite3_close(writer);
  ASSERT_TRUE(read) << error;
  std::string value;
  cursor.Value("s", value);
  EXPECT_EQ(value, "e");
}

TEST_F(DbEngineTest, SessionServerAnswersByDispatchId) {
  TAutoProxy session;
  ASSERT_TRUE(session.Bind("ARDS5.DBSession"));
  std::u16string text;
  // Member 201 builds a connection text and writes it through the pointer in the last argument.
  // The numbers 1 and 0 come out as TRUE and FALSE, and the delimiter and separator are passed as
  // character codes. The third argument does not appear in the result.
  session.InvokeChecked(201, TDispatchKind::Method,
                        {TAutoVal(u"PostgreSQL Unicode"), TAutoVal(u"shop"), TAutoVal(u"secret"), TAutoVal(int32_t{1}),
                         TAutoVal(int32_t{0}), TAutoVal(int32_t{'"'}), TAutoVal(int32_t{','}), TAutoVal(u"*.txt"),
                         TAutoVal(&text)});
  EXPECT_EQ(Utf16ToUtf8(text),
            "Driver=ODBC\r\nODBCDriver=PostgreSQL Unicode\r\nDatabase=shop\r\nBrowsable=TRUE\r\nDelimited=FALSE\r\n"
            "Delimiter=\"\r\nSeparator=,\r\nFileMask=*.txt");

  EXPECT_THROW(session.InvokeChecked(4, TDispatchKind::Method, {TAutoVal(u"Driver=DBASE\r\nDatabase=x")}), TXOwl);
  // After the failed connection, member 7 is not zero, so a caller that caught the exception can
  // still ask about the error.
  EXPECT_NE(session.Get(7).AsLong(), 0);

  TAutoProxy database;
  // For a known driver the same member 4 returns an object, which gets a proxy of its own. Numbers
  // belong to their object: 201 built a connection text on the session but lists the tables on the
  // database.
  database.Attach(session.InvokeChecked(4, TDispatchKind::Method,
                                        {TAutoVal(Utf8ToUtf16("Driver=SQLITE\r\nDatabase=" + path_))})
                      .AsDispatch());
  // Starts at 5 so that the 0 checked below must have been written by the call.
  int32_t needsQuery = 5;
  std::u16string fields;
  database.InvokeChecked(202, TDispatchKind::Method, {TAutoVal(u"t"), TAutoVal(&needsQuery), TAutoVal(&fields)});
  // Each field shows its name, then the type and length that its declaration gives: INTEGER is 3
  // and 11, VARCHAR(5) is 23 and 5.
  EXPECT_EQ(Utf16ToUtf8(fields), "Field1=n,3,11,0\r\nField2=s,23,5,0\r\nDelimited=TRUE\r\nDelimiter=\r\nSeparator=\r\n");
  EXPECT_EQ(needsQuery, 0);
  std::u16string tables;
  database.InvokeChecked(201, TDispatchKind::Method, {TAutoVal(int32_t{0}), TAutoVal(&tables)});
  EXPECT_EQ(tables, u"t");
}

TEST_F(DbEngineTest, OdbcConnectionStringsQuoteValues) {
  DbConnectionText c("Driver=ODBC\r\nODBCDriver=PostgreSQL Unicode\r\nDatabase=a;b\r\nUser=u\r\nPassword=p}w");
  // A value with a semicolon or a closing brace is wrapped in braces, and a closing brace inside
  // it is doubled, so "p}w" becomes "{p}}w}". A space alone needs no braces, as the driver name
  // shows.
  EXPECT_EQ(OdbcBackend::ConnectionString(c), "DRIVER=PostgreSQL Unicode;DATABASE={a;b};UID=u;PWD={p}}w};");
}

}  // namespace
