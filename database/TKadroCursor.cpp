/*
 * Opens a table or query result of the engine, steps through its records and reads their field
 * values, and builds the schema file of a text table. OpenTable and OpenSQL each get a data set
 * from the engine and pass it to Activate, which takes it over, fills the field list and, for seek
 * type 2, lets SelectRecords choose the records. Moving and reading depend on the Open flag that
 * Activate sets and Close clears. The schema functions need no open result; they use the folder
 * and format held in the Database definition.
 */
#include "database/TKadroCursor.h"

#include "platform/dbengine/TextFieldDefs.h"

#include "services/AutomationOptions.h"
#include "services/StartState.h"
#include "services/TextHelpers.h"
#include "database/TKadroDatabase.h"
#include "platform/framework/TXOwl.h"
#include "platform/core/TextConv.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using kadro::platform::EqualsNoCase;
using kadro::platform::ToUpperAscii;

TKadroCursor::TKadroCursor(TKadroDatabase* database) : Database(database) {}

// Failures while closing are swallowed here, because an exception leaving a destructor would end
// the program.
TKadroCursor::~TKadroCursor() {
  if (Open && EngineDataSet) {
    try {
      EngineDataSet->Close();
    } catch (const TXOwl&) {
    }
  }
  EngineDataSet.reset();
}

// The new data set stays in a local proxy until the engine answers 0, so a failed activation
// leaves EngineDataSet and Open untouched. With catchFailures a TXOwl becomes -1 with the details
// queued; without it the exception goes on to the caller.
int TKadroCursor::Activate(std::shared_ptr<TAutoDispatch> set, const std::string& table, long window,
                           bool eachRecord, const TFieldArray* records, bool catchFailures) {
  auto proxy = std::make_unique<TIArDataSetProxy>();
  proxy->Attach(std::move(set));
  long result = 1;
  try {
    result = proxy->Activate(window);
  } catch (const TXOwl&) {
    if (!catchFailures) throw;
    result = 1;
  }
  if (result != 0) {
    AddEngineErrorDetails();
    return -1;
  }
  EngineDataSet = std::move(proxy);
  // The caller's field list is used when there is one, otherwise the database is asked for the
  // table's fields. If that fails the cursor still opens, but ReadField then finds no field of the
  // table in its list.
  if (records) {
    SetFields(*records);
  } else {
    Fields.Flush();
    try {
      Database->GetFields(table, &Fields, nullptr, nullptr);
    } catch (const TXOwl&) {
    }
  }
  // Set before the selection runs, so a cursor whose selection gave 1 or -2 is still open and has
  // to be closed.
  Open = true;
  Fresh = true;
  // Only seek type 2 gets its count from the engine. The other types store a fixed figure, so
  // RecordCount says nothing there about how many records the table holds.
  switch (SeekType) {
    case 0:
    case 3: RecordCount = 1; return 0;
    case 1: RecordCount = 9999; return 0;
    case 2: return SelectRecords(window, eachRecord);
    default: return 0;
  }
}

int TKadroCursor::OpenTable(const std::string& table, const std::string& fieldDefs, int seekType, long window,
                            bool eachRecord, const TFieldArray* records) {
  // The old result is closed before SeekType changes, because Close looks at the old type to
  // decide whether a selection has to be ended.
  if (Open) Close();
  SeekType = seekType;
  std::shared_ptr<TAutoDispatch> set;
  try {
    if (!Database->Open()) throw TXOwl("The database is not open.");
    set = Database->GetEngineDatabase()->OpenTable(window, table, fieldDefs);
  } catch (const TXOwl&) {
    AddEngineErrorDetails();
    return -1;
  }
  return Activate(std::move(set), table, window, eachRecord, records, true);
}

