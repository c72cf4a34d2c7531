// The ODBC backend: any database with a unixODBC driver, named by "ODBCDriver" (or "DSN").
// Values are bound with SQLBindParameter in the type SQLDescribeParam reports; only a driver
// without parameters gets them spliced in as quoted literals.
#pragma once

#include "platform/dbengine/DbBackend.h"

namespace kadro::platform::dbengine {

class OdbcLink;

class OdbcBackend : public DbBackend {
 public:
  explicit OdbcBackend(const DbConnectionText& connection);
  ~OdbcBackend() override;
  bool Connect(std::string& error) override;
  void Disconnect() override;
  bool ListTables(std::vector<std::string>& tables, std::string& error) override;
  bool ListColumns(const std::string& table, std::vector<DbColumn>& columns,
                   std::string& error) override;
  // The ODBC connection string made from the connection text (holds the password).
  static std::string ConnectionString(const DbConnectionText& connection);

 protected:
  std::unique_ptr<DbStatement> Prepare(const std::string& sql, std::string& error) override;

 private:
  std::string connect_;
  std::shared_ptr<OdbcLink> link_;
};

// The names of the data sources unixODBC knows, and the connection text of one.
std::vector<std::string> OdbcDataSources();

// A statement with its "?" markers replaced by quoted literals (for drivers without parameters).
std::string SpliceLiterals(const std::string& sql, const std::vector<DbParam>& params, bool& ok);

}  // namespace kadro::platform::dbengine
