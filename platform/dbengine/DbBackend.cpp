/*
 * Chooses a database backend from connection text and holds what the backends share: a cache of
 * prepared statements and helpers for SQL text. A caller takes a statement by its exact SQL, runs
 * it and hands it back; while it is out, the cache does not hold it. Connection text is parsed
 * into an ordered key list, whose driver entry decides the class that is built. The remaining
 * functions work on strings alone, quoting names, hiding passwords, spotting a second statement
 * and mapping declared types to codes.
 */
#include "platform/dbengine/DbBackend.h"

#include "platform/core/TextConv.h"
#include "platform/dbengine/OdbcBackend.h"
#include "platform/dbengine/SqliteBackend.h"
#include "platform/dbengine/TextBackend.h"

#include <cctype>
#include <cstdlib>

namespace kadro::platform::dbengine {

std::string DbBackend::TableQuery(const std::string& table) const {
  return "SELECT * FROM " + QuoteSqlName(table);
}

std::unique_ptr<DbStatement> DbBackend::TakeStatement(const std::string& sql, std::string& error) {
  // Runs before the cache is searched, so statements a backend drops in this hook are not handed
  // out.
  if (!BeforeQuery(error)) return nullptr;
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->first == sql) {
      std::unique_ptr<DbStatement> found = std::move(it->second);
      // Taking the entry out gives the caller sole ownership; a second request for the same SQL
      // meanwhile may prepare another.
      cache_.erase(it);
      return found;
    }
  }
  if (HasSecondStatement(sql)) {
    error = "Only one statement may be run at a time.";
    return nullptr;
  }
  std::unique_ptr<DbStatement> made = Prepare(sql, error);
  if (made) ++prepared_;
  return made;
}

void DbBackend::ReturnStatement(const std::string& sql, std::unique_ptr<DbStatement> statement) {
  if (!statement) return;
  // The same SQL can be cached twice when two statements of it were out. The newest stands first,
  // so beyond 32 entries the one returned longest ago is destroyed.
  cache_.emplace_front(sql, std::move(statement));
  if (cache_.size() > kCacheSize) cache_.pop_back();
}

DbConnectionText::DbConnectionText(const std::string& text) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // The gap between CR and LF yields an empty line, which has no '=' and is dropped. Only the
    // first '=' splits, so "Password=a=b" keeps the value "a=b".
    size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0) Set(line.substr(0, eq), line.substr(eq + 1));
    pos = end + 1;
  }
}

// A missing key and an empty value both answer an empty string.
std::string DbConnectionText::Get(const std::string& key) const {
  for (const auto& [k, v] : items_)
    if (EqualsNoCase(k, key)) return v;
  return {};
}

void DbConnectionText::Set(const std::string& key, const std::string& value) {
  for (auto& [k, v] : items_) {
    if (EqualsNoCase(k, key)) {
      // A repeated key keeps its first place and spelling and takes the new value.
      v = value;
      return;
    }
  }
  items_.emplace_back(key, value);
}

void DbConnectionText::Remove(const std::string& key) {
  std::erase_if(items_, [&](const auto& item) { return EqualsNoCase(item.first, key); });
}

std::string DbConnectionText::Text() const {
  std::string out;
  for (const auto& [k, v] : items_) {
    if (!out.empty()) out += "\r\n";
    out += k + "=" + v;
  }
  return out;
}

std::string RedactSecrets(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t keyLength = 0;
    const bool atStart = i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
    if (atStart && StartsWithNoCase(std::string_view(text).substr(i), "PWD="))
      keyLength = 4;
    else if (atStart && StartsWithNoCase(std::string_view(text).substr(i), "Password="))
      keyLength = 9;
    if (keyLength == 0) {
      out += text[i++];
      continue;
    }
    out.append(text, i, keyLength);
    out += "***";
    i += keyLength;
    if (i < text.size() && text[i] == '{') {  // an ODBC value in braces may hold ';'
      while (i < text.size()) {
        // Inside braces a doubled '}' is part of the value: PWD={a}}b;c};DSN=x becomes
        // PWD=***;DSN=x. Without a closing brace everything to the end is hidden.
        if (text[i] == '}' && (i + 1 >= text.size() || text[i + 1] != '}')) {
          ++i;
          break;
        }
        i += text[i] == '}' ? 2 : 1;
      }
    } else {
      while (i < text.size() && text[i] != ';' && text[i] != '\r' && text[i] != '\n') ++i;
    }
  }
  return out;
}

