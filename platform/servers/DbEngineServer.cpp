/*
 * Answers numbered calls for a database layer of three levels. DbSessionServer builds connection
 * texts and opens databases, DbDatabaseServer opens tables and queries as data sets, and
 * DbDataSetServer moves through rows and reads values. A call reaches Invoke with a number and
 * loosely typed arguments, and results go back as the return value or through by-reference
 * arguments. The levels share one DbEngineError, so a failure below is read from the session
 * afterwards, its code by 7 and its text by 203. Databases also share the session's text-table
 * definitions, so a folder opened again finds them.
 */
#include "platform/servers/DbEngineServer.h"

#include "platform/core/TextConv.h"
#include "platform/dbengine/DbBackend.h"
#include "platform/dbengine/DbResultCursor.h"
#include "platform/dbengine/OdbcBackend.h"
#include "platform/dbengine/TDataSourceDialog.h"
#include "platform/dbengine/TFieldDefDialog.h"
#include "platform/dbengine/TRecordSelectDialog.h"
#include "platform/dbengine/TextBackend.h"
#include "platform/dbengine/TextFieldDefs.h"
#include "platform/filelib/FileDialogs.h"

#include <filesystem>

namespace kadro::platform {

using namespace kadro::platform::dbengine;

// The text goes through RedactSecrets before it is stored, because backend messages may quote a
// connection text and 203 hands this text to the client.
void DbEngineError::Set(int32_t c, const std::string& t) {
  code = c;
  text = RedactSecrets(t);
}

// A client may send UTF-8 with one byte in each 16-bit unit, or real UTF-16. Units 0xC3 0xA9 form
// valid UTF-8 and are read as "é"; the single unit 0xE9 is not valid UTF-8 by itself, so it is
// converted as UTF-16 and gives the same "é". Plain ASCII comes out alike both ways.
std::string NameFromClient(const std::u16string& name) {
  std::string bytes;
  for (char16_t unit : name) {
    if (unit > 0xFF) return Utf16ToUtf8(name);
    bytes += static_cast<char>(unit);
  }
  return IsValidUtf8(bytes) ? bytes : Utf16ToUtf8(name);
}

// The counterpart of NameFromClient: one byte goes into each unit. The step through unsigned char
// matters where char is signed, since byte 0xC3 would otherwise become 0xFFC3.
std::u16string BytesToUnits(const std::string& bytes) {
  std::u16string out;
  for (char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

namespace {

constexpr int32_t kEngineFailure = 0x2711;  // any engine failure; the text tells which

// A missing argument reads as empty text here and as 0 in LongArg, so the handlers need no check
// of the argument count before reading.
std::string Arg(const std::vector<TAutoVal>& args, size_t i) {
  return i < args.size() ? Utf16ToUtf8(args[i].AsText()) : std::string();
}
int32_t LongArg(const std::vector<TAutoVal>& args, size_t i) { return i < args.size() ? args[i].AsLong() : 0; }
// Writes only when the argument was passed by reference and the pointer is not null. Otherwise
// nothing happens and the result is false, so a client may leave out results it does not want.
bool SetText(std::vector<TAutoVal>& args, size_t i, const std::u16string& text) {
  if (i >= args.size() || !args[i].Is<std::u16string*>() || !args[i].Get<std::u16string*>()) return false;
  *args[i].Get<std::u16string*>() = text;
  return true;
}
bool SetLong(std::vector<TAutoVal>& args, size_t i, int32_t value) {
  if (i >= args.size() || !args[i].Is<int32_t*>() || !args[i].Get<int32_t*>()) return false;
  *args[i].Get<int32_t*>() = value;
  return true;
}

// A list item in double quotes when it holds a comma, quote or blank.
std::string ListItem(const std::string& name) {
  // Inner quotes are doubled: Order "A" becomes "Order ""A""". A name without comma, quote or
  // blank stays bare.
  if (name.find_first_of(",\" ") == std::string::npos) return name;
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Handles arrive as 32-bit numbers and are widened to pointer size by way of intptr_t. Handle 0
// means a dialog without an owner.
TWindow* OwnerOf(int32_t handle) {
  return handle ? TWindow::FromHandle(static_cast<HWND>(static_cast<intptr_t>(handle))) : nullptr;
}

// A data set: the rows of its result, or, while a record selection holds, only the records the
// user chose, each with its number of labels ("AZ_N_INT_QUANTITY").
class DbDataSetServer : public TAutoDispatch {
 public:
  DbDataSetServer(std::shared_ptr<DbEngineError> error, std::unique_ptr<DbResultCursor> cursor)
      : error_(std::move(error)), cursor_(std::move(cursor)) {}

  // Clearing ok tells the caller that the number is unknown; it is separate from the status a
  // known call returns. The move calls answer 0 when the set stands on a record and 1 when it does
  // not.
  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    std::string failure;
    // The argument of moved is evaluated before its body runs, so failure is already filled when
    // it is tested. Running off either end without a message leaves the shared error alone.
    auto moved = [&](bool done) {
      if (!failure.empty()) error_->Set(kEngineFailure, failure);
      return TAutoVal(int32_t{done ? 0 : 1});
    };
    switch (dispId) {
      case 1:
        selecting_ = false;
        cursor_->Close();
        return TAutoVal(int32_t{0});
      // The move calls from here on have two readings: over chosen_ while a selection holds, else
      // over the whole result through cursor_.
      case 4: return moved(selecting_ ? GoToChosen(0, failure) : cursor_->First(failure));
      case 5: return moved(selecting_ ? GoToChosen(at_ + 1, failure) : cursor_->Next(failure));
      case 6: return moved(selecting_ ? GoToChosen(at_ - 1, failure) : cursor_->Prior(failure));
      case 7:
        return moved(selecting_ ? GoToChosen(static_cast<long>(chosen_.Size()) - 1, failure) : cursor_->Last(failure));
      // During a selection at_ is -1 before the first record and equals the size after the last.
      // An empty selection counts as both ends at once, so a loop testing either one stops
      // immediately.
      case 8: return TAutoVal(int32_t{(selecting_ ? at_ < 0 || chosen_.Empty() : cursor_->Bof()) ? 1 : 0});
      case 9:
        return TAutoVal(
            int32_t{(selecting_ ? at_ >= static_cast<long>(chosen_.Size()) || chosen_.Empty() : cursor_->Eof()) ? 1 : 0});
      // While selecting, a bookmark is the 1-based place within the chosen records and not a row
      // of the result: at_ 2 gives 3, and number 11 turns 3 back into 2. A bookmark taken before a
      // selection therefore means something else during it.
      case 10: return TAutoVal(selecting_ ? static_cast<int32_t>(at_ + 1) : cursor_->Bookmark());
      case 11:
        return moved(selecting_ ? GoToChosen(LongArg(args, 0) - 1, failure)
                                : cursor_->GotoBookmark(LongArg(args, 0), failure));
      case 12: {
        error_->Clear();
        // Activating drops the selection first, so the set shows its whole result again even if
        // the activation fails.
        selecting_ = false;
        if (cursor_->Activate(failure)) return TAutoVal(int32_t{0});
        error_->Set(kEngineFailure, failure);
        return TAutoVal(int32_t{1});
      }
      case 13: return TAutoVal(int32_t{0});
      case 20: return TAutoVal(SelectRecords(args));
      case 21: selecting_ = false; return {};
      case 22: return TAutoVal(int32_t{0});
      case 23:
      case 24: {
        std::string value;
        // Both numbers read a field by name and differ only in where the value goes: argument 1
        // for 23, argument 2 for 24.
        const std::string name = NameFromClient(args.empty() ? u"" : args[0].AsText());
        int status = cursor_->Value(name, value);
        // The cursor may still stand on a real row when the selection has run off its end. Its
        // value must not show through, so status and text are reset in that case.
        if (selecting_ && (at_ < 0 || at_ >= static_cast<long>(chosen_.Size()))) {
          status = 1;
          value.clear();
        }
        // The quantity is offered only when the result has no readable field of that name, so a
        // real column takes precedence over the number of labels.
        if (status != 0 && selecting_ && name == kQuantityField && at_ >= 0 &&
            at_ < static_cast<long>(chosen_.Size())) {
          value = std::to_string(chosen_.Items()[static_cast<size_t>(at_)].Quantity);
          status = 0;
        }
        SetText(args, dispId == 23 ? 1 : 2, Utf8ToUtf16(value));
        return TAutoVal(int32_t{status});
      }
      default: ok = false; return {};
    }
  }

 private:
  static constexpr const char* kQuantityField = "AZ_N_INT_QUANTITY";

  // Stands on the n-th chosen record (0-based); false past either end.
  bool GoToChosen(long n, std::string& failure) {
    // Stopping at -1 or at the size, rather than keeping the old place, is what lets 8 and 9
    // report the start or the end after a failed move.
    if (n < 0) {
      at_ = -1;
      return false;
    }
    if (n >= static_cast<long>(chosen_.Size())) {
      at_ = static_cast<long>(chosen_.Size());
      return false;
    }
    // A chosen row that can no longer be reached puts the set at its end, so a loop over the
    // selection finishes instead of repeating a record.
    if (!cursor_->GotoBookmark(chosen_.Items()[static_cast<size_t>(n)].Row, failure)) {
      at_ = static_cast<long>(chosen_.Size());
      return false;
    }
    at_ = n;
    return true;
  }

  // (window, entered-for-each-record flag, select flag, selection by reference): the number of
  // records chosen, -1 when the user cancelled. Afterwards the set holds only the chosen records
  // (none after a cancel) until EndSelection or Close.
  int32_t SelectRecords(std::vector<TAutoVal>& args) {
    error_->Clear();
    const bool perRecord = LongArg(args, 1) != 0;
    std::string previous = Arg(args, 3);
    std::string failure;
    // The dialog counts rows from 0 and bookmarks from 1, so position 0 asks for bookmark 1. It
    // reads through cursor_ directly and sees the full result, whatever was chosen before; an
    // earlier choice reaches it only as the text in argument 3.
    auto source = [this](long position, std::vector<std::string>& values) {
      std::string ignored;
      return cursor_->GotoBookmark(static_cast<int32_t>(position + 1), ignored) && cursor_->RowValues(values);
    };
    selecting_ = false;
    TRecordSelectDialog dialog(OwnerOf(LongArg(args, 0)), cursor_->ColumnNames(), source, perRecord,
                               DbRecordSelection::Parse(previous));
    const bool chose = dialog.Execute() == IDOK;
    chosen_ = chose ? dialog.Selection() : DbRecordSelection();
    // Set after a cancel as well: with chosen_ empty the set then has no records, and the client
    // does not go on to print or read the full result by mistake.
    selecting_ = true;
    if (!chose) {
      at_ = -1;
      error_->Set(kEngineFailure, "The record selection was cancelled.");
      return -1;
    }
    // Hands the choice back in the form that DbRecordSelection::Parse reads, so the client can
    // pass it in again as the starting selection.
    SetText(args, 3, Utf8ToUtf16(chosen_.Text()));
    // The set stands on its first chosen record, as after opening.
    if (!GoToChosen(0, failure)) at_ = -1;
    return static_cast<int32_t>(chosen_.Size());
  }

  std::shared_ptr<DbEngineError> error_;
  std::unique_ptr<DbResultCursor> cursor_;
  bool selecting_ = false;
  DbRecordSelection chosen_;
  long at_ = -1;
};

// Field definitions the user gave text tables, kept for the session: by folder and table.
using TextDefinitions = std::map<std::string, std::string>;

class DbDatabaseServer : public TAutoDispatch {
 public:
  // Stored keys have the form FOLDER|TABLE in upper case. The entries of this folder are handed to
  // the backend with the folder part cut off, which has to happen before the first table is
  // opened.
  DbDatabaseServer(std::shared_ptr<DbEngineError> error, std::shared_ptr<DbBackend> backend,
                   DbConnectionText connection, std::shared_ptr<TextDefinitions> definitions)
      : error_(std::move(error)),
        backend_(std::move(backend)),
        connection_(std::move(connection)),
        definitions_(std::move(definitions)) {
    // A text table keeps the field definitions the user gave it earlier in the session.
    if (auto* text = Text())
      for (const auto& [key, value] : *definitions_)
        if (key.rfind(FolderKey(), 0) == 0) text->SetDefinitions(key.substr(FolderKey().size()), value);
  }

  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    std::string failure;
    switch (dispId) {
      case 1: {
        error_->Clear();
        if (backend_->Connect(failure)) return TAutoVal(int32_t{0});
        error_->Set(kEngineFailure, failure);
        return TAutoVal(kEngineFailure);
      }
      case 2:
        backend_->Disconnect();
        return TAutoVal(int32_t{0});
      case 5:
      case 6: {
        std::vector<DbParam> values;
        std::string sql;
        // Definitions must reach the backend before the query text is built and the cursor is
        // made, as both may depend on them. Number 6 has no table argument, so the name inside the
        // definitions is used.
        TakeDefinitions(dispId == 5 ? Arg(args, 1) : std::string(), Arg(args, 2));
        if (dispId == 5) {
          sql = backend_->TableQuery(TableOf(Arg(args, 1)));
        } else {
          sql = Arg(args, 1);
          values = std::move(pending_);
        }
        // Parameters gathered by 302 serve one data set only. A query takes them over, a table
        // opening discards them, and the clear gives the moved-from vector a defined state.
        pending_.clear();
        // The data set holds shared pointers to the backend and the error, so it keeps working
        // after the client releases this database object.
        return TAutoVal(std::shared_ptr<TAutoDispatch>(std::make_shared<DbDataSetServer>(
            error_, std::make_unique<DbResultCursor>(backend_, std::move(sql), std::move(values)))));
      }
      case 7: return TAutoVal(int32_t{backend_->IsFileDatabase() ? 1 : 0});
      case 9: return TAutoVal(int32_t{backend_->IsTextDatabase() ? 1 : 0});
      case 12: return TAutoVal(int32_t{1});
      case 13: return TAutoVal(EditDefinitions(args));
      case 14: {
        const std::string table = Arg(args, 1);
        // An empty table name asks only for the connection and is accepted at once. Any other name
        // must have columns the backend can list.
        bool accepted = table.empty();
        if (!accepted) {
          std::vector<DbColumn> columns;
          accepted = backend_->ListColumns(TableOf(table), columns, failure);
          if (!accepted) error_->Set(kEngineFailure, failure);
        }
        // Password is removed from a copy, so connection_ itself is unchanged. The text goes back
        // whether or not the table was accepted.
        DbConnectionText returned = connection_;
        returned.Remove("Password");
        SetText(args, 4, Utf8ToUtf16(RedactSecrets(returned.Text())));
        return TAutoVal(int32_t{accepted ? 1 : 0});
      }
      case 16: return TAutoVal(int32_t{1});
      case 201: {
        error_->Clear();
        std::vector<std::string> tables;
        std::string list;
        if (backend_->ListTables(tables, failure)) {
          // The result reads like Orders,"Order lines": the quoting in ListItem keeps a comma
          // inside a name from splitting it.
          for (const auto& t : tables) list += (list.empty() ? "" : ",") + ListItem(t);
        } else {
          error_->Set(kEngineFailure, failure);
        }
        SetText(args, 1, Utf8ToUtf16(list));
        return {};
      }
      case 202: {
        error_->Clear();
        std::vector<DbColumn> columns;
        std::string text;
        if (backend_->ListColumns(TableOf(Arg(args, 0)), columns, failure)) {
          int n = 0;
          for (const auto& c : columns) {
            // Fields are numbered from 1, and a line holds name, type, length and offset, for
            // example Field1="Unit price",1,10,0. The name passes through ListItem because commas
            // separate the parts.
            text += "Field" + std::to_string(++n) + "=" + ListItem(c.Name) + "," + std::to_string(c.Type) + "," +
                    std::to_string(c.Length) + "," + std::to_string(c.Offset) + "\r\n";
          }
          std::string delimited = connection_.Get("Delimited") == "FALSE" ? "FALSE" : "TRUE";
          std::string delimiter = connection_.Get("Delimiter"), separator = connection_.Get("Separator");
          TextTableLayout layout;
          std::string ignored;
          // The connection text gives only the defaults. For a text table the layout of the table
          // itself replaces them; if it cannot be read, the defaults stand.
          if (backend_->IsTextDatabase() &&
              static_cast<TextBackend*>(backend_.get())->TableLayout(TableOf(Arg(args, 0)), layout, ignored)) {
            delimited = layout.delimited ? "TRUE" : "FALSE";
            delimiter = std::string(1, layout.delimiter);
            separator = std::string(1, layout.separator);
          }
          text += "Delimited=" + delimited + "\r\nDelimiter=" + delimiter + "\r\nSeparator=" + separator + "\r\n";
        } else {
          error_->Set(kEngineFailure, failure);
        }
        // A text table that neither a schema nor the user's definitions describe asks for them.
        const std::string table = TableOf(Arg(args, 0));
        SetLong(args, 1, Text() && !Text()->HasSchema(table) && !Text()->HasDefinitions(table) ? 1 : 0);
        // The definitions go out one byte per unit, not as converted UTF-16, which is the form
        // NameFromClient reads when EditDefinitions gets them back. On a failed listing this text
        // is empty.
        SetText(args, 2, BytesToUnits(text));
        return {};
      }
      case 203: {
        // A database kept in files is described by the file of the table.
        std::vector<DbColumn> columns;
        std::string info;
        if (Text()) {
          // A table without a file of its own is described by the folder of the database instead.
          info = Text()->FileOfTable(TableOf(Arg(args, 0)));
          if (info.empty()) info = connection_.Get("Database");
        } else if (backend_->IsFileDatabase()) {
          info = connection_.Get("Database");
        } else if (backend_->ListColumns(TableOf(Arg(args, 0)), columns, failure))
          info = std::to_string(columns.size()) + " fields";
        else
          error_->Set(kEngineFailure, failure);
        SetText(args, 1, Utf8ToUtf16(info));
        return {};
      }
      case 206: return {};
      case 301: pending_.clear(); return {};
      case 302: {
        const int32_t kind = LongArg(args, 0);
        pending_.push_back({kind == 1 ? DbParam::Number : kind == 2 ? DbParam::Other : DbParam::Text, Arg(args, 1)});
        return {};
      }
      default: ok = false; return {};
    }
  }

 private:
  // The cast relies on IsTextDatabase being true for a TextBackend only. A new backend that
  // answers true there has to derive from TextBackend.
  TextBackend* Text() const {
    return backend_->IsTextDatabase() ? static_cast<TextBackend*>(backend_.get()) : nullptr;
  }
  // The "|" closes the folder name, so the prefix test in the constructor does not take C:\DATA2
  // for C:\DATA.
  std::string FolderKey() const { return ToUpperAscii(connection_.Get("Database")) + "|"; }

  // Field definitions handed with a table or query: kept for the session and used from now on.
  void TakeDefinitions(const std::string& table, const std::string& text) {
    // Empty text means that nothing was handed over, so definitions given earlier stay in force.
    // Text that does not parse is ignored in the same way.
    if (!Text() || text.empty()) return;
    TextFieldDefs defs;
    std::string ignored;
    if (!TextFieldDefs::Parse(text, defs, ignored)) return;
    // A table named by the caller goes before the name written inside the definitions.
    const std::string name = TableOf(table.empty() ? defs.Table : table);
    if (name.empty()) return;
    (*definitions_)[FolderKey() + ToUpperAscii(name)] = text;
    Text()->SetDefinitions(name, text);
  }

  // (window, table, definitions by reference): the field-definition editor of a text table.
  // 1 when the user confirmed: the definitions come back one byte per 16-bit unit.
  int32_t EditDefinitions(std::vector<TAutoVal>& args) {
    TextBackend* text = Text();
    if (!text) {
      error_->Set(kEngineFailure, "Only text tables have field definitions to edit.");
      return 0;
    }
    const std::string table = TableOf(Arg(args, 1));
    std::string given;
    if (args.size() > 2 && args[2].Is<std::u16string*>() && args[2].Get<std::u16string*>())
      given = NameFromClient(*args[2].Get<std::u16string*>());
    TextFieldDefs defs;
    std::string failure;
    auto known = definitions_->find(FolderKey() + ToUpperAscii(table));
    // The sources are tried in order: the text the client handed in, then what the session
    // remembers for this table, and only when neither parses a proposal from the file. The && and
    // || make sure defs holds the first one that parsed.
    if (!TextFieldDefs::Parse(given, defs, failure) &&
        (known == definitions_->end() || !TextFieldDefs::Parse(known->second, defs, failure))) {
      // A first proposal: the fields as the file reads now.
      defs = TextFieldDefs();
      TextTableLayout layout;
      std::vector<DbColumn> columns;
      if (text->TableLayout(table, layout, failure)) {
        defs.Delimited = layout.delimited;
        defs.Separator = layout.separator;
        defs.Delimiter = layout.delimiter;
        defs.FirstLineNames = layout.header;
      }
      // Every proposed field starts as CHAR with its length cut to 255, so a column of 1000
      // characters is offered as 255. If the columns cannot be listed, the editor opens without
      // fields.
      if (text->ListColumns(table, columns, failure))
        for (const DbColumn& c : columns) defs.Fields.push_back({c.Name, "CHAR", std::min(c.Length, 255), c.Offset});
    }
    defs.Table = table;
    TFieldDefDialog dialog(OwnerOf(LongArg(args, 0)), defs);
    if (dialog.Execute() != IDOK) return 0;
    const std::string result = dialog.Definitions().Text();
    // A confirmed edit is stored and applied before it is returned, so the next opening uses it
    // even if the client does not pass the text back. A cancel leaves everything as it was.
    TakeDefinitions(table, result);
    SetText(args, 2, BytesToUnits(result));
    return 1;
  }

  // A text table may be named with its file's extension.
  std::string TableOf(const std::string& name) const {
    if (!backend_->IsTextDatabase()) return name;
    auto* text = static_cast<TextBackend*>(backend_.get());
    // "orders.csv" and "orders" both end up as "orders" when the backend finds the file. A name
    // without a file comes back unchanged, and the later call on the backend reports it.
    const std::string file = text->FileOfTable(name);
    return file.empty() ? name : std::filesystem::path(file).stem().string();
  }

  std::shared_ptr<DbEngineError> error_;
  std::shared_ptr<DbBackend> backend_;
  DbConnectionText connection_;
  std::shared_ptr<TextDefinitions> definitions_;
  std::vector<DbParam> pending_;
};

std::string Flag(int32_t value) { return value ? "TRUE" : "FALSE"; }

}  // namespace

std::string FileConnection(const std::string& path, std::string& table) {
  namespace fs = std::filesystem;
  table.clear();
  std::error_code ec;
  const fs::path p(path);
  const std::string ext = ToUpperAscii(p.extension().string());
  DbConnectionText c;
  // The directory test comes first, so a folder whose name ends in ".csv" is still taken as a
  // folder. With the error code passed in, a path that does not exist does not throw and is judged
  // by its extension alone.
  if (fs::is_directory(p, ec)) {
    c.Set("Driver", "TEXT");
    c.Set("Database", path);
    c.Set("FileMask", "*.csv");
  } else if (ext == ".CSV" || ext == ".TXT" || ext == ".TAB") {
    c.Set("Driver", "TEXT");
    c.Set("Database", p.parent_path().string());
    c.Set("FileMask", p.filename().string());
    table = p.stem().string();
  } else {
    // Whatever is neither a folder nor a known text file is taken as SQLite. The table stays
    // empty, which tells BrowseDatabaseFile to look for one.
    c.Set("Driver", "SQLITE");
    c.Set("Database", path);
  }
  c.Set("Browsable", "TRUE");
  c.Set("Utf8FieldNames", "TRUE");
  return c.Text();
}

namespace {

// The file chooser of BrowseTable: 0 with the connection and table of the chosen file, 1 when
// the user cancelled.
int32_t BrowseDatabaseFile(std::vector<TAutoVal>& args) {
  using namespace kadro::platform::filelib;
  std::vector<uint8_t> block = NewDialogBlock();
  PutBlockValue(block, OwnerOffset, static_cast<uint32_t>(LongArg(args, 0)));
  PutBlockText(block, FilterOffset,
               u"Databases and text tables|*.db;*.sqlite;*.sqlite3;*.csv;*.txt;*.tab|All files|*|");
  // The chooser starts from the Database entry of the connection handed in, and argument 1 is
  // later overwritten with the new connection.
  PutBlockText(block, InitialFolderOffset, Utf8ToUtf16(DbConnectionText(Arg(args, 1)).Get("Database")));
  PutBlockValue(block, FlagsOffset, DialogHideReadOnly);
  if (KadroFileOpenDialog(block) != 0) return 1;
  const std::vector<std::u16string> chosen = GetChosenList(block);
  if (chosen.empty()) return 1;
  std::string table;
  const std::string connection = FileConnection(Utf16ToUtf8(chosen.front()), table);
  if (table.empty()) {
    // A database file offers its first table.
    std::string failure;
    std::vector<std::string> tables;
    // When the backend cannot be made, or lists no tables, the table stays empty and the call
    // still succeeds: the client gets the connection and has to ask for a table itself.
    if (auto backend = MakeDbBackend(DbConnectionText(connection), failure);
        backend && backend->ListTables(tables, failure) && !tables.empty())
      table = tables.front();
  }
  SetText(args, 1, Utf8ToUtf16(connection));
  SetText(args, 2, Utf8ToUtf16(table));
  return 0;
}

}  // namespace

// Both objects are shared pointers because databases and data sets keep them, and may live longer
// than the session that created them.
DbSessionServer::DbSessionServer()
    : error_(std::make_shared<DbEngineError>()), textDefinitions_(std::make_shared<std::map<std::string, std::string>>()) {}

TAutoVal DbSessionServer::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) {
  ok = true;
  switch (dispId) {
    case 1: return TAutoVal(int32_t{0});
    case 2: {
      error_->Clear();
      TDataSourceDialog dialog(OwnerOf(LongArg(args, 0)), Arg(args, 1), OdbcDataSources());
      if (dialog.Execute() != IDOK) {
        error_->Set(kEngineFailure, "The choice of a data source was cancelled.");
        return TAutoVal(int32_t{1});
      }
      SetText(args, 1, Utf8ToUtf16(dialog.GetConnection()));
      return TAutoVal(int32_t{0});
    }
    case 3: {
      error_->Clear();
      const int32_t result = BrowseDatabaseFile(args);
      if (result != 0) error_->Set(kEngineFailure, "The choice of a table was cancelled.");
      return TAutoVal(result);
    }
    case 4: {
      error_->Clear();
      DbConnectionText connection(Arg(args, 0));
      std::string failure;
      auto backend = MakeDbBackend(connection, failure);
      // Unlike a failed connect, which returns a code, a connection text without a usable backend
      // makes the call itself fail through ok. The reason can still be read with 203.
      if (!backend) {
        error_->Set(kEngineFailure, failure);
        ok = false;
        return {};
      }
      // No connection is made here: the client gets the database object first and calls its number
      // 1 to connect.
      return TAutoVal(std::shared_ptr<TAutoDispatch>(
          std::make_shared<DbDatabaseServer>(error_, std::move(backend), std::move(connection), textDefinitions_)));
    }
    case 7: return TAutoVal(error_->code);
    case 12:
      // A put stores the value and falls through to the same return as a get, so both answer with
      // the current value. Number 206 works alike.
      if (kind == TDispatchKind::PropertyPut) browseMode_ = LongArg(args, 0);
      return TAutoVal(browseMode_);
    case 201: {
      // driver, database, password, browsable, delimited, delimiter, separator, file mask, out
      DbConnectionText c;
      const std::string driver = Arg(args, 0);
      const std::string upper = ToUpperAscii(driver);
      std::error_code ec;
      const std::string database = Arg(args, 1);
      const std::string ext = ToUpperAscii(std::filesystem::path(database).extension().string());
      const bool sqlite = upper.empty() || upper == "SQLITE";
      const bool textFile = ext == ".CSV" || ext == ".TXT" || ext == ".TAB";
      // An explicit file mask, or a driver other than SQLite and TEXT, switches this rewriting
      // off. With no driver and /data/orders.csv as the database, the result is a TEXT connection
      // to /data, not a SQLite one.
      if ((sqlite || upper == "TEXT") && Arg(args, 7).empty() && !database.empty() &&
          ((textFile && !std::filesystem::is_directory(database, ec)) ||
           (sqlite && std::filesystem::is_directory(database, ec)))) {
        // A text file typed or chosen as the database is a text database of its folder, and a
        // folder named for SQLite one of text tables.
        std::string table;
        DbConnectionText built(FileConnection(database, table));
        built.Set("Browsable", Flag(LongArg(args, 3)));
        // A code of 0 means that no character was given, and the connection text is then left
        // without the entry.
        if (LongArg(args, 5)) built.Set("Delimiter", std::string(1, static_cast<char>(LongArg(args, 5))));
        if (LongArg(args, 6)) built.Set("Separator", std::string(1, static_cast<char>(LongArg(args, 6))));
        SetText(args, 8, Utf8ToUtf16(built.Text()));
        return {};
      }
      // A driver name outside this list is taken as the name of an ODBC driver and kept in its
      // original spelling under ODBCDriver, while known names are stored in upper case.
      if (upper.empty() || upper == "SQLITE" || upper == "TEXT" || upper == "ODBC" || upper == "PARADOX" ||
          upper == "DBASE" || upper == "FOXPRO" || upper == "STANDARD") {
        c.Set("Driver", upper.empty() ? "SQLITE" : upper);
      } else {
        c.Set("Driver", "ODBC");
        c.Set("ODBCDriver", driver);
      }
      c.Set("Database", Arg(args, 1));
      // The password (argument 3) is never written into a connection text.
      c.Set("Browsable", Flag(LongArg(args, 3)));
      c.Set("Delimited", Flag(LongArg(args, 4)));
      c.Set("Delimiter", std::string(1, static_cast<char>(LongArg(args, 5))));
      c.Set("Separator", std::string(1, static_cast<char>(LongArg(args, 6))));
      c.Set("FileMask", Arg(args, 7));
      SetText(args, 8, Utf8ToUtf16(c.Text()));
      return {};
    }
    case 202:
      SetText(args, 0, u"Driver=SQLITE\r\nDatabase=\r\nBrowsable=TRUE\r\nUtf8FieldNames=TRUE");
      return {};
    case 203: SetText(args, 0, Utf8ToUtf16(error_->text)); return {};
    case 204: {
      std::string list;
      // The names are quoted like table names in the database's own list, so a client can split
      // both in the same way.
      for (const auto& name : OdbcDataSources()) list += (list.empty() ? "" : ",") + ListItem(name);
      SetText(args, 0, Utf8ToUtf16(list));
      return {};
    }
    case 205:
      // Turns a data source name from the list of 204 into a connection text that 4 can open.
      SetText(args, 1, Utf8ToUtf16("Driver=ODBC\r\nDSN=" + Arg(args, 0) + "\r\nBrowsable=TRUE"));
      return {};
    case 206:
      if (kind == TDispatchKind::PropertyPut) prop206_ = LongArg(args, 0);
      return TAutoVal(prop206_);
    case 207: return {};
    default: ok = false; return {};
  }
}

}  // namespace kadro::platform
