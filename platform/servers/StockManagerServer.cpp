/*
 * Keeps label stocks as files, one directory per type and one ".stock" text per name, in an
 * ordered list of folders. Lookups take the first folder that has the stock, while saving and
 * removing touch the first folder alone. Automation clients come in through Invoke, which turns
 * their arguments into calls on these methods; the manager window calls the same methods directly.
 * Definition leaves its error in the object, where clients fetch it with separate calls, so they
 * have to ask before the next lookup clears it.
 */
#include "platform/servers/StockManagerServer.h"

#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
#include "platform/servers/ServerDialogTemplates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kadro::platform {

namespace {

// A definition, a printer-settings blob or a picture larger than this is no stock of ours.
constexpr std::uintmax_t kLargestStockPart = 16u * 1024 * 1024;

// Reads a whole file, or gives nullopt if it is missing, not a regular file, unreadable or over
// the limit. An empty file gives an empty string, so callers have to test the optional and not the
// text.
std::optional<std::string> ReadStockPart(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kLargestStockPart) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool CopyStockPart(const std::string& from, const std::string& to) {
  // The source is read before the target is opened, so a missing source leaves an existing target
  // as it was.
  const auto bytes = ReadStockPart(from);
  if (!bytes) return false;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << *bytes;
  return static_cast<bool>(out.flush());
}

// The key of a definition line ("key=value"), trimmed; empty for a line without one.
std::string StockLineKey(const std::string& line) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return {};
  std::string key = line.substr(0, eq);
  // For a key of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // key is erased. " DevMode = x" gives "DevMode".
  key.erase(key.find_last_not_of(" \t") + 1);
  key.erase(0, key.find_first_not_of(" \t"));
  return key;
}

bool SameStockKey(const std::string& a, const char* b) {
  const std::string other(b);
  // The sizes are compared first because std::equal gets no end for the second string. The casts
  // are needed as tolower is undefined for negative char values.
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The result is null for a missing argument, for one of another type and for a null pointer passed
// in, so callers need a single test.
std::u16string* StockOutText(std::vector<TAutoVal>& args, size_t at) {
  if (args.size() <= at || !args[at].Is<std::u16string*>()) return nullptr;
  return args[at].Get<std::u16string*>();
}

// A missing argument reads as empty text, which the name check refuses and Definition takes as "no
// such file wanted".
std::string StockArg(const std::vector<TAutoVal>& args, size_t at) {
  return at < args.size() ? Utf16ToUtf8(args[at].AsText()) : std::string();
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A list reply: every item in double quotes (an inner quote doubled) followed by a comma.
std::string StockQuotedList(const std::vector<std::string>& items) {
  // The items A and B"1 give "A","B""1", and an empty list gives empty text.
  std::string out;
  for (const std::string& item : items) {
    out += '"';
    for (char c : item) {
      if (c == '"') out += '"';
      out += c;
    }
    out += "\",";
  }
  return out;
}

}  // namespace

// Accepts a name only if it stays a single path component, since types and names from clients are
// joined into paths. The cast matters for UTF-8 text: where char is signed, the byte 0xC3 would be
// -61 and count as a control character.
bool IsSafeStockName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
}

StockManagerServer::StockManagerServer(std::vector<std::string> folders) : folders_(std::move(folders)) {
  // The order matters: the first folder is searched first and is the one written to.
  if (folders_.empty()) {
    folders_.push_back(JoinPath(SystemDataDir(), "stocks"));
    folders_.push_back(JoinPath(ProgramDataDir(), "stocks"));
  }
}

std::vector<std::string> StockManagerServer::Types() const {
  std::vector<std::string> types;
  std::error_code ec;
  // With the error code, a folder that does not exist gives an empty iteration and no exception.
  for (const std::string& folder : folders_)
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      if (entry.is_directory(ec)) types.push_back(entry.path().filename().string());
  // A type may exist in several folders; unique drops only adjacent equals, so the list has to be
  // sorted first.
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  return types;
}

