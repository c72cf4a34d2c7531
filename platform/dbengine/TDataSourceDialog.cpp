/*
 * Lets the user pick an ODBC data source, a SQLite file or a folder of text tables and turns the
 * choice into a connection text. SetupWindow fills the controls from given_, the text the dialog
 * was opened with. From then on kind_ changes only in EvCommand, and ShowKind brings the controls
 * in line with it. CanClose checks the choice and has Build write result_, so GetConnection has an
 * answer only after a check has passed.
 */
#include "platform/dbengine/TDataSourceDialog.h"

#include "platform/core/TextConv.h"
#include "platform/filelib/FileDialogs.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/servers/ServerDialogTemplates.h"

#include <filesystem>

namespace kadro::platform::dbengine {

TDataSourceDialog::TDataSourceDialog(TWindow* parent, const std::string& connection,
                                     std::vector<std::string> dataSources)
    : TDialog(parent, DataSourceTemplate, ServerDialogModule(DataSourceTemplate)),
      given_(connection),
      dataSources_(std::move(dataSources)) {
  // Texts and places come from the template.
  radios_[OdbcSource] = new TRadioButton(this, OdbcId);
  // The array is indexed by Kind, so the enum values must stay 0 to 2 for the loop in ShowKind to
  // reach each button.
  radios_[SqliteFile] = new TRadioButton(this, SqliteId);
  radios_[TextFolder] = new TRadioButton(this, TextId);
  sources_ = new TComboBox(this, SourceListId);
  path_ = new TEdit(this, PathId);
  browse_ = new TButton(this, BrowseId);
  user_ = new TEdit(this, UserId);
  password_ = new TEdit(this, PasswordId);
  password_->Attr.Style |= ES_PASSWORD;
  new TButton(this, IDOK, std::string(), true);
  new TButton(this, IDCANCEL);
}

void TDataSourceDialog::SetupWindow() {
  TDialog::SetupWindow();
  for (const std::string& name : dataSources_) sources_->AddString(name);
  const std::string driver = ToUpperAscii(given_.Get("Driver"));
  if (driver == "ODBC") {
    kind_ = OdbcSource;
    // A DSN that is not in the list falls back to the first source. With no sources at all the
    // index is -1, which CanClose refuses.
    const int at = sources_->FindExactString(given_.Get("DSN"));
    sources_->SetSelIndex(at >= 0 ? at : sources_->GetCount() > 0 ? 0 : -1);
  } else {
    // Every driver other than ODBC and TEXT, a missing one included, opens as SQLite.
    kind_ = driver == "TEXT" ? TextFolder : SqliteFile;
    path_->SetText(given_.Get("Database"));
    if (sources_->GetCount() > 0) sources_->SetSelIndex(0);
  }
  // Only the user name is filled in again; a password in the given text is not shown, so it has to
  // be typed anew.
  user_->SetText(given_.Get("User"));
  ShowKind();
}

void TDataSourceDialog::ShowKind() {
  for (int i = 0; i < 3; ++i) radios_[i]->SetCheck(i == kind_ ? BF_CHECKED : BF_UNCHECKED);
  const bool odbc = kind_ == OdbcSource;
  sources_->ShowWindow(odbc ? SW_SHOW : SW_HIDE);
  // The path edit serves both the SQLite file and the text folder, so switching between those two
  // keeps what was typed.
  path_->ShowWindow(odbc ? SW_HIDE : SW_SHOW);
  browse_->ShowWindow(kind_ == SqliteFile ? SW_SHOW : SW_HIDE);
  user_->EnableWindow(odbc);
  password_->EnableWindow(odbc);
}

// Leaves kind_ alone: the click's BN_CLICKED in EvCommand sets it and calls ShowKind, as for a
// real user.
void TDataSourceDialog::ChooseKind(Kind kind) {
  radios_[kind]->Click();
}

// A name that is not in the list leaves the selection as it was.
void TDataSourceDialog::ChooseDataSource(const std::string& name) {
  const int at = sources_->FindExactString(name);
  if (at >= 0) sources_->Pick(at);
}

void TDataSourceDialog::TypePath(const std::string& path) { path_->Type(path); }
void TDataSourceDialog::TypeUser(const std::string& user) { user_->Type(user); }
void TDataSourceDialog::TypePassword(const std::string& password) { password_->Type(password); }

void TDataSourceDialog::BrowseFile() {
  using namespace kadro::platform::filelib;
  std::vector<uint8_t> block = NewDialogBlock();
  PutBlockValue(block, OwnerOffset, 0);
  PutBlockText(block, FilterOffset, u"SQLite databases|*.db;*.sqlite;*.sqlite3|All files|*|");
  // The edit holds UTF-8 while the file dialog's block takes UTF-16, hence the conversions here
  // and on the way back.
  PutBlockText(block, InitialNameOffset, Utf8ToUtf16(path_->GetText()));
  PutBlockValue(block, FlagsOffset, DialogHideReadOnly);
  // Any result but 0 leaves the path untouched.
  if (KadroFileOpenDialog(block) != 0) return;
  const std::vector<std::u16string> chosen = GetChosenList(block);
  if (!chosen.empty()) path_->Type(Utf16ToUtf8(chosen.front()));
}

// Starts from an empty text, so a key of given_ that is not copied here is gone from the answer.
// User and Password are written for ODBC only, and only when they are not empty.
std::string TDataSourceDialog::Build() const {
  DbConnectionText c;
  switch (kind_) {
    case OdbcSource:
      c.Set("Driver", "ODBC");
      c.Set("DSN", sources_->GetSelIndex() >= 0 ? sources_->GetString(sources_->GetSelIndex()) : std::string());
      if (!user_->GetText().empty()) c.Set("User", user_->GetText());
      break;
    case SqliteFile:
      c.Set("Driver", "SQLITE");
      c.Set("Database", path_->GetText());
      break;
    case TextFolder: {
      c.Set("Driver", "TEXT");
      c.Set("Database", path_->GetText());
      // The file mask survives only when the given connection was a text one: TEXT with "*.txt"
      // keeps "*.txt", while a switch from SQLITE gets "*.csv".
      const std::string mask = ToUpperAscii(given_.Get("Driver")) == "TEXT" ? given_.Get("FileMask") : "";
      c.Set("FileMask", mask.empty() ? "*.csv" : mask);
      break;
    }
  }
  c.Set("Browsable", "TRUE");
  // Has no control in the dialog, so a given value is passed through and a missing one becomes
  // TRUE.
  c.Set("Utf8FieldNames", given_.Get("Utf8FieldNames").empty() ? "TRUE" : given_.Get("Utf8FieldNames"));
  // The caller takes the password out of the text before it keeps the connection.
  if (kind_ == OdbcSource && !password_->GetText().empty()) c.Set("Password", password_->GetText());
  return c.Text();
}

bool TDataSourceDialog::CanClose() {
  refusal_.clear();
  // Passing an error code picks the overloads that do not throw; a path that cannot be examined is
  // then refused like a missing one.
  std::error_code ec;
  const std::string path = path_->GetText();
  if (kind_ == OdbcSource && sources_->GetSelIndex() < 0)
    refusal_ = "Choose a data source.";
  else if (kind_ == SqliteFile && !std::filesystem::is_regular_file(path, ec))
    refusal_ = "The database file \"" + path + "\" does not exist.";
  else if (kind_ == TextFolder && !std::filesystem::is_directory(path, ec))
    refusal_ = "The folder \"" + path + "\" does not exist.";
  if (!refusal_.empty()) {
    kadro::platform::MessageBox(GetHandle(), refusal_, GetCaption(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Built only once the checks have passed; after a refusal result_ keeps its earlier value.
  result_ = Build();
  return TDialog::CanClose();
}

void TDataSourceDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  switch (id) {
    case OdbcId:
    case SqliteId:
    case TextId:
      if (notifyCode == BN_CLICKED) {
        kind_ = id == OdbcId ? OdbcSource : id == SqliteId ? SqliteFile : TextFolder;
        ShowKind();
      }
      return;
    case BrowseId:
      if (notifyCode == BN_CLICKED) BrowseFile();
      return;
    default: TDialog::EvCommand(id, control, notifyCode);
  }
}

}  // namespace kadro::platform::dbengine
