// Where a database-lookup function reads its records: the engine's connection text, the driver
// and database it names, the text-file settings and the database password, and the live engine
// database while the label is open. Also the database part of the label file.
//
// The password is never kept in the connection text: a "Password" key reaching the definition
// moves into DBPassword, Open hands it to the engine beside the text, and the label file holds
// it scrambled.
#pragma once

#include "services/TISessionProxy.h"
#include "database/TKadroField.h"

#include <memory>
#include <string>
#include <vector>

class TIO;
class TLabelCore;

class TKadroDatabase : public TAutoServed {
 public:
  explicit TKadroDatabase(TLabelCore* label);
  ~TKadroDatabase();
  TKadroDatabase(const TKadroDatabase& other);
  // Copies every member but the engine database and Connected.
  TKadroDatabase& operator=(const TKadroDatabase& other);

  bool Write(TIO& io) const;
  bool Read(TIO& io);

  bool Open();
  void Reopen();
  bool Connect(long window, const std::string* table);
  bool Disconnect();
  const std::string& GetConnection() const { return Connection; }
  void SetConnection(const std::string& text);
  std::string GetTableList();
  // The field names of a table, comma-separated; fills the arrays when given.
  std::string GetFields(const std::string& table, TFieldArray* values, std::vector<TKadroField>* records,
                        bool* needsQuery);
  bool PrepareTable(long window, const std::string& table, bool apply, bool update);
  long EditQuery(long window, const std::string& table, std::string& query);
  std::string GetTableInfo(const std::string& table);
  bool IsFileDatabase();
  bool IsTextDatabase();
  bool HasTableChoice();
  bool HasUtf8FieldNames() const { return Utf8FieldNames; }
  bool IsSameDefinition(const TKadroDatabase& other) const;
  static TKadroDatabase* FindDatabase(const std::vector<std::unique_ptr<TKadroDatabase>>& list,
                                      const std::string& name);
  TIArDatabaseProxy* GetEngineDatabase() const { return EngineDatabase.get(); }

  TLabelCore* Label;
  std::string Connection;
  bool Utf8FieldNames = true;
  std::string Name;
  std::unique_ptr<TIArDatabaseProxy> EngineDatabase;
  bool SelectFlag = true;
  std::string Alias;
  std::string DriverType;
  bool Browsable = true;
  bool bDelimited = false;
  char Delimiter = '"';
  char Separator = ',';
  std::string FileMask = "*.txt";
  bool EngineFlag = true;
  std::string DBPassword;
  bool Connected = false;

 private:
  // Reads the keys of the connection text; a password in it moves into DBPassword.
  void ParseConnection();
  void CloseEngineDatabase();
  int Version() const;
  // The connection text as handed to the engine, a database beside the label found. A label
  // whose file moved since the engine opened its database (saved into another folder, or a
  // recovered copy given back its own name) connects again to the one beside it now.
  std::string EngineText() const;
  std::string openedWith_;
};

// Adds the engine's last error as the two detail pairs of the pending error report.
void AddEngineErrorDetails();
