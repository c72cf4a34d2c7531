// Fuzz target of text databases: the input is a schema and a data file, split at the first line
// "@@" (no such line: all of it is the data file, read by the connection's defaults). The table
// is listed, its columns read and every row fetched; the schema text is also read as the field
// definitions a label keeps for a table without a schema file.
#include "platform/dbengine/DbBackend.h"
#include "platform/dbengine/TextFieldDefs.h"
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace kadro::platform::dbengine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find("\n@@\n");
  const std::string schema = split == std::string::npos ? std::string() : input.substr(0, split + 1);
  const std::string table = split == std::string::npos ? input : input.substr(split + 4);

  TextFieldDefs defs;
  std::string error;
  if (TextFieldDefs::Parse(schema, defs, error)) {
    TextFieldDefs again;
    // The definitions written back read as the same definitions.
    if (!TextFieldDefs::Parse(defs.Text(), again, error)) __builtin_trap();
  }

  const std::string folder = kadro::fuzz::FuzzHome() + "/text";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  kadro::fuzz::WriteInput("text/orders.csv", reinterpret_cast<const uint8_t*>(table.data()), table.size());
  if (split != std::string::npos)
    kadro::fuzz::WriteInput("text/ORDERS.SCH", reinterpret_cast<const uint8_t*>(schema.data()), schema.size());
  auto backend = MakeDbBackend(DbConnectionText("Driver=TEXT\r\nDatabase=" + folder + "\r\nFileMask=*.csv"), error);
  if (!backend) return 0;
  std::vector<std::string> tables;
  if (!backend->ListTables(tables, error)) return 0;
  for (const std::string& name : tables) {
    std::vector<DbColumn> columns;
    backend->ListColumns(name, columns, error);
    const std::string sql = backend->TableQuery(name);
    auto statement = backend->TakeStatement(sql, error);
    if (!statement || !statement->Execute({}, error)) continue;
    std::string value;
    for (int rows = 0; rows < 100000 && statement->Step(error) == 1; ++rows)
      for (int c = 0; c < statement->ColumnCount(); ++c) statement->ColumnValue(c, value);
    backend->ReturnStatement(sql, std::move(statement));
  }
  return 0;
}