// Unlike OpenTable, a database that does not open and a failing engine call both leave as TXOwl;
// -1 comes back only when the engine refuses the activation with a code.
int TKadroCursor::OpenSQL(const std::string& query, const std::vector<TBoundValue>& values,
                          const std::string& table, const std::string& fieldDefs, int seekType, long window,
                          bool eachRecord, const TFieldArray* records) {
  SeekType = seekType;
  if (Open) Close();
  if (!Database->Open()) throw TXOwl("The database is not open.");
  TIArDatabaseProxy* engine = Database->GetEngineDatabase();
  // The engine object outlives a single query, so values bound for an earlier one are cleared
  // before this query's values are added in marker order.
  engine->ClearQueryValues();
  for (const TBoundValue& v : values) engine->AddQueryValue(v.kind, v.text);
  auto set = engine->OpenQuery(window, query, fieldDefs);
  return Activate(std::move(set), table, window, eachRecord, records, false);
}

int TKadroCursor::SelectRecords(long window, bool eachRecord) {
  // Running as an automation server, the engine's selection would wait for a user who is not
  // there, unless the settings allow dialogs then.
  if (AutomationStart && !ShowDialogsDuringAutomation) {
    RecordCount = 0;
    return -2;
  }
  if (!EngineDataSet) return 0;
  // The engine edits a copy, so a cancelled selection keeps the earlier text. A result of 3 stores
  // the new text, sets RecordCount to 3 and returns 0; a result of 0 also stores the text but
  // returns 1; a result of -1 keeps the old text, sets RecordCount to 0 and returns 1.
  std::string selection = Selection;
  const long result = EngineDataSet->SelectRecords(ParentWindow != 0 ? ParentWindow : window, eachRecord ? 1 : 0,
                                                   Database->SelectFlag ? 1 : 0, selection);
  if (result < 0) {
    RecordCount = 0;
  } else {
    Selection = selection;
    RecordCount = static_cast<int32_t>(result);
  }
  // No record chosen, or the selection cancelled (the selection text then stays): either way the
  // user asked for nothing, and a print stops there quietly instead of reporting that no record
  // matches the lookup.
  return result <= 0 ? 1 : 0;
}

// Returns true only when there was something open. The selection is ended while the data set still
// exists, then the set is closed and released.
bool TKadroCursor::Close() {
  if (!Open) return false;
  if (EngineDataSet) {
    if (SeekType == 2) EngineDataSet->EndSelection();
    EngineDataSet->Close();
    EngineDataSet.reset();
  }
  Open = false;
  return true;
}

// A result is empty when it stands before its first and after its last record at once. A closed
// cursor gives false, so false alone does not prove that there is a record.
bool TKadroCursor::IsEmpty() {
  if (!Open || !EngineDataSet) return false;
  return EngineDataSet->Bof() != 0 && EngineDataSet->Eof() != 0;
}

// The engine answers 0 for a move that worked. Fresh is not cleared here, so after opening,
// First() followed by Next() still stands on the first record.
bool TKadroCursor::Moved(long (TIArDataSetProxy::*move)()) {
  if (!Open || !EngineDataSet) return false;
  return ((*EngineDataSet).*move)() == 0;
}

bool TKadroCursor::First() { return Moved(&TIArDataSetProxy::First); }
bool TKadroCursor::Last() { return Moved(&TIArDataSetProxy::Last); }
bool TKadroCursor::Prior() { return Moved(&TIArDataSetProxy::Prior); }

// The first call after opening does not move; it only reports whether there is a record, so a
// plain "while (Next())" loop does not skip the one the data set already stands on. Later calls
// really move.
bool TKadroCursor::Next() {
  if (!Open || !EngineDataSet) return false;
  if (Fresh) {
    Fresh = false;
    return !IsEmpty();
  }
  return EngineDataSet->Next() == 0;
}

