/*
 * Holds one database definition of a label and the engine's database object opened from it. The
 * connection text leads: ParseConnection derives the driver, alias and flags from it and moves any
 * password into DBPassword, and Open hands the text and the password to the engine. Reading a
 * definition or setting a new connection parses first and then reopens. Connect, the table and
 * field lists and the query editor work on the opened object, and several of them open it on
 * demand. A copy takes over the definition but not the engine object.
 */
#include "database/TKadroDatabase.h"

#include "services/PasswordScramble.h"
#include "services/ReferencedFiles.h"
#include "services/TDeskTop.h"
#include "services/StartState.h"
#include "services/TExtKadroError.h"
#include "functions/TSubsetOperator.h"
#include "variables/TLabelCore.h"
#include "services/TIO.h"
#include "services/TProfileIO.h"
#include "platform/core/Folders.h"
#include "platform/core/LocalPath.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TXOwl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

using kadro::platform::EqualsNoCase;
using kadro::platform::ToUpperAscii;

namespace {

// Longest value in bytes that ReadSection keeps; a longer one is cut.
constexpr size_t kIniValueLimit = 4095;
// Write and Read must use the same number, or Read does not find the stored connection text and
// has it rebuilt from the single fields.
constexpr int kConnectionStream = 17;
// Put in front of a password this program scrambled; printable, as the text form needs, and not
// what a typed password begins with.
constexpr std::string_view kScrambledMark = "{kadro}";

// The key=value lines of a text read as one INI section (keys ignore case).
std::map<std::string, std::string> ReadSection(const std::string& text) {
  // Keys are stored in upper case, so lookups must ask for them that way. Of a repeated key the
  // first one counts: "Driver=A" followed by "DRIVER=B" gives A.
  std::map<std::string, std::string> values;
  size_t pos = 0;
  while (pos < text.size()) {
    // Either character ends a line, so CRLF produces an empty line in between; it has no "=" and
    // is skipped.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() > kIniValueLimit) value = std::string(kadro::platform::CutUtf8(value, kIniValueLimit));
    values.emplace(ToUpperAscii(line.substr(0, eq)), value);
  }
  return values;
}

// A missing key and a key with an empty value look the same to the caller.
std::string Get(const std::map<std::string, std::string>& section, const char* key) {
  auto it = section.find(key);
  return it == section.end() ? std::string() : it->second;
}

// Removes the lines of the given keys (ignoring case) from a connection text.
std::string WithoutKeys(const std::string& text, std::initializer_list<const char*> keys) {
  // The remaining lines keep their order and are joined by CRLF with none at the end: "Driver=X",
  // "PWD=a", "Database=Y" becomes "Driver=X", "Database=Y".
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    const size_t next = end == std::string::npos ? text.size() : end + 2;
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = next;
    const std::string key = line.substr(0, line.find('='));
    bool drop = false;
    for (const char* k : keys) drop = drop || EqualsNoCase(key, k);
    if (drop) continue;
    if (!out.empty()) out += "\r\n";
    out += line;
  }
  return out;
}

// Exact comparison in upper case. GetTableList takes the file endings off the table names of these
// drivers.
bool IsLegacyFileDriver(const std::string& driver) {
  return driver == "PARADOX" || driver == "DBASE" || driver == "FOXPRO" || driver == "STANDARD";
}

std::string StripSuffixNoCase(std::string name, const char* suffix) {
  const size_t n = std::char_traits<char>::length(suffix);
  if (name.size() >= n && EqualsNoCase(std::string_view(name).substr(name.size() - n), suffix)) name.resize(name.size() - n);
  return name;
}

// A file database that is not where the definition says (a label handed on together with its
// table, or moved to another folder) is looked for beside the label, in the "database" folder
// next to the label's folder and in the preferences' database folder; the first one there is
// the one opened. A name that is found nowhere (a server's database name) stays as it is.
std::string FindDatabaseFile(const std::string& connection, const std::string& labelPath) {
  // Only a Database line can change, and only in the returned text; the definition itself keeps
  // the path it was given.
  std::string out;
  for (size_t pos = 0; pos < connection.size();) {
    size_t end = connection.find("\r\n", pos);
    const size_t next = end == std::string::npos ? connection.size() : end + 2;
    if (end == std::string::npos) end = connection.size();
    std::string line = connection.substr(pos, end - pos);
    pos = next;
    const size_t eq = line.find('=');
    if (eq != std::string::npos && EqualsNoCase(line.substr(0, eq), "Database")) {
      const std::string name = line.substr(eq + 1);
      if (!name.empty() && !kadro::platform::FileExists(kadro::platform::ResolveLocalPath(name))) {
        const std::string found = ResolveDependentFile(name, labelPath, "database", DeskTop.DatabaseDir);
        // The path is replaced only when the file found really exists, which is what leaves server
        // names alone.
        if (kadro::platform::FileExists(found)) line = line.substr(0, eq + 1) + found;
      }
    }
    if (!out.empty()) out += "\r\n";
    out += line;
  }
  return out;
}

}  // namespace