std::string QuoteSqlName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool HasSecondStatement(const std::string& sql) {
  size_t i = 0;
  const size_t n = sql.size();
  bool ended = false;
  while (i < n) {
    const char c = sql[i];
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    // Blanks and comments were passed over above, so whatever reaches here after a ';' counts,
    // even another ';'. "SELECT 1; -- end" gives false, "SELECT 1;;" true.
    if (ended) return true;
    if (c == ';') {
      ended = true;
      ++i;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      ++i;
      while (i < n) {
        if (sql[i] == close) {
          // A doubled quote stays inside the literal, so the ';' in 'it''s; ok' ends nothing.
          // Brackets close at the first ']'.
          if (close != ']' && i + 1 < n && sql[i + 1] == close) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      ++i;
      continue;
    }
    ++i;
  }
  return false;
}

void TypeFromDeclaration(const std::string& declared, uint16_t& type, int32_t& length) {
  const std::string d = ToUpperAscii(declared);
  int32_t size = -1;
  if (size_t open = d.find('('); open != std::string::npos) size = std::atoi(d.c_str() + open + 1);
  auto has = [&](const char* word) { return d.find(word) != std::string::npos; };
  auto text = [&](uint16_t code) {
    type = code;
    // VARCHAR(20) gives 20; VARCHAR(MAX) parses as 0 and so gets 255, as does a missing size.
    length = size > 0 ? size : 255;
  };
  // Order matters, since most words are searched anywhere in the text: DATETIME must be tested
  // before DATE and TIME, SMALLINT before INT, NVARCHAR before VARCHAR.
  if (d.empty()) {
    type = DbUnknown;
    length = 255;
  } else if (has("GUID") || has("UUID")) {
    type = DbGuidText;
    length = 38;
  } else if (has("NTEXT") || has("NCLOB")) {
    type = DbWideLongText;
    length = 255;
  } else if (has("CLOB") || has("MEMO") || has("LONGVARCHAR") || d == "LONG") {
    type = DbLongText;
    length = 255;
  } else if (has("NVARCHAR") || has("NCHAR") || has("NATIONAL")) {
    text(DbWideText);
  } else if (has("VARCHAR") || has("VARYING") || d == "TEXT" || has("STRING")) {
    text(DbVarText);
  } else if (has("CHAR")) {
    text(DbFixedText);
  } else if (has("TIMESTAMP") || has("DATETIME")) {
    type = DbTimestamp;
    length = 19;
  } else if (has("DATE")) {
    type = DbDate;
    length = 10;
  } else if (has("TIME")) {
    type = DbTime;
    length = 8;
  } else if (has("BIGINT") || has("INT8")) {
    type = DbBigInt;
    length = 20;
  } else if (has("SMALLINT") || has("TINYINT") || has("SHORTINT") || has("INT2")) {
    type = DbSmallInt;
    length = 6;
  } else if (has("INT")) {
    type = DbInteger;
    length = 11;
  } else if (has("BOOL") || d == "BIT" || d == "LOGICAL") {
    type = DbBoolean;
    length = 5;
  } else if (has("DEC") || has("NUMERIC") || has("MONEY") || has("NUMBER")) {
    type = DbDecimal;
    length = 20;
  } else if (has("REAL") || has("FLOA") || has("DOUB")) {
    type = DbFloat;
    length = 24;
  } else if (has("BLOB") || has("BINARY") || has("BYTEA")) {
    type = DbBinary;
    length = 255;
  } else {
    type = DbUnknown;
    length = 255;
  }
  // Caps larger declared sizes: VARCHAR(4000) reports 255.
  if (length > 255) length = 255;
}

std::shared_ptr<DbBackend> MakeDbBackend(const DbConnectionText& connection, std::string& error) {
  // Case is ignored for the choice, but the last message quotes the name as the caller wrote it.
  std::string driver = ToUpperAscii(connection.Get("Driver"));
  if (driver.empty()) driver = "SQLITE";
  if (driver == "SQLITE") return std::make_shared<SqliteBackend>(connection);
  if (driver == "TEXT") return std::make_shared<TextBackend>(connection);
  if (driver == "ODBC") return std::make_shared<OdbcBackend>(connection);
  if (driver == "PARADOX" || driver == "DBASE" || driver == "FOXPRO" || driver == "STANDARD") {
    error = "The " + driver +
            " file tables are not supported by this database engine. Export the tables to CSV "
            "files (driver TEXT) or to an SQLite database.";
    return nullptr;
  }
  error = "The database driver \"" + connection.Get("Driver") +
          "\" is not known. Use SQLITE, TEXT or ODBC.";
  return nullptr;
}

}  // namespace kadro::platform::dbengine
