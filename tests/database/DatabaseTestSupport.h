// Shared set-up of the database tests: the engine session bound like the program binds it, a
// label, input variables, and small databases made with an independent SQLite writer.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "services/TExtKadroError.h"
#include "services/TISessionProxy.h"
#include "database/TSeekOperator.h"
#include "label/TLabel.h"
#include "tests/support/KadroFixture.h"
#include "variables/TVar.h"

namespace dbtest {

// The customer table every backend serves: Code, Name, First Name, City.
struct Customer {
  int code;
  const char* name;
  const char* first;
  const char* city;
};
inline const std::vector<Customer>& Customers() {
  static const std::vector<Customer> rows = {
      {1, "Smith", "Ann", "Oslo"},  {2, "Smythe", "Bob", "Bergen"}, {3, "O'Neil", "Cara", "Oslo"},
      {4, "Jones", "Dan", "Oslo"},  {5, "Smart", "Eve", "Bergen"},  {6, "Smith", "Fay", "Oslo"},
      {7, "Müller", "Åse", "Tromsø"},
  };
  return rows;
}

// Writes a file, making its folders.
inline void WriteText(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs SQL on a new or existing SQLite file; fails the test on an error.
inline void RunSqlite(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

inline std::string CustomerTableSql(const std::string& textType) {
  std::string sql = "CREATE TABLE Customers (Code INTEGER, Name " + textType + "(30), \"First Name\" " + textType +
                    "(30), City " + textType + "(20));";
  for (const Customer& c : Customers()) {
    std::string name = c.name;
    for (size_t at = name.find('\''); at != std::string::npos; at = name.find('\'', at + 2)) name.insert(at, 1, '\'');
    sql += "INSERT INTO Customers VALUES (" + std::to_string(c.code) + ", '" + name + "', '" + c.first + "', '" +
           c.city + "');";
  }
  return sql;
}

class DatabaseTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // Data sources the tests may name come from their own file, never the user's.
    setenv("ODBCINI", InHome("odbc.ini").c_str(), 1);
    SessionProxy = std::make_unique<TISessionProxy>();
    ASSERT_TRUE(SessionProxy->Bind(TISessionProxy::ProgId));
    label_ = std::make_unique<TLabel>(false);
    ExtKadroError().Clear();
  }
  void TearDown() override {
    vars_.clear();
    label_.reset();
    SessionProxy.reset();
    KadroTest::TearDown();
  }

  TVar* AddInput(TSeekOperator& f, const std::string& name, const std::string& value, int formatId = 0) {
    auto v = std::make_unique<TVar>(label_.get(), static_cast<int>(vars_.size()) + 1);
    v->LongName = name;
    v->Length = 60;
    v->SetValue(TKadroContents(value));
    v->FormatID = formatId;
    f.AddInput(v.get());
    vars_.push_back(std::move(v));
    return vars_.back().get();
  }
  static void SetValue(TVar* v, const std::string& value) { v->SetValue(TKadroContents(value)); }

  std::string Details() const {
    std::string out;
    for (int i = 0; i < ExtKadroError().GetTextPairCount(); ++i) {
      TKadroContents text, source;
      ExtKadroError().GetTextPair(i, text, source);
      out += text.Narrow() + "|" + source.Narrow() + "\n";
    }
    return out;
  }

  std::unique_ptr<TLabel> label_;
  std::vector<std::unique_ptr<TVar>> vars_;
};

}  // namespace dbtest