// Queues two entries, the engine's last error text and its code in hexadecimal, so 255 reads
// "Error code: ff". Both are added even without a session or when asking fails; the text may then
// be empty and the code 0.
void AddEngineErrorDetails() {
  std::string text;
  long code = 0;
  if (SessionProxy) {
    try {
      SessionProxy->GetLastErrorText(text);
      code = SessionProxy->LastErrorCode();
    } catch (const TXOwl&) {
    }
  }
  char line[40];
  std::snprintf(line, sizeof line, "Error code: %lx", static_cast<unsigned long>(code));
  ExtKadroError().Add(TKadroContents(text), TKadroContents("Database Module"));
  ExtKadroError().Add(TKadroContents(std::string(line)), TKadroContents("Database Module"));
}

// Opens at once, and as the connection text is normally still empty here, Open takes the engine's
// default connection. A failure is not reported; later calls that need the engine try again.
TKadroDatabase::TKadroDatabase(TLabelCore* label) : Label(label) { Reopen(); }

// Disconnect already releases the engine object of a connected database; the second call is for
// one that was opened but not connected.
TKadroDatabase::~TKadroDatabase() {
  if (Connected) Disconnect();
  CloseEngineDatabase();
}

// The TAutoServed part starts fresh instead of being copied, and the assignment does the rest.
TKadroDatabase::TKadroDatabase(const TKadroDatabase& other) : TAutoServed(), Label(other.Label) { *this = other; }

TKadroDatabase& TKadroDatabase::operator=(const TKadroDatabase& other) {
  if (this == &other) return *this;
  // The engine object belongs to the old definition and goes before the new one is taken over. The
  // other side's object stays with its owner, so this one is opened again on the next call to
  // Open.
  if (Connected) Disconnect();
  CloseEngineDatabase();
  Label = other.Label;
  Connection = other.Connection;
  Utf8FieldNames = other.Utf8FieldNames;
  Name = other.Name;
  SelectFlag = other.SelectFlag;
  Alias = other.Alias;
  DriverType = other.DriverType;
  Browsable = other.Browsable;
  bDelimited = other.bDelimited;
  Delimiter = other.Delimiter;
  Separator = other.Separator;
  FileMask = other.FileMask;
  EngineFlag = other.EngineFlag;
  DBPassword = other.DBPassword;
  return *this;
}

// Decides which fields Read and Write handle. Without a label the value lies above each version
// tested there, so they handle the full set.
int TKadroDatabase::Version() const { return Label ? Label->GetVersion() : 29; }

// An engine failure while disconnecting is ignored so that the object is released all the same.
void TKadroDatabase::CloseEngineDatabase() {
  if (!EngineDatabase) return;
  try {
    EngineDatabase->Disconnect(0);
  } catch (const TXOwl&) {
  }
  EngineDatabase.reset();
}

// The order and the version limits must match Read exactly, or each value after the difference is
// read from the wrong place. Browsable is stored inverted.
bool TKadroDatabase::Write(TIO& io) const {
  const int version = Version();
  io.WriteString(Name);
  io.WriteText(DriverType.c_str());
  io.WriteText(Alias.c_str());
  io.WriteBool(!Browsable);
  if (version >= 14) {
    io.WriteBool(bDelimited);
    io.WriteChar(Separator);
    io.WriteChar(Delimiter);
    io.WriteString(FileMask);
  }
  if (version >= 26) io.WriteBool(EngineFlag);
  if (version >= 27) {
    // Kept unreadable at rest; the mark in front tells it from a password an older file holds
    // as it was entered.
    std::string scrambled;
    // The mark is added only after scrambling has given a result, as Read decides by it whether to
    // unscramble.
    if (!DBPassword.empty() && ScrambleText(PasswordScrambleKey(), DBPassword, scrambled) > 0)
      scrambled.insert(0, kScrambledMark);
    else
      scrambled = DBPassword;
    io.WriteString(scrambled);
  }
  io.WriteSubStream(kConnectionStream, [&] { io.WriteString(Connection); });
  return true;
}