// False means a closed cursor or an engine error. A name missing from Fields is no error: it gives
// empty contents and true. AZ_N_INT_QUANTITY is exempt from that check and goes to the engine even
// when it is not listed.
bool TKadroCursor::ReadField(const std::string& name, TKadroContents& value) {
  if (!Open) return false;
  if (!EngineDataSet) return true;
  if (Fields.FindByName(name) < 0 && name != "AZ_N_INT_QUANTITY") {
    value = TKadroContents();
    return true;
  }
  std::u16string wireName;
  // With UTF-8 field names each byte travels in a 16-bit unit of its own: "é", the bytes C3 A9,
  // goes out as 00C3 00A9, where the normal conversion would send 00E9. The cast through unsigned
  // char keeps C3 from becoming FFC3.
  if (Database->HasUtf8FieldNames()) {
    const std::string bytes = name.substr(0, 1023);
    for (char c : bytes) wireName += static_cast<char16_t>(static_cast<unsigned char>(c));
  } else {
    wireName = kadro::platform::Utf8ToUtf16(name);
  }
  std::u16string text;
  const long status = EngineDataSet->GetValue(wireName, text);
  TKadroContents read(kadro::platform::Utf16ToUtf8(text));
  // A wide field is read a second time as UTF-16 and replaces the first reading, but the status
  // returned below is still that of GetValue.
  if (EngineDataSet->IsWideField(wireName) != 0) {
    std::u16string wide;
    EngineDataSet->GetWideValue(wireName, wide);
    read = TKadroContents(wide);
  }
  value = DecodeSpecialChars(read, true);
  return status == 0;
}

void TKadroCursor::SetFields(const TFieldArray& records) {
  Fields.Flush();
  for (const TKadroField& f : records) Fields.Add(f);
}

void TKadroCursor::SaveBookmark() {
  if (!Open) return;
  Bookmark.reset();
  if (EngineDataSet) Bookmark = EngineDataSet->GetBookmark();
}

// A bookmark serves once: it is freed in the engine and forgotten after the jump, so a second call
// does nothing until SaveBookmark runs again.
void TKadroCursor::RestoreBookmark() {
  if (!Open || !Bookmark || !EngineDataSet) return;
  EngineDataSet->GotoBookmark(*Bookmark);
  EngineDataSet->FreeBookmark(*Bookmark);
  Bookmark.reset();
}

// An unknown name gives 0.
uint16_t TKadroCursor::GetFieldType(const std::string& name) const {
  const int i = Fields.FindByName(name);
  return i < 0 ? 0 : Fields[i].Type;
}

namespace {

// Removes the first match wherever it stands, not only at the end, and minds case: "A.TXT.BAK"
// without ".TXT" becomes "A.BAK".
std::string StripFirst(std::string text, const char* part) {
  if (size_t at = text.find(part); at != std::string::npos) text.erase(at, std::char_traits<char>::length(part));
  return text;
}

// Accepts both CRLF and LF endings. A file that cannot be opened gives no lines, which is how a
// new schema file begins.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Keys of one section of an INI file: replaced in place when there, added after the section's
// last line when not.
class IniSection {
 public:
  // begin_ is the index of the line after the header, so 0 can mean "not found": even a header on
  // the first line gives 1. The object works directly on the caller's lines, which must outlive
  // it.
  IniSection(std::vector<std::string>& lines, const std::string& section) : lines_(lines) {
    for (size_t i = 0; i < lines_.size(); ++i) {
      const std::string& l = lines_[i];
      if (l.size() >= 2 && l.front() == '[' && l.find(']') != std::string::npos &&
          EqualsNoCase(l.substr(1, l.find(']') - 1), section)) {
        begin_ = i + 1;
        break;
      }
    }
    if (begin_ == 0) {
      lines_.push_back("[" + section + "]");
      begin_ = lines_.size();
    }
  }
  bool Has(const std::string& key) const { return Find(key) != npos; }
  void Set(const std::string& key, const std::string& value) {
    const size_t at = Find(key);
    if (at != npos) {
      lines_[at] = key + "=" + value;
      return;
    }
    // Goes to the next header, then back over blank lines, so the gap between sections stays. With
    // the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, the new key goes in
    // at 3.
    size_t end = begin_;
    while (end < lines_.size() && !(lines_[end].size() && lines_[end].front() == '[')) ++end;
    while (end > begin_ && lines_[end - 1].empty()) --end;
    lines_.insert(lines_.begin() + static_cast<long>(end), key + "=" + value);
  }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);
  // Stops at the next header, so the same key in another section is left alone. The text before
  // "=" is not trimmed.
  size_t Find(const std::string& key) const {
    for (size_t i = begin_; i < lines_.size() && !(lines_[i].size() && lines_[i].front() == '['); ++i) {
      const std::string& l = lines_[i];
      const size_t eq = l.find('=');
      if (eq != std::string::npos && EqualsNoCase(l.substr(0, eq), key)) return i;
    }
    return npos;
  }
  std::vector<std::string>& lines_;
  size_t begin_ = 0;
};

}  // namespace

