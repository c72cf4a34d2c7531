// The text backend: CSV and fixed-width files in one folder, each described by a ".SCH" schema
// beside it and loaded into a table of an in-memory SQLite database; a file that changed on disk
// is loaded again before the next query.
//
// The table of a file is its name without the extension ("orders" for orders.csv). Its schema
// is the file name in upper case with the first ".TXT" (else ".CSV") removed and ".SCH" added,
// in the same folder; the section is the upper-case file name, or that name without ".TXT" /
// ".CSV". Keys: Field1.. "name,type,width,decimals,offset", FileType (VARYING or FIXED),
// Delimiter, Separator ("\t" tab, "\s" blank), CharSet, FirstLine (NAMES: the first line names
// the fields and is no record; DATA or none: it is a record). A file without a schema is read as
// delimited with the connection's Separator and Delimiter, its first line naming the fields,
// unless field definitions were given for it (TextFieldDefs.h).
#pragma once

#include "platform/dbengine/SqliteBackend.h"

#include <map>

namespace kadro::platform::dbengine {

struct TextTableLayout {
  bool delimited = true;
  char separator = ',';
  char delimiter = '"';
  bool header = false;
  std::vector<DbColumn> columns;
};

class TextBackend : public SqliteBackend {
 public:
  explicit TextBackend(const DbConnectionText& connection);
  bool Connect(std::string& error) override;
  void Disconnect() override;
  bool ListTables(std::vector<std::string>& tables, std::string& error) override;
  bool ListColumns(const std::string& table, std::vector<DbColumn>& columns,
                   std::string& error) override;
  bool IsTextDatabase() const override { return true; }
  // How a table's file is split (its schema, else the connection's defaults).
  bool TableLayout(const std::string& table, TextTableLayout& layout, std::string& error) const;
  // The data file of a table, or empty when there is none.
  std::string FileOfTable(const std::string& table) const;
  // Whether a schema file describes the table.
  bool HasSchema(const std::string& table) const;
  // Field definitions (TextFieldDefs text) for a table without a schema file: they take the
  // place of the connection's defaults for it. An empty text drops them; a schema file wins.
  void SetDefinitions(const std::string& table, const std::string& text);
  bool HasDefinitions(const std::string& table) const;

 protected:
  std::unique_ptr<DbStatement> Prepare(const std::string& sql, std::string& error) override;
  bool BeforeQuery(std::string& error) override;

 private:
  struct Loaded {
    std::string file;
    int64_t stamp = -1;
    int64_t size = -1;
    int64_t schemaStamp = -1;  // of the schema file, -1 when there is none
    std::vector<DbColumn> columns;
  };
  // Loads every data file that is new or changed since it was loaded.
  bool Refresh(std::string& error);
  bool LoadTable(const std::string& table, const std::string& file, Loaded& loaded, std::string& error);
  bool ReadLayout(const std::string& file, TextTableLayout& layout, std::string& error) const;

  std::string folder_;
  std::string mask_;
  TextTableLayout defaults_;
  std::map<std::string, Loaded> tables_;
  std::map<std::string, std::string> loadErrors_;
  std::map<std::string, std::string> definitions_;  // by table name in upper case
};

// Splits delimited text into records of fields (quotes doubled inside quoted fields).
std::vector<std::vector<std::string>> ParseDelimited(const std::string& text, char separator,
                                                     char delimiter);

}  // namespace kadro::platform::dbengine