bool TKadroDatabase::Read(TIO& io) {
  const int version = Version();
  io.ReadString(Name);
  io.ReadString(DriverType);
  io.ReadString(Alias);
  bool notBrowsable = false;
  io.ReadBool(notBrowsable);
  Browsable = !notBrowsable;
  if (version >= 14) {
    io.ReadBool(bDelimited);
    io.ReadChar(Separator);
    io.ReadChar(Delimiter);
    io.ReadString(FileMask);
  } else {
    // Labels before version 14 do not store the text format, so they get comma-separated values in
    // double quotes.
    bDelimited = true;
    Separator = ',';
    Delimiter = '"';
    FileMask = "*.txt";
  }
  if (version >= 26)
    io.ReadBool(EngineFlag);
  else
    EngineFlag = true;
  if (version >= 27) {
    std::string stored;
    io.ReadString(stored);
    DBPassword.clear();
    if (stored.starts_with(kScrambledMark))
      UnscrambleText(PasswordScrambleKey(), std::string_view(stored).substr(kScrambledMark.size()), DBPassword);
    else
      DBPassword = stored;
  }
  std::string connection;
  const bool read = io.ReadSubStream(kConnectionStream, [&] { io.ReadString(connection); });
  const bool profile = dynamic_cast<TProfileIO*>(&io) != nullptr;
  // When there is no stored connection text, or a profile holds an empty one, the engine builds
  // one from the single fields read above. A failure leaves it empty, and Open then falls back to
  // the default connection.
  if (!read || (profile && connection.empty())) {
    connection.clear();
    if (SessionProxy) {
      try {
        SessionProxy->BuildConnection(DriverType, Alias, DBPassword, Browsable ? 1 : 0, bDelimited ? 1 : 0,
                                      Delimiter, Separator, FileMask, connection);
      } catch (const TXOwl&) {
        connection.clear();
      }
    }
  }
  Connection = connection;
  // Parsing comes before reopening because it takes the password out of the text and overwrites
  // the driver, alias and browsable flag read above with what the connection says.
  ParseConnection();
  Reopen();
  return true;
}

// The section is read once, before lines are removed, so the loop still sees both password keys.
// If both hold a value, PWD wins as the later one. An empty value removes the line but keeps the
// password already held.
void TKadroDatabase::ParseConnection() {
  const auto section = ReadSection(Connection);
  for (const char* key : {"PASSWORD", "PWD"}) {
    auto it = section.find(key);
    if (it != section.end()) {
      if (!it->second.empty()) DBPassword = it->second;
      Connection = WithoutKeys(Connection, {"Password", "PWD"});
    }
  }
  DriverType = Get(section, "DRIVER");
  Alias = Get(section, "DATABASE");
  // Flags count as set only when written exactly as TRUE; a missing key means false.
  Browsable = Get(section, "BROWSABLE") == "TRUE";
  Utf8FieldNames = Get(section, "UTF8FIELDNAMES") == "TRUE";
  // The name of an ODBC driver takes precedence over the Driver entry.
  const std::string odbcDriver = Get(section, "ODBCDRIVER");
  if (!odbcDriver.empty()) DriverType = odbcDriver;
}

// Does nothing when already open. The member is set only after each step has worked, so a failure
// leaves it null and the next call tries again.
bool TKadroDatabase::Open() {
  if (EngineDatabase) return true;
  if (!SessionProxy) return false;
  auto database = std::make_unique<TIArDatabaseProxy>();
  try {
    if (Connection.empty()) {
      SessionProxy->GetDefaultConnection(Connection);
      ParseConnection();
    }
    // Remembered without the password, because Connect compares it with a new EngineText(), which
    // never has the password line.
    openedWith_ = EngineText();
    std::string engineText = openedWith_;
    // The password travels only in the text handed to the engine.
    if (!DBPassword.empty()) engineText += "\r\nPassword=" + DBPassword;
    auto dispatch = SessionProxy->OpenDatabase(engineText);
    if (!dispatch) return false;
    database->Attach(std::move(dispatch));
    EngineFlag = database->EngineFlag() != 0;
    // Nobody may be at the screen when the program was started for automation, so the engine is
    // told.
    if (AutomationStart) database->PutUnattended(true);
    ParseConnection();
  } catch (const TXOwl&) {
    return false;
  }
  EngineDatabase = std::move(database);
  return true;
}