bool TKadroCursor::SchemaFileName(const std::string& folder, const std::string& table, std::string& path,
                                  std::string& section) {
  // The table names a file in the folder, nothing else.
  if (table.empty() || table.find_first_of("/\\") != std::string::npos || table.find("..") != std::string::npos)
    return false;
  // "orders.txt" gives the file ORDERS.SCH and the section ORDERS; "orders.csv" gives the same
  // file but the section ORDERS.CSV, so the two tables can share one schema file.
  std::string file = StripFirst(ToUpperAscii(table), ".TXT");
  section = ToUpperAscii(table);
  if (section.find(".TXT") != std::string::npos)
    section = StripFirst(section, ".TXT");
  else
    file = StripFirst(file, ".CSV");
  path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += file + ".SCH";
  return true;
}

// Without force an existing schema file is left as it is. Otherwise its lines are read, the keys
// below replaced or added, and the whole file rewritten, so other sections and keys survive.
void TKadroCursor::WriteSchemaFile(const std::string& table, const TFieldArray* records, bool force,
                                   const std::string& fieldDefs) {
  std::string path, section;
  if (!SchemaFileName(Database->Alias, table, path, section)) return;
  std::error_code ec;
  if (!records || (!force && std::filesystem::exists(path, ec))) return;
  std::vector<std::string> lines = ReadLines(path);
  IniSection ini(lines, section);
  // Start of the next field in a delimited table, counting one separator after each field: lengths
  // 10, 5 and 8 give the offsets 0, 11 and 17. Fixed tables use the field's own Offset.
  int32_t running = 0;
  const int count = records->GetItemsInContainer();
  for (int n = 1; n <= count; ++n) {
    for (const TKadroField& f : *records) {
      if (f.Number != n) continue;
      const int32_t offset = Database->bDelimited ? running : f.Offset;
      ini.Set("Field" + std::to_string(n), f.Name + ",CHAR," + std::to_string(f.Length) + ",0," + std::to_string(offset));
      running += f.Length + 1;
      break;
    }
  }
  ini.Set("FileType", Database->bDelimited ? "VARYING" : "FIXED");
  ini.Set("Delimiter", std::string(1, Database->Delimiter));
  std::string separator(1, Database->Separator);
  // For the TEXT driver a tab or a space is written as a backslash and a letter instead of the
  // bare character.
  if (Database->DriverType == "TEXT") {
    if (Database->Separator == '\t') separator = "\\t";
    if (Database->Separator == ' ') separator = "\\s";
  }
  ini.Set("Separator", separator);
  // The engine reads the schema in place of the label's field definitions: a first line that
  // names the fields must be said here too, or it would be read as the first record.
  kadro::platform::dbengine::TextFieldDefs defs;
  std::string unreadable;
  if (!fieldDefs.empty() && kadro::platform::dbengine::TextFieldDefs::Parse(fieldDefs, defs, unreadable))
    ini.Set("FirstLine", defs.FirstLineNames ? "NAMES" : "DATA");
  // A character set already named in the section is kept.
  if (!ini.Has("CharSet")) ini.Set("CharSet", "DBWINUS0");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\r\n";
}
