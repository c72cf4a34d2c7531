#include "platform/servers/DbEngineServer.h"

#include "platform/core/TextConv.h"
#include "platform/dbengine/DbBackend.h"
#include "platform/dbengine/DbResultCursor.h"
#include "platform/dbengine/OdbcBackend.h"
#include "platform/dbengine/TextBackend.h"

#include <filesystem>

namespace kadro::platform {

using namespace kadro::platform::dbengine;

void DbEngineError::Set(int32_t c, const std::string& t) {
  code = c;
  text = RedactSecrets(t);
}

std::string NameFromClient(const std::u16string& name) {
  std::string bytes;
  for (char16_t unit : name) {
    if (unit > 0xFF) return Utf16ToUtf8(name);
    bytes += static_cast<char>(unit);
  }
  return IsValidUtf8(bytes) ? bytes : Utf16ToUtf8(name);
}

std::u16string BytesToUnits(const std::string& bytes) {
  std::u16string out;
  for (char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

namespace {

constexpr int32_t kEngineFailure = 0x2711;  // any engine failure; the text tells which

std::string Arg(const std::vector<TAutoVal>& args, size_t i) {
  return i < args.size() ? Utf16ToUtf8(args[i].AsText()) : std::string();
}
int32_t LongArg(const std::vector<TAutoVal>& args, size_t i) { return i < args.size() ? args[i].AsLong() : 0; }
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
  if (name.find_first_of(",\" ") == std::string::npos) return name;
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

class DbDataSetServer : public TAutoDispatch {
 public:
  DbDataSetServer(std::shared_ptr<DbEngineError> error, std::unique_ptr<DbResultCursor> cursor)
      : error_(std::move(error)), cursor_(std::move(cursor)) {}

  TAutoVal Invoke(int32_t dispId, TDispatchKind, std::vector<TAutoVal>& args, bool& ok) override {
    ok = true;
    std::string failure;
    auto moved = [&](bool done) {
      if (!failure.empty()) error_->Set(kEngineFailure, failure);
      return TAutoVal(int32_t{done ? 0 : 1});
    };
    switch (dispId) {
      case 1:
        cursor_->Close();
        return TAutoVal(int32_t{0});
      case 4: return moved(cursor_->First(failure));
      case 5: return moved(cursor_->Next(failure));
      case 6: return moved(cursor_->Prior(failure));
      case 7: return moved(cursor_->Last(failure));
      case 8: return TAutoVal(int32_t{cursor_->Bof() ? 1 : 0});
      case 9: return TAutoVal(int32_t{cursor_->Eof() ? 1 : 0});
      case 10: return TAutoVal(cursor_->Bookmark());
      case 11: return moved(cursor_->GotoBookmark(LongArg(args, 0), failure));
      case 12: {
        error_->Clear();
        if (cursor_->Activate(failure)) return TAutoVal(int32_t{0});
        error_->Set(kEngineFailure, failure);
        return TAutoVal(int32_t{1});
      }
      case 13: return TAutoVal(int32_t{0});
      case 20:
        error_->Set(kEngineFailure, "cancelled");
        return TAutoVal(int32_t{-1});
      case 21: return {};
      case 22: return TAutoVal(int32_t{0});
      case 23:
      case 24: {
        std::string value;
        const int status = cursor_->Value(NameFromClient(args.empty() ? u"" : args[0].AsText()), value);
        SetText(args, dispId == 23 ? 1 : 2, Utf8ToUtf16(value));
        return TAutoVal(int32_t{status});
      }
      default: ok = false; return {};
    }
  }

 private:
  std::shared_ptr<DbEngineError> error_;
  std::unique_ptr<DbResultCursor> cursor_;
};

class DbDatabaseServer : public TAutoDispatch {
 public:
  DbDatabaseServer(std::shared_ptr<DbEngineError> error, std::shared_ptr<DbBackend> backend,
                   DbConnectionText connection)
      : error_(std::move(error)), backend_(std::move(backend)), connection_(std::move(connection)) {}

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
        if (dispId == 5) {
          sql = backend_->TableQuery(TableOf(Arg(args, 1)));
        } else {
          sql = Arg(args, 1);
          values = std::move(pending_);
        }
        pending_.clear();
        return TAutoVal(std::shared_ptr<TAutoDispatch>(std::make_shared<DbDataSetServer>(
            error_, std::make_unique<DbResultCursor>(backend_, std::move(sql), std::move(values)))));
      }
      case 7: return TAutoVal(int32_t{backend_->IsFileDatabase() ? 1 : 0});
      case 9: return TAutoVal(int32_t{backend_->IsTextDatabase() ? 1 : 0});
      case 12: return TAutoVal(int32_t{1});
      case 13:
        error_->Set(kEngineFailure, "cancelled");
        return TAutoVal(int32_t{0});
      case 14: {
        const std::string table = Arg(args, 1);
        bool accepted = table.empty();
        if (!accepted) {
          std::vector<DbColumn> columns;
          accepted = backend_->ListColumns(TableOf(table), columns, failure);
          if (!accepted) error_->Set(kEngineFailure, failure);
        }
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
            text += "Field" + std::to_string(++n) + "=" + ListItem(c.Name) + "," + std::to_string(c.Type) + "," +
                    std::to_string(c.Length) + "," + std::to_string(c.Offset) + "\r\n";
          }
          std::string delimited = connection_.Get("Delimited") == "FALSE" ? "FALSE" : "TRUE";
          std::string delimiter = connection_.Get("Delimiter"), separator = connection_.Get("Separator");
          TextTableLayout layout;
          std::string ignored;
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
        SetLong(args, 1, 0);
        SetText(args, 2, BytesToUnits(text));
        return {};
      }
      case 203: {
        std::vector<DbColumn> columns;
        std::string info;
        if (backend_->ListColumns(TableOf(Arg(args, 0)), columns, failure))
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
  // A text table may be named with its file's extension.
  std::string TableOf(const std::string& name) const {
    if (!backend_->IsTextDatabase()) return name;
    auto* text = static_cast<TextBackend*>(backend_.get());
    const std::string file = text->FileOfTable(name);
    return file.empty() ? name : std::filesystem::path(file).stem().string();
  }

  std::shared_ptr<DbEngineError> error_;
  std::shared_ptr<DbBackend> backend_;
  DbConnectionText connection_;
  std::vector<DbParam> pending_;
};

std::string Flag(int32_t value) { return value ? "TRUE" : "FALSE"; }

}  // namespace

DbSessionServer::DbSessionServer() : error_(std::make_shared<DbEngineError>()) {}

TAutoVal DbSessionServer::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) {
  ok = true;
  switch (dispId) {
    case 1: return TAutoVal(int32_t{0});
    case 2:
    case 3:
      error_->Set(kEngineFailure, "cancelled");
      return TAutoVal(int32_t{1});
    case 4: {
      error_->Clear();
      DbConnectionText connection(Arg(args, 0));
      std::string failure;
      auto backend = MakeDbBackend(connection, failure);
      if (!backend) {
        error_->Set(kEngineFailure, failure);
        ok = false;
        return {};
      }
      return TAutoVal(std::shared_ptr<TAutoDispatch>(
          std::make_shared<DbDatabaseServer>(error_, std::move(backend), std::move(connection))));
    }
    case 7: return TAutoVal(error_->code);
    case 12:
      if (kind == TDispatchKind::PropertyPut) browseMode_ = LongArg(args, 0);
      return TAutoVal(browseMode_);
    case 201: {
      // driver, database, password, browsable, delimited, delimiter, separator, file mask, out
      DbConnectionText c;
      const std::string driver = Arg(args, 0);
      const std::string upper = ToUpperAscii(driver);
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
      for (const auto& name : OdbcDataSources()) list += (list.empty() ? "" : ",") + ListItem(name);
      SetText(args, 0, Utf8ToUtf16(list));
      return {};
    }
    case 205:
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