void TKadroDatabase::Reopen() {
  CloseEngineDatabase();
  Open();
}

// The result depends on the label's path and on which files exist, so it can change while
// Connection stays the same.
std::string TKadroDatabase::EngineText() const {
  return FindDatabaseFile(Connection, Label && Label->GetDocument() ? Label->GetDocument()->GetDocPath() : std::string());
}

// Leaves a fresh connection behind: an existing one is dropped first, and Connected becomes true
// only after the engine answers 0.
bool TKadroDatabase::Connect(long window, const std::string* table) {
  // If the label has moved or the file now turns up elsewhere, the open object still points to the
  // old place. It is closed so that Open below builds a new one.
  if (EngineDatabase && !Connection.empty() && EngineText() != openedWith_) {
    CloseEngineDatabase();
    Connected = false;
  }
  if (Connected) {
    if (EngineDatabase) {
      try {
        EngineDatabase->Disconnect(window);
      } catch (const TXOwl&) {
      }
    }
    Connected = false;
  }
  if (!Open()) return false;
  // Both flags are false, so the definition does not change, and a refusal here does not stop the
  // connection.
  PrepareTable(window, table ? *table : std::string(), false, false);
  if (!EngineDatabase) return false;
  try {
    if (EngineDatabase->Connect(window) != 0) return false;
  } catch (const TXOwl&) {
    return false;
  }
  Connected = true;
  return true;
}

// Releases the whole engine object instead of only disconnecting it, so the next use has to go
// through Open. A database that is open but not connected is left alone.
bool TKadroDatabase::Disconnect() {
  if (Connected && EngineDatabase) CloseEngineDatabase();
  Connected = false;
  return true;
}

// A password in the text ends up in DBPassword before the engine is reopened; a text without one
// keeps the password held so far.
void TKadroDatabase::SetConnection(const std::string& text) {
  Connection = text;
  ParseConnection();
  Reopen();
}

// Does not open the database itself; without an engine object the list is empty.
std::string TKadroDatabase::GetTableList() {
  std::string list;
  if (!EngineDatabase) return list;
  try {
    EngineDatabase->GetTableList(list);
  } catch (const TXOwl&) {
    return {};
  }
  if (!IsLegacyFileDriver(DriverType)) return list;
  std::string rebuilt;
  // Rebuilds the list without file endings: "orders.db","items.dbf" becomes "orders","items". The
  // first empty name ends the loop.
  for (int n = 1;; ++n) {
    std::string name = ExtractDelimitedField(list, n, '"', ',');
    if (name.empty()) break;
    name = StripSuffixNoCase(StripSuffixNoCase(name, ".DB"), ".DBF");
    if (!rebuilt.empty()) rebuilt += ",";
    rebuilt += "\"" + name + "\"";
  }
  return rebuilt;
}

// Returns the names joined by commas and adds the fields to the lists given, without emptying them
// first. Entries in values are marked selected, those in records are not. On success it also takes
// over the delimiter settings of the reply; on failure it queues the error details, returns an
// empty text and leaves needsQuery unset.
std::string TKadroDatabase::GetFields(const std::string& table, TFieldArray* values,
                                      std::vector<TKadroField>* records, bool* needsQuery) {
  if (!EngineDatabase) return {};
  long query = 0;
  std::u16string units;
  long code = 0;
  try {
    EngineDatabase->GetFields(table, query, units);
    code = SessionProxy ? SessionProxy->LastErrorCode() : 0;
  } catch (const TXOwl&) {
    code = -1;
  }
  if (code != 0) {
    AddEngineErrorDetails();
    return {};
  }
  if (needsQuery) *needsQuery = query != 0;
  std::string text;
  // The low byte of each unit is one byte of the reply, so the text is put together without a
  // UTF-16 conversion.
  for (char16_t unit : units) text += static_cast<char>(unit & 0xFF);
  const auto section = ReadSection(text);
  std::string names;
  int32_t running = 0;
  // Fields are numbered from 1 without gaps; the first missing number ends the list, so FIELD4 is
  // not reached when FIELD3 is absent.
  for (int n = 1;; ++n) {
    const std::string value = Get(section, ("FIELD" + std::to_string(n)).c_str());
    if (value.empty()) break;
    TKadroField field;
    field.Number = n;
    field.Name = ExtractDelimitedField(value, 1, '"', ',');
    field.Type = static_cast<uint16_t>(std::atoi(ExtractDelimitedField(value, 2, '"', ',').c_str()));
    int32_t length = std::atoi(ExtractDelimitedField(value, 3, '"', ',').c_str());
    const int32_t offset = std::atoi(ExtractDelimitedField(value, 4, '"', ',').c_str());
    // A length of 0 counts as 32, and an offset of 0 means "right after the previous field".
    // Lengths 10, 0 and 300 without offsets start at 0, 10 and 42. The stored Length is capped at
    // 255, but the running position moves on by the full 300.
    if (length == 0) length = 32;
    if (offset != 0) running = offset;
    field.Offset = running;
    running += length;
    field.Length = std::min(length, 255);
    field.Utf8Name = Utf8FieldNames;
    if (!names.empty()) names += ",";
    names += field.Name;
    if (values) {
      field.bSelected = true;
      values->Add(field);
    }
    if (records) {
      field.bSelected = false;
      records->push_back(field);
    }
  }
  bDelimited = Get(section, "DELIMITED") == "TRUE";
  const std::string delimiter = Get(section, "DELIMITER");
  Delimiter = delimiter.empty() ? '"' : delimiter[0];
  const std::string separator = Get(section, "SEPARATOR");
  Separator = separator.empty() ? ',' : separator[0];
  return names;
}