std::vector<std::string> StockManagerServer::Names(const std::string& type) const {
  std::vector<std::string> names;
  // Checked before the type becomes part of a path; a refused type has no names.
  if (!IsSafeStockName(type)) return names;
  std::error_code ec;
  for (const std::string& folder : folders_)
    for (const auto& entry : std::filesystem::directory_iterator(JoinPath(folder, type), ec))
      if (entry.path().extension() == ".stock") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::optional<std::string> StockManagerServer::Definition(const std::string& type, const std::string& name,
                                                          const std::string& devModeFile,
                                                          const std::string& pictureFile) {
  // Cleared at the start, so the error members report on this lookup and not on an earlier one.
  LastErrorCode = 0;
  LastErrorText.clear();
  std::string base;
  // A refused type or name leaves base empty and is reported as not found.
  if (IsSafeStockName(type) && IsSafeStockName(name))
    for (const std::string& folder : folders_) {
      const std::string candidate = JoinPath(JoinPath(folder, type), name);
      if (FileExists(candidate + ".stock")) {
        base = candidate;
        break;
      }
    }
  if (base.empty()) {
    LastErrorCode = kStockNotFound;
    LastErrorText = "Stock=" + type + "/" + name;
    return std::nullopt;
  }
  const auto text = ReadStockPart(base + ".stock");
  if (!text) {
    LastErrorCode = kStockUnreadable;
    LastErrorText = "Stock=" + type + "/" + name;
    return std::nullopt;
  }
  // The stock's own lines, less the two keys that name the files this call hands over.
  std::vector<std::string> lines;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    // Files may end lines with CR LF or LF; the CR is dropped here because JoinLines adds CR LF to
    // every line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string key = StockLineKey(line);
    // A stored line such as "devmode = old" is dropped, so it cannot stand beside the path added
    // below.
    if (SameStockKey(key, "DevMode") || SameStockKey(key, "BgPic")) continue;
    if (!line.empty()) lines.push_back(line);
  }
  // A line is added only when its file was copied, so a stock without settings or picture still
  // succeeds. Both come from the folder that supplied the definition, even if another folder has a
  // stock of the same name.
  if (!devModeFile.empty() && CopyStockPart(base + ".devmode", devModeFile)) lines.push_back("DevMode=" + devModeFile);
  if (!pictureFile.empty() && CopyStockPart(base + ".bmp", pictureFile)) lines.push_back("BgPic=" + pictureFile);
  return JoinLines(lines);
}

