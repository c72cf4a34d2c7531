/*
 * Checks that a database definition survives being described, stored and read back, and that its
 * password stays out of readable text on the way. Connection text is split into members, with the
 * password taken out; the members are then written as binary streams, an INI section or XML and
 * read into a fresh object for comparison. How much of the binary form exists depends on the
 * label's version, which must be the same for writing and reading. The last tests connect for
 * real, and need outside drivers or a server.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "services/PasswordScramble.h"
#include "services/RunLog.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "services/TXmlIO.h"
#include "tests/database/DatabaseTestSupport.h"

namespace {

using dbtest::DatabaseTest;
using kadro::test::Hex;

// Searched for as plain text in streams, files, messages and logs, so it must not be something
// that occurs there by itself.
constexpr const char* kPassword = "Pw-7x;Q";

class DefinitionTest : public DatabaseTest {
 protected:
  // A definition with every member away from its default.
  std::unique_ptr<TKadroDatabase> Filled() {
    auto db = std::make_unique<TKadroDatabase>(label_.get());
    db->Name = "DB1";
    // The connection text set next has no Password line, and such a text leaves this password in
    // place.
    db->DBPassword = kPassword;
    db->SetConnection("Driver=TEXT\r\nDatabase=" + Home() + "\r\nBrowsable=FALSE\r\nUtf8FieldNames=FALSE");
    db->bDelimited = true;
    db->Separator = ';';
    db->Delimiter = '\'';
    db->FileMask = "*.csv";
    return db;
  }
  // The version is the one a was written under. Below 14 the text settings are not stored, so b
  // must hold the fallback values rather than those of a; below 27 the password is not stored
  // either and comes back empty.
  static void ExpectSame(const TKadroDatabase& a, const TKadroDatabase& b, int version) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.DriverType, b.DriverType);
    EXPECT_EQ(a.Alias, b.Alias);
    EXPECT_EQ(a.Browsable, b.Browsable);
    EXPECT_EQ(a.Connection, b.Connection);
    if (version >= 14) {
      EXPECT_EQ(a.bDelimited, b.bDelimited);
      EXPECT_EQ(a.Separator, b.Separator);
      EXPECT_EQ(a.Delimiter, b.Delimiter);
      EXPECT_EQ(a.FileMask, b.FileMask);
    } else {
      EXPECT_TRUE(b.bDelimited);
      EXPECT_EQ(b.Separator, ',');
      EXPECT_EQ(b.Delimiter, '"');
      EXPECT_EQ(b.FileMask, "*.txt");
    }
    EXPECT_EQ(b.DBPassword, version >= 27 ? a.DBPassword : std::string());
  }
};

TEST_F(DefinitionTest, ConnectionTextSetsTheDefinition) {
  TKadroDatabase db(label_.get());
  EXPECT_EQ(db.DriverType, "SQLITE") << "a new definition takes the engine's default connection";
  db.SetConnection("Driver=ODBC\r\nODBCDriver=PostgreSQL Unicode\r\nDatabase=shop\r\nBrowsable=true\r\n"
                   "Password=" + std::string(kPassword) + "\r\nUser=kadro");
  // For ODBC the driver type is the ODBCDriver entry, not the word ODBC.
  EXPECT_EQ(db.DriverType, "PostgreSQL Unicode");
  EXPECT_EQ(db.Alias, "shop");
  EXPECT_FALSE(db.Browsable) << "only TRUE in capitals";
  EXPECT_FALSE(db.Utf8FieldNames);
  EXPECT_EQ(db.DBPassword, kPassword);
  // Only the Password line is removed; the rest keeps its order and spelling, even the Browsable
  // value that was not accepted as true.
  EXPECT_EQ(db.Connection, "Driver=ODBC\r\nODBCDriver=PostgreSQL Unicode\r\nDatabase=shop\r\nBrowsable=true\r\nUser=kadro");
}

TEST_F(DefinitionTest, SameDefinitionIgnoresCapitalsThePasswordAndTheConnectionText) {
  TKadroDatabase a(label_.get());
  // The members are set directly and Connection still holds the default text, so the comparison
  // has to work on the members.
  a.DriverType = "TEXT";
  a.Alias = "Stock";
  a.DBPassword = "one";
  struct Case {
    const char* what;
    void (*change)(TKadroDatabase&);
    bool same;
  } cases[] = {
      {"capitals of the alias", [](TKadroDatabase& b) { b.Alias = "STOCK"; }, true},
      {"capitals of the driver", [](TKadroDatabase& b) { b.DriverType = "text"; }, true},
      {"password", [](TKadroDatabase& b) { b.DBPassword = "two"; }, true},
      {"connection text", [](TKadroDatabase& b) { b.Connection += "\r\nUser=x"; }, true},
      {"alias", [](TKadroDatabase& b) { b.Alias = "Stock2"; }, false},
      {"separator", [](TKadroDatabase& b) { b.Separator = ';'; }, false},
      {"delimited", [](TKadroDatabase& b) { b.bDelimited = true; }, false},
  };
  for (const Case& c : cases) {
    TKadroDatabase b(label_.get());
    // Each case starts from a fresh copy of a, so one changed member alone decides the result.
    b = a;
    c.change(b);
    EXPECT_EQ(a.IsSameDefinition(b), c.same) << c.what;
  }
}

TEST_F(DefinitionTest, BinaryPartIsPositionalAndVersionGated) {
  // The versions straddle the gates: 13 has no text settings, 24 has them, 26 adds the engine flag
  // and 27 the password.
  for (int version : {13, 24, 26, 27}) {
    label_->Version = version;
    auto db = Filled();
    db->EngineFlag = false;
    std::stringstream s0, s17;
    {
      TIO out;
      out.AttachOutStream(0, &s0);
      out.AttachOutStream(17, &s17);
      EXPECT_TRUE(db->Write(out));
    }
    // Name, driver, database, "not browsable"; then the text settings, engine flag, password.
    std::string expected = "0a03000000444231" "0a0400000054455854" "0a" + Hex(std::string(1, char(Home().size()))) +
                           "000000" + Hex(Home()) + "0801";
    // Strings are a tag byte 0a, a four-byte length with the low byte first, and the bytes: the
    // mask *.csv has length 5. Flags follow the tag 08 and single characters the tag 02.
    if (version >= 14) expected += "0801" "023b" "0227" "0a050000002a2e637376";
    if (version >= 26) expected += "0800";
    if (version >= 27) {
      std::string scrambled;
      ScrambleText(PasswordScrambleKey(), kPassword, scrambled);
      // Marked as scrambled, so that a password an older file holds as entered reads as such.
      expected += "0a0e000000" + Hex("{kadro}" + scrambled);
      EXPECT_EQ(scrambled.find(kPassword), std::string::npos);
    }
    EXPECT_EQ(Hex(s0.str()), expected) << "version " << version;
    // The connection text travels in stream 17, behind five bytes, as many as the tag and length
    // take before a string in stream 0.
    EXPECT_EQ(s17.str().substr(5), db->Connection);
    EXPECT_EQ(s17.str().find(kPassword), std::string::npos);

    TKadroDatabase back(label_.get());
    TIO in;
    in.AttachInStream(0, &s0);
    in.AttachInStream(17, &s17);
    EXPECT_TRUE(back.Read(in));
    ExpectSame(*db, back, version);
  }
}

TEST_F(DefinitionTest, MissingConnectionIsBuiltByTheEngineWithoutThePassword) {
  auto db = Filled();
  std::stringstream s0;
  TIO out;
  out.AttachOutStream(0, &s0);
  db->Write(out);
  TKadroDatabase back(label_.get());
  TIO in;
  // Stream 17 is left out, so Read finds no connection text and has it built from the members. The
  // built text therefore also lists the delimiter settings, which the original text did not carry.
  in.AttachInStream(0, &s0);
  back.Read(in);
  EXPECT_EQ(back.Connection, "Driver=TEXT\r\nDatabase=" + Home() +
                                 "\r\nBrowsable=FALSE\r\nDelimited=TRUE\r\nDelimiter='\r\nSeparator=;\r\nFileMask=*.csv");
  EXPECT_EQ(back.DBPassword, kPassword);
}

TEST_F(DefinitionTest, TextFormsRoundTripWithoutThePasswordInClear) {
  auto db = Filled();
  const std::string path = InHome("label.ini");
  {
    TProfileIO out(path);
    out.SetSection("DATABASE1", "database");
    db->Write(out);
    // The file is read right after this block, so the section has to be on disk by then.
    out.Flush();
  }
  const std::string written = dbtest::ReadText(path);
  EXPECT_EQ(written.find(kPassword), std::string::npos) << written;
  TProfileIO in(path);
  in.SetSection("DATABASE1", "database");
  TKadroDatabase back(label_.get());
  back.Read(in);
  // Any version from 27 up asks for the full comparison; these text forms are expected to carry
  // every member compared.
  ExpectSame(*db, back, 29);

  std::string xml;
  {
    TXmlIO out(xml);
    out.Createtag("Database");
    db->Write(out);
    out.CloseCurrentTag();
  }
  EXPECT_EQ(xml.find(kPassword), std::string::npos) << xml;
  TXmlIO xin(xml, TXmlIO::Read);
  // Reading must enter the same tag that writing opened, or the members would be looked for in the
  // wrong place.
  xin.Createtag("Database");
  TKadroDatabase fromXml(label_.get());
  fromXml.Read(xin);
  ExpectSame(*db, fromXml, 29);
}

TEST_F(DefinitionTest, EngineTextsNeverShowThePassword) {
  RunLogPath = InHome("KADRORUN.LOG");
  TKadroDatabase db(label_.get());
  db.DBPassword = kPassword;
  db.SetConnection("Driver=ODBC\r\nODBCDriver=NoSuchDriver\r\nDatabase=x\r\nUser=u");
  EXPECT_FALSE(db.Connect(0, nullptr));
  TKadroCursor cursor(&db);
  EXPECT_EQ(cursor.OpenTable("t", "", 1, 0, false, nullptr), -1);
  // Without some text here, the search for the password below would pass on nothing.
  EXPECT_NE(Details(), "");
  EXPECT_EQ(Details().find(kPassword), std::string::npos) << Details();
  EXPECT_EQ(dbtest::ReadText(RunLogPath).find(kPassword), std::string::npos);
  // The log path is shared by the whole program, so it is cleared before the next test.
  RunLogPath.clear();
}

TEST_F(DefinitionTest, LegacyFileDriversFailWithAClearText) {
  TKadroDatabase db(label_.get());
  db.SetConnection("Driver=PARADOX\r\nDatabase=" + Home());
  // The failure comes as a null pointer, with its text kept by the session until it is asked for.
  EXPECT_EQ(db.GetEngineDatabase(), nullptr);
  std::string text;
  SessionProxy->GetLastErrorText(text);
  EXPECT_NE(text.find("PARADOX file tables are not supported"), std::string::npos) << text;
  EXPECT_FALSE(db.Connect(0, nullptr));
}

TEST_F(DefinitionTest, ReopensPostgresqlWithTheStoredPassword) {
  const char* socket = std::getenv("KADRO_TEST_PG_SOCKET");
  if (!socket) {
    const char* ci = std::getenv("CI");
    // On the build server a missing database is a failure, so this test cannot drop out unnoticed;
    // elsewhere it is skipped.
    if (ci && std::string(ci) == "true") FAIL() << "no PostgreSQL server was started for the tests";
    GTEST_SKIP() << "no PostgreSQL server was started for the tests";
  }
  TKadroDatabase db(label_.get());
  // The other connection variables are read without a check, so whoever sets the socket must set
  // all of them.
  db.DBPassword = std::getenv("KADRO_TEST_PG_PASSWORD");
  db.SetConnection(std::string("Driver=ODBC\r\nODBCDriver=PostgreSQL Unicode\r\nServer=") + socket + "\r\nPort=" +
                   std::getenv("KADRO_TEST_PG_PORT") + "\r\nDatabase=" + std::getenv("KADRO_TEST_PG_DATABASE") +
                   "\r\nUser=" + std::getenv("KADRO_TEST_PG_USER"));
  std::stringstream s0, s17;
  TIO out;
  out.AttachOutStream(0, &s0);
  out.AttachOutStream(17, &s17);
  db.Write(out);
  EXPECT_EQ(s0.str().find(db.DBPassword), std::string::npos);
  EXPECT_EQ(s17.str().find(db.DBPassword), std::string::npos);

  TKadroDatabase back(label_.get());
  TIO in;
  in.AttachInStream(0, &s0);
  in.AttachInStream(17, &s17);
  back.Read(in);
  // The stored connection text has no password, so the one used here comes from stream 0,
  // unscrambled by Read.
  EXPECT_TRUE(back.Connect(0, nullptr)) << Details();
  EXPECT_NE(back.GetTableList().find("customers"), std::string::npos);

  back.DBPassword = "wrong";
  back.Reopen();
  // Shows that the server really checks passwords, which gives the successful connection above its
  // meaning. Reopen comes first because back is still connected with the right one.
  EXPECT_FALSE(back.Connect(0, nullptr));
}

}  // namespace

namespace {

TEST_F(DefinitionTest, DataSourcesComeFromTheOdbcSettings) {
  const std::string path = InHome("shop.db");
  dbtest::RunSqlite(path, dbtest::CustomerTableSql("VARCHAR"));
  if (dbtest::ReadText("/etc/odbcinst.ini").find("[SQLite3]") == std::string::npos) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "the SQLite3 ODBC driver is not installed";
    GTEST_SKIP() << "the SQLite3 ODBC driver is not installed";
  }
  dbtest::WriteText(InHome("odbc.ini"), "[Shop]\nDriver=SQLite3\nDatabase=" + path + "\n");
  std::string list, connection;
  SessionProxy->GetDataSourceList(list);
  EXPECT_NE(list.find("Shop"), std::string::npos) << list;
  SessionProxy->GetDataSourceConnection("Shop", connection);
  // A data source is addressed by its name alone; driver and file path stay in the ODBC settings.
  EXPECT_EQ(connection, "Driver=ODBC\r\nDSN=Shop\r\nBrowsable=TRUE");
#ifndef __SANITIZE_ADDRESS__
  // The SQLite ODBC driver keeps a data source's settings after it is unloaded, which the leak
  // checker reports against a library that is gone; the sanitizer build stops before connecting.
  TKadroDatabase db(label_.get());
  db.SetConnection(connection);
  ASSERT_TRUE(db.Connect(0, nullptr)) << Details();
  // The connection text holds no path, so finding this table proves that the name led to the
  // database created above.
  EXPECT_NE(db.GetTableList().find("Customers"), std::string::npos);
#endif
}

}  // namespace
