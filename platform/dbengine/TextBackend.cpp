/*
 * Serves a folder of text files as tables of an in-memory SQLite database. Before a query is
 * prepared, Refresh compares the files on disk with what tables_ remembers and hands new or
 * changed ones to LoadTable. LoadTable asks ReadLayout how the file is split, cuts the text into
 * rows, and creates and fills an SQLite table named after the file. A file that fails to load
 * leaves its message in loadErrors_ while the others stay usable, and ListColumns and Prepare
 * report that message later. Disconnect and SetDefinitions force a reload by removing entries from
 * tables_.
 */
#include "platform/dbengine/TextBackend.h"

#include "platform/core/TextConv.h"
#include "platform/dbengine/TextFieldDefs.h"

#include <fnmatch.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace kadro::platform::dbengine {

namespace fs = std::filesystem;

namespace {

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return true;
}

// Sections of an INI text: section name (upper case) -> key (upper case) -> value.
std::map<std::string, std::map<std::string, std::string>> ParseIni(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> out;
  std::string section;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      section = ToUpperAscii(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      // Creates the entry even when no key follows, so that ReadLayout can tell a section without
      // keys from a missing one.
      out[section];
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    out[section][ToUpperAscii(line.substr(0, eq))] = line.substr(eq + 1);
  }
  return out;
}

char SchemaChar(const std::string& value, char fallback) {
  if (value == "\\t") return '\t';
  if (value == "\\s") return ' ';
  return value.empty() ? fallback : value[0];
}

std::string StripFirst(std::string text, const std::string& part) {
  if (size_t at = text.find(part); at != std::string::npos) text.erase(at, part.size());
  return text;
}

// The width matters for text only. An unknown type falls through to text as well, and a width of 0
// becomes CHAR(255).
std::string DeclaredType(const std::string& schemaType, int width) {
  const std::string t = ToUpperAscii(schemaType);
  if (t == "LONGINT" || t == "INTEGER") return "INTEGER";
  if (t == "SHORTINT") return "SMALLINT";
  if (t == "NUMBER" || t == "FLOAT") return "FLOAT";
  if (t == "BOOL" || t == "BOOLEAN") return "BOOLEAN";
  if (t == "DATE" || t == "TIME" || t == "TIMESTAMP") return t;
  return "CHAR(" + std::to_string(width > 0 ? width : 255) + ")";
}

// One field of a schema or of field definitions.
DbColumn SchemaColumn(const std::string& name, const std::string& type, int width, int offset, bool delimited) {
  DbColumn column;
  column.Name = name;
  TypeFromDeclaration(DeclaredType(type, width), column.Type, column.Length);
  // The width of a fixed-width field is kept whole for slicing the record.
  column.Length = delimited ? (width > 0 ? std::min(width, 255) : column.Length) : width;
  column.Offset = delimited ? 0 : std::max(0, offset);
  return column;
}

// The key of definitions_: "Orders" and "orders.csv" both give "ORDERS", so definitions can be set
// by table name and found by file path.
std::string TableKey(const std::string& table) { return ToUpperAscii(fs::path(table).stem().string()); }

}  // namespace