// Writes to the first folder, so the saved stock hides one of the same type and name in a later
// folder. A directory that cannot be created needs no check of its own: the file then fails to
// open and the flush reports it.
bool StockManagerServer::SaveUserStock(const std::string& type, const std::string& name, const std::string& text) {
  if (!IsSafeStockName(type) || !IsSafeStockName(name) || folders_.empty()) return false;
  const std::string folder = JoinPath(folders_.front(), type);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::ofstream out(JoinPath(folder, name) + ".stock", std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// Removes from the first folder only, so a stock of the same name in a later folder shows up
// again. The result tells whether the ".stock" file was removed; the other two files may be
// absent.
bool StockManagerServer::RemoveUserStock(const std::string& type, const std::string& name) {
  if (!IsSafeStockName(type) || !IsSafeStockName(name) || folders_.empty()) return false;
  const std::string base = JoinPath(JoinPath(folders_.front(), type), name);
  std::error_code ec;
  const bool removed = std::filesystem::remove(base + ".stock", ec);
  std::filesystem::remove(base + ".devmode", ec);
  std::filesystem::remove(base + ".bmp", ec);
  return removed;
}

// Leaves the stored error alone. Unlike Definition, it goes on to the next folder when a file
// exists but cannot be read.
std::optional<std::string> StockManagerServer::StockText(const std::string& type, const std::string& name) const {
  if (!IsSafeStockName(type) || !IsSafeStockName(name)) return std::nullopt;
  for (const std::string& folder : folders_)
    if (auto text = ReadStockPart(JoinPath(JoinPath(folder, type), name) + ".stock")) return text;
  return std::nullopt;
}

namespace {

// The manager window: the stocks on the left, the chosen one's type, name and text on the right.
class StockManagerWindow : public TDialog {
 public:
  static constexpr int IdList = 101, IdType = 102, IdName = 103, IdText = 104, IdSave = 105, IdDelete = 106;

  explicit StockManagerWindow(StockManagerServer& server)
      : TDialog(nullptr, StockManagerTemplate, ServerDialogModule(StockManagerTemplate)), server_(server) {
    SetCaption("Label Stocks");
    list_ = new TListBox(this, IdList);
    type_ = new TEdit(this, IdType);
    name_ = new TEdit(this, IdName);
    text_ = new TEdit(this, IdText);
    // Texts and places come from the template.
    new TButton(this, IdSave);
    new TButton(this, IdDelete);
    new TButton(this, IDCANCEL, std::string(), true);
  }

 protected:
  void SetupWindow() override {
    TDialog::SetupWindow();
    Refill();
  }
  // Commands handled here return at once; the rest, Cancel among them, go on to TDialog. Saving
  // and deleting use the type and name in the edit fields, which may differ from the selected
  // entry.
  void EvCommand(UINT id, HWND control, UINT notifyCode) override {
    if (id == IdList && notifyCode == LBN_SELCHANGE) {
      Show();
      return;
    }
    if (id == IdSave) {
      server_.SaveUserStock(type_->GetText(), name_->GetText(), text_->GetText());
      Refill();
      return;
    }
    if (id == IdDelete) {
      server_.RemoveUserStock(type_->GetText(), name_->GetText());
      Refill();
      return;
    }
    TDialog::EvCommand(id, control, notifyCode);
  }

 private:
  void Refill() {
    list_->ClearList();
    for (const std::string& type : server_.Types())
      for (const std::string& name : server_.Names(type)) list_->AddString(type + "/" + name);
  }
  void Show() {
    const int sel = list_->GetSelIndex();
    if (sel < 0) return;
    const std::string entry = list_->GetString(sel);
    // Refill joined the entry as type/name. The first slash is the right one, because a directory
    // name cannot contain a slash.
    const size_t slash = entry.find('/');
    if (slash == std::string::npos) return;
    type_->SetText(entry.substr(0, slash));
    name_->SetText(entry.substr(slash + 1));
    text_->SetText(server_.StockText(entry.substr(0, slash), entry.substr(slash + 1)).value_or(std::string()));
  }

  StockManagerServer& server_;
  TListBox* list_;
  TEdit *type_, *name_, *text_;
};

}  // namespace

void StockManagerServer::OpenManagerWindow() {
  // The window refers to this server and lives on the stack, so it is gone before the call
  // returns.
  StockManagerWindow window(*this);
  window.Execute();
}

// Matches names with exact case and gives -1 for an unknown one. The numbers have to agree with
// the cases in Invoke: "GetStockDefinition" gives 201.
int32_t StockManagerServer::GetIdOfName(const std::string& name) const {
  static const std::pair<const char*, int32_t> kMembers[] = {
      {"OpenManager", 2},   {"GetStockTypes", 3},      {"GetStockNames", 4}, {"Initialize", 5},
      {"CheckStockLevel", 7}, {"ShowStockWarning", 8}, {"ErrorCode", 9},     {"GetStockDefinition", 201},
      {"GetErrorText", 203},
  };
  for (const auto& [n, id] : kMembers)
    if (name == n) return id;
  return -1;
}

// A case that returns leaves ok true; one that breaks ends below with ok false, which marks the
// call itself as not accepted.
TAutoVal StockManagerServer::Invoke(int32_t dispId, TDispatchKind kind, std::vector<TAutoVal>& args, bool& ok) {
  ok = true;
  switch (dispId) {
    case 2:
      OpenManagerWindow();
      return TAutoVal(int32_t{0});
    case 7:
    case 8: return TAutoVal(int32_t{0});
    case 3:
      // Without a place for the text the call still succeeds and answers 0.
      if (auto* out = StockOutText(args, 0)) *out = Utf8ToUtf16(StockQuotedList(Types()));
      return TAutoVal(int32_t{0});
    case 4:
      if (auto* out = StockOutText(args, 1)) *out = Utf8ToUtf16(StockQuotedList(Names(StockArg(args, 0))));
      return TAutoVal(int32_t{0});
    case 5: return TAutoVal(int32_t{1});
    case 9:
      // The error code can be read but not set.
      if (kind == TDispatchKind::PropertyPut) break;
      return TAutoVal(LastErrorCode);
    case 201: {
      std::u16string* out = StockOutText(args, 4);
      // The output is the fifth argument and required here. A failed lookup is still an accepted
      // call: it writes "*ERROR*" and answers 1, and the reason is fetched through 9 and 203.
      if (out == nullptr) break;
      const auto definition = Definition(StockArg(args, 0), StockArg(args, 1), StockArg(args, 2), StockArg(args, 3));
      *out = Utf8ToUtf16(definition ? *definition : std::string("*ERROR*"));
      return TAutoVal(int32_t{definition ? 0 : 1});
    }
    case 203:
      if (auto* out = StockOutText(args, 0)) *out = Utf8ToUtf16(LastErrorText);
      return TAutoVal(int32_t{0});
    default: break;
  }
  ok = false;
  return {};
}

}  // namespace kadro::platform