// With apply or update the connection text returned by the engine becomes the definition.
// SetConnection then closes and reopens the engine object, so a pointer fetched from
// GetEngineDatabase before the call must not be used after it.
bool TKadroDatabase::PrepareTable(long window, const std::string& table, bool apply, bool update) {
  if (!Open()) return false;
  std::string documentPath;
  if (Label && Label->GetDocument()) documentPath = Label->GetDocument()->GetDocPath();
  std::string connection;
  long accepted = 0;
  try {
    accepted = EngineDatabase->PrepareTable(window, table, documentPath, apply ? 1 : 0, connection);
  } catch (const TXOwl&) {
    return false;
  }
  if (accepted == 0) return false;
  if (apply || update) SetConnection(connection);
  return true;
}

// The query text changes only when the engine answers 1. A database that does not open gives 0,
// while an engine failure during editing reaches the caller as TXOwl.
long TKadroDatabase::EditQuery(long window, const std::string& table, std::string& query) {
  if (!Open()) return 0;
  std::u16string units = kadro::platform::Utf8ToUtf16(query);
  const long result = EngineDatabase->EditQuery(window, table, units);
  if (result == 1) {
    query.clear();
    for (char16_t unit : units) query += static_cast<char>(unit & 0xFF);
  }
  return result;
}

// Empty when the database does not open; a TXOwl from the engine call itself is passed on.
std::string TKadroDatabase::GetTableInfo(const std::string& table) {
  std::string info;
  if (Open()) EngineDatabase->GetTableInfo(table, info);
  return info;
}

// These three open the database on demand, so false can also mean that it could not be opened.
bool TKadroDatabase::IsFileDatabase() { return Open() && EngineDatabase->IsFileDatabase() != 0; }
bool TKadroDatabase::IsTextDatabase() { return Open() && EngineDatabase->IsTextDatabase() != 0; }
bool TKadroDatabase::HasTableChoice() { return Open() && EngineDatabase->HasTableChoice() != 0; }

namespace {

// The sizes are compared first because std::equal gets no end for the second text and could
// otherwise read past it.
bool SameDefinitionText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Texts compare without regard to case; the password and the connection text are not compared.
bool TKadroDatabase::IsSameDefinition(const TKadroDatabase& other) const {
  // FileMask, EngineFlag and SelectFlag are left out as well, so definitions that differ only
  // there count as the same.
  return SameDefinitionText(DriverType, other.DriverType) && SameDefinitionText(Name, other.Name) &&
         SameDefinitionText(Alias, other.Alias) && Browsable == other.Browsable && bDelimited == other.bDelimited &&
         Delimiter == other.Delimiter && Separator == other.Separator;
}

// Names must match in case here, unlike in IsSameDefinition, and the first match wins. The list
// keeps ownership, so the pointer is valid only while its entry stays there.
TKadroDatabase* TKadroDatabase::FindDatabase(const std::vector<std::unique_ptr<TKadroDatabase>>& list,
                                             const std::string& name) {
  for (const auto& db : list)
    if (db && db->Name == name) return db.get();
  return nullptr;
}