// Walks the text once with two flags: quoted, while inside delimiters, and any, once the current
// record has shown some content. The second flag tells a blank line, which gives no record, from a
// line holding only "", which gives a record with one empty field. For example, a,"b""c" gives the
// fields a and b"c. Separators and line ends inside quotes belong to the field.
std::vector<std::vector<std::string>> ParseDelimited(const std::string& text, char separator,
                                                     char delimiter) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == delimiter) {
        if (i + 1 < text.size() && text[i + 1] == delimiter) {
          field += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    // A delimiter of '\0' switches quoting off altogether.
    if (c == delimiter && delimiter != '\0') {
      quoted = true;
      any = true;
    } else if (c == separator) {
      record.push_back(std::move(field));
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      // CR LF, a lone CR and a lone LF each end a record.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !field.empty()) {
        record.push_back(std::move(field));
        records.push_back(std::move(record));
      }
      record.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  // The last record may lack a line end, so what has been gathered by now is stored too.
  if (any || !field.empty()) {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

TextBackend::TextBackend(const DbConnectionText& connection)
    : SqliteBackend(connection), folder_(connection.Get("Database")), mask_(connection.Get("FileMask")) {
  if (mask_.empty()) mask_ = "*.txt";
  defaults_.delimited = true;
  defaults_.header = true;
  defaults_.separator = SchemaChar(connection.Get("Separator"), ',');
  defaults_.delimiter = SchemaChar(connection.Get("Delimiter"), '"');
}

bool TextBackend::Connect(std::string& error) {
  if (Link()) return true;
  std::error_code ec;
  if (folder_.empty() || !fs::is_directory(folder_, ec)) {
    error = "The folder of the text tables \"" + folder_ + "\" does not exist.";
    return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it must still be closed; closing
    // a null handle does nothing.
    sqlite3_close(db);
    error = "No memory for the text tables.";
    return false;
  }
  UseLink(std::make_shared<SqliteLink>(db));
  return true;
}

void TextBackend::Disconnect() {
  // tables_ describes what the memory database holds. A new connection starts with an empty
  // database, so entries kept from the old one would make Refresh skip files that have to be
  // loaded again. The field definitions stay, since they don't depend on the connection.
  tables_.clear();
  SqliteBackend::Disconnect();
}

// Accepts the name with or without its extension and in any case, so "ORDERS" and "orders.csv"
// both find orders.csv. Only files that match the mask count, and the first match in directory
// order wins. A folder that can't be opened gives an empty result, just as a missing file does.
std::string TextBackend::FileOfTable(const std::string& table) const {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (fnmatch(mask_.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    const std::string stem = entry.path().stem().string();
    if (EqualsNoCase(stem, table) || EqualsNoCase(name, table)) return entry.path().string();
  }
  return {};
}

bool TextBackend::TableLayout(const std::string& table, TextTableLayout& layout, std::string& error) const {
  const std::string file = FileOfTable(table);
  if (file.empty()) {
    error = "The text table " + table + " does not exist.";
    return false;
  }
  return ReadLayout(file, layout, error);
}

// Names are appended to what the caller passes in, and the whole list is then sorted. They keep
// the case of the file name, and Refresh uses them in that form as the keys of tables_.
bool TextBackend::ListTables(std::vector<std::string>& tables, std::string& error) {
  if (!Connect(error)) return false;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    if (fnmatch(mask_.c_str(), name.c_str(), FNM_CASEFOLD) == 0) tables.push_back(entry.path().stem().string());
  }
  std::sort(tables.begin(), tables.end());
  return true;
}

// The schema file of a data file.
static fs::path SchemaPathOf(const fs::path& path) {
  const std::string upper = ToUpperAscii(path.filename().string());
  std::string schemaName = upper.find(".TXT") != std::string::npos ? StripFirst(upper, ".TXT")
                                                                    : StripFirst(upper, ".CSV");
  return path.parent_path() / (schemaName + ".SCH");
}

bool TextBackend::HasSchema(const std::string& table) const {
  const std::string file = FileOfTable(table);
  std::error_code ec;
  return !file.empty() && fs::is_regular_file(SchemaPathOf(file), ec);
}

void TextBackend::SetDefinitions(const std::string& table, const std::string& text) {
  const std::string key = TableKey(table);
  auto it = definitions_.find(key);
  const std::string before = it == definitions_.end() ? std::string() : it->second;
  // Setting the same text again must not cost a reload of the table.
  if (before == text) return;
  if (text.empty())
    definitions_.erase(key);
  else
    definitions_[key] = text;
  // The table is loaded again with them.
  for (auto t = tables_.begin(); t != tables_.end();) t = ToUpperAscii(t->first) == key ? tables_.erase(t) : ++t;
}

bool TextBackend::HasDefinitions(const std::string& table) const { return definitions_.count(TableKey(table)) > 0; }

// Looks for the layout in three places: the schema file, then the definitions set for the table,
// then the connection's defaults. The defaults carry no columns, which tells LoadTable to take the
// names from the first line. A schema that exists but has no matching section is an error and
// doesn't fall back to the other two.
bool TextBackend::ReadLayout(const std::string& file, TextTableLayout& layout, std::string& error) const {
  const fs::path path(file);
  const std::string upper = ToUpperAscii(path.filename().string());
  const fs::path schemaPath = SchemaPathOf(path);
  std::string text;
  if (!ReadWholeFile(schemaPath.string(), text)) {
    auto defined = definitions_.find(TableKey(file));
    if (defined == definitions_.end()) {
      layout = defaults_;
      return true;
    }
    TextFieldDefs defs;
    if (!TextFieldDefs::Parse(defined->second, defs, error)) return false;
    layout.delimited = defs.Delimited;
    layout.separator = defs.Separator;
    layout.delimiter = defs.Delimiter;
    layout.header = defs.FirstLineNames;
    layout.columns.clear();
    for (const TextFieldDef& f : defs.Fields)
      layout.columns.push_back(SchemaColumn(f.Name, f.Type, f.Width, f.Offset, defs.Delimited));
    return true;
  }
  const auto ini = ParseIni(text);
  const std::map<std::string, std::string>* section = nullptr;
  // The full file name is tried before the shorter forms: for orders.csv a section [ORDERS.CSV]
  // wins over [ORDERS].
  for (const std::string& name : {upper, StripFirst(upper, ".TXT"), StripFirst(upper, ".CSV"),
                                  ToUpperAscii(path.stem().string())}) {
    if (auto it = ini.find(name); it != ini.end()) {
      section = &it->second;
      break;
    }
  }
  if (!section) {
    error = "The schema " + schemaPath.string() + " has no section for " + path.filename().string() + ".";
    return false;
  }
  auto get = [&](const std::string& key) {
    auto it = section->find(key);
    return it == section->end() ? std::string() : it->second;
  };
  // A schema written from field definitions whose first line names the fields says so.
  layout.header = ToUpperAscii(get("FIRSTLINE")) == "NAMES";
  layout.delimited = ToUpperAscii(get("FILETYPE")) != "FIXED";
  layout.separator = SchemaChar(get("SEPARATOR"), ',');
  layout.delimiter = SchemaChar(get("DELIMITER"), '"');
  layout.columns.clear();
  // Fields are read from Field1 up to the first missing or empty number, so after a gap the later
  // ones are ignored. Name, type and width are required, the fifth part (the offset) is optional,
  // and text that is no number counts as 0. In a fixed-width table "Name,CHAR,20,0,5" takes 20
  // bytes starting at byte 5.
  for (int n = 1;; ++n) {
    const std::string value = get("FIELD" + std::to_string(n));
    if (value.empty()) break;
    auto parts = ParseDelimited(value, ',', '"');
    if (parts.empty() || parts[0].size() < 3) {
      error = "Field" + std::to_string(n) + " of the schema " + schemaPath.string() + " is not readable.";
      return false;
    }
    const auto& p = parts[0];
    const int width = std::clamp(std::atoi(p[2].c_str()), 0, 65535);
    const int offset = p.size() > 4 ? std::max(0, std::atoi(p[4].c_str())) : 0;
    layout.columns.push_back(SchemaColumn(p[0], p[1], width, offset, layout.delimited));
  }
  return true;
}

// Replaces the SQLite table with the present content of the file. It sets only the file and
// columns of loaded, and only after the commit; the stamps are left to Refresh.
bool TextBackend::LoadTable(const std::string& table, const std::string& file, Loaded& loaded,
                            std::string& error) {
  TextTableLayout layout;
  if (!ReadLayout(file, layout, error)) return false;
  std::string data;
  if (!ReadWholeFile(file, data)) {
    error = "The text table " + file + " cannot be read.";
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  // Fields named by the first line when nothing defines them.
  const bool headerNames = layout.header && layout.columns.empty();
  if (layout.delimited) {
    rows = ParseDelimited(data, layout.separator, layout.delimiter);
    if (layout.header && !rows.empty()) {
      if (headerNames)
        for (const auto& name : rows.front()) layout.columns.push_back({name, DbVarText, 255, 0});
      // The first line is dropped even when a schema or definitions name the columns; its names
      // then go unused.
      rows.erase(rows.begin());
    }
  } else {
    std::istringstream in(data);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      // The exchange clears the flag on the first line that isn't blank, whether or not it is a
      // header, so at most one line is skipped.
      if (std::exchange(first, false) && layout.header) continue;
      std::vector<std::string> row;
      for (const DbColumn& c : layout.columns) {
        // A line that ends before the field starts gives an empty value, and one that ends within
        // it gives what is there. Trailing blanks are padding and go, leading ones stay: offset 5
        // and length 5 on "00001abc  " give "abc".
        std::string value = static_cast<size_t>(c.Offset) < line.size()
                                ? line.substr(static_cast<size_t>(c.Offset), static_cast<size_t>(c.Length))
                                : std::string();
        while (!value.empty() && value.back() == ' ') value.pop_back();
        row.push_back(value);
      }
      rows.push_back(std::move(row));
    }
  }
  if (layout.columns.empty()) {
    error = "The text table " + file + " has no fields.";
    return false;
  }
  auto& link = *Link();
  // The engine's own statements may write; the guard closes again however this ends.
  struct Writes {
    SqliteLink& link;
    explicit Writes(SqliteLink& l) : link(l) { link.AllowWrites(true); }
    ~Writes() { link.AllowWrites(false); }
  } writes(link);
  std::string create = "CREATE TABLE " + QuoteSqlName(table) + " (";
  std::string insert = "INSERT INTO " + QuoteSqlName(table) + " VALUES (";
  for (size_t i = 0; i < layout.columns.size(); ++i) {
    const DbColumn& c = layout.columns[i];
    if (i) {
      create += ", ";
      insert += ", ";
    }
    std::string declared = c.Type == DbFixedText || c.Type == DbVarText
                               ? "CHAR(" + std::to_string(std::min(c.Length, 255)) + ")"
                               : c.Type == DbInteger ? "INTEGER" : c.Type == DbSmallInt ? "SMALLINT"
                               : c.Type == DbFloat ? "FLOAT" : c.Type == DbBoolean ? "BOOLEAN"
                               : c.Type == DbDate ? "DATE" : c.Type == DbTime ? "TIME"
                               : c.Type == DbTimestamp ? "TIMESTAMP" : "CHAR(255)";
    // TEXT and CHAR(n) both have text affinity in SQLite, so a code such as 007 keeps its zeros.
    if (headerNames) declared = "TEXT";
    create += QuoteSqlName(c.Name) + " " + declared;
    insert += "?";
  }
  create += ")";
  insert += ")";
  // SQLite refuses to drop a table while a statement is still reading from it, so the cached
  // statements go first.
  DropCachedStatements();
  if (!SqliteExec(link, "DROP TABLE IF EXISTS " + QuoteSqlName(table), error) ||
      !SqliteExec(link, create, error) || !SqliteExec(link, "BEGIN", error))
    return false;
  auto statement = SqlitePrepare(Link(), insert, error);
  if (!statement) {
    std::string ignored;
    // The transaction has to be closed before returning, as SQLite allows no BEGIN inside another
    // and the next table would fail to load. The separate string keeps the first error for the
    // caller.
    SqliteExec(link, "ROLLBACK", ignored);
    return false;
  }
  for (auto& row : rows) {
    // Every row must supply one value per "?" of the insert. With three columns the row "a,b" gets
    // an empty third value, and a fifth or fourth value is cut off.
    row.resize(layout.columns.size());
    std::vector<DbParam> params;
    for (auto& value : row) params.push_back({DbParam::Text, std::move(value)});
    if (!statement->Execute(params, error) || statement->Step(error) < 0) {
      std::string ignored;
      SqliteExec(link, "ROLLBACK", ignored);
      return false;
    }
  }
  if (!SqliteExec(link, "COMMIT", error)) return false;
  loaded.file = file;
  loaded.columns = layout.columns;
  for (auto& c : loaded.columns) {
    c.Length = std::min(c.Length, 255);
    if (headerNames) c.Length = 255;
  }
  return true;
}

// Returns true even when single tables failed to load; their messages wait in loadErrors_. False
// means that the folder or the memory database isn't available.
bool TextBackend::Refresh(std::string& error) {
  if (!Connect(error)) return false;
  std::vector<std::string> tables;
  if (!ListTables(tables, error)) return false;
  for (const std::string& table : tables) {
    const std::string file = FileOfTable(table);
    struct stat st{};
    if (file.empty() || stat(file.c_str(), &st) != 0) continue;
    // The stamps are taken before the file is read, so a write that happens during loading shows
    // as a change next time. The time counts in nanoseconds: 2 s and 5 ns give 2000000005.
    const int64_t stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // A schema written or changed since the table was loaded counts as a change of the table.
    struct stat schema{};
    // Adding the size reveals an edit that changed the length but not the time. The value -1
    // stands for no schema, so adding or deleting one counts as a change too.
    const int64_t schemaStamp =
        stat(SchemaPathOf(file).c_str(), &schema) == 0
            ? static_cast<int64_t>(schema.st_mtim.tv_sec) * 1000000000 + schema.st_mtim.tv_nsec + schema.st_size
            : -1;
    // A table not seen before gets an entry here whose stamps are -1, which can't match the size
    // of a real file, so it is loaded.
    Loaded& loaded = tables_[table];
    if (loaded.stamp == stamp && loaded.size == st.st_size && loaded.file == file && loaded.schemaStamp == schemaStamp)
      continue;
    Loaded fresh;
    std::string failure;
    if (!LoadTable(table, file, fresh, failure)) {
      // One unreadable file costs only its own table.
      tables_.erase(table);
      loadErrors_[table] = failure;
      continue;
    }
    loadErrors_.erase(table);
    fresh.stamp = stamp;
    fresh.size = st.st_size;
    fresh.schemaStamp = schemaStamp;
    loaded = std::move(fresh);
  }
  return true;
}

bool TextBackend::ListColumns(const std::string& table, std::vector<DbColumn>& columns,
                              std::string& error) {
  if (!Refresh(error)) return false;
  std::string stem = table;
  auto it = tables_.find(stem);
  if (it == tables_.end()) {
    const std::string file = FileOfTable(table);
    // tables_ tells case apart and has no extensions, so "ORDERS.CSV" is looked up again under the
    // stem of the file it finds, "orders".
    if (!file.empty()) it = tables_.find(fs::path(file).stem().string());
  }
  if (it == tables_.end()) {
    auto failed = loadErrors_.find(table);
    error = failed != loadErrors_.end() ? failed->second : "The text table " + table + " does not exist.";
    return false;
  }
  int32_t offset = 0;
  for (DbColumn c : it->second.columns) {
    // Columns without an offset get a running one: lengths 4, 20 and 8 give 0, 4 and 24. The loop
    // works on copies, so the stored columns keep their 0.
    if (c.Offset == 0) c.Offset = offset;
    offset = c.Offset + c.Length;
    columns.push_back(c);
  }
  return true;
}

bool TextBackend::BeforeQuery(std::string& error) { return Refresh(error); }

std::unique_ptr<DbStatement> TextBackend::Prepare(const std::string& sql, std::string& error) {
  if (!Refresh(error)) return nullptr;
  auto statement = SqlitePrepare(Link(), sql, error);
  if (!statement) {
    // A statement may fail because its table never loaded, which SQLite can report only as a
    // missing table. The load messages are added to give the real cause.
    for (const auto& [table, failure] : loadErrors_) error += " " + failure;
  }
  return statement;
}

}  // namespace kadro::platform::dbengine
