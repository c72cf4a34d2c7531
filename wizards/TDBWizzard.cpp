/*
 * Asks for a database, a table, its fields, the records to take and the source of the label
 * quantity, and leaves the answers in the caller's TDBWizData. LoadFields is the centre: a changed
 * path, table or source leads to it, and it connects, reads the fields and fills both lists. The
 * rows hold the user's choice until MarkChosenFields copies it into the fields. Flags carry
 * unfinished work between events, namely a path not loaded yet and a table that needs definitions;
 * NextClicked settles both, and CanClose calls it from the table page before checking the answers.
 */
#include "wizards/TDBWizzard.h"

#include "database/TDBWizData.h"
#include "functions/TSubsetOperator.h"
#include "label/TLabel.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TXOwl.h"
#include "platform/utility/TUtf8ListBox.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TISessionProxy.h"
#include "variables/TVar.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <cstring>
#include <cctype>

namespace {

constexpr unsigned kDbWizTitle = 7519;
// The pages' titles: in dialog mode they name the pages in the category list.
constexpr unsigned kTableTitle = 1430, kFieldsTitle = 1434, kRecordsTitle = 1436, kQuantityTitle = 1438,
                   kTextTitle = 1440;
constexpr unsigned kDbWizHelp = 67;
constexpr unsigned kBrowseFileText = 1503, kBrowseSourceText = 1504, kOtherSourceText = 9061;

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameNameAnyCase(const std::string& a, const std::string& b) { return UpperAscii(a) == UpperAscii(b); }

// The items of a comma-separated engine list, quotes removed, up to the first empty one.
std::vector<std::string> EngineListItems(const std::string& list) {
  // An empty item ends the list, so a,,b gives a alone.
  std::vector<std::string> out;
  for (int n = 1;; ++n) {
    const std::string item = ExtractDelimitedField(list, n, '"', ',');
    if (item.empty()) break;
    out.push_back(item);
  }
  return out;
}

// The combo's select-string search: the first row that begins with the text, any case.
int SelectPrefix(TListBox& list, const std::string& text) {
  // The first match in list order wins: with Orders2 above Orders, the text Orders picks Orders2.
  // Empty text matches the first row. Without a match the selection is left as it was.
  for (int i = 0; i < list.GetCount(); ++i)
    if (UpperAscii(list.GetString(i)).rfind(UpperAscii(text), 0) == 0) {
      list.SetSelIndex(i);
      return i;
    }
  return -1;
}

std::string Selected(const TListBox& list) {
  const int i = list.GetSelIndex();
  return i >= 0 ? list.GetString(i) : std::string();
}

// The path edit tells the wizard when the user leaves it.
class TDBWizPathEdit : public TEdit {
 public:
  TDBWizPathEdit(TDBWizzard* wizard, int id) : TEdit(wizard, id), wizard_(wizard) {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The edit handles the loss of focus first, because PathLeft may load a database and show a
    // message.
    const LRESULT r = TEdit::HandleMessage(msg, wParam, lParam);
    if (msg == WM_KILLFOCUS) wizard_->PathLeft();
    return r;
  }

 private:
  TDBWizzard* wizard_;
};

}  // namespace

DEFINE_RESPONSE_TABLE1(TDBWizzard, TWizzard)
EV_COMMAND(TDBWizzard::BrowseId, Browse),
EV_CHILD_NOTIFY(TDBWizzard::PathId, EN_CHANGE, PathChanged),
EV_CHILD_NOTIFY(TDBWizzard::TableListId, CBN_SELCHANGE, TableChanged),
EV_COMMAND(TDBWizzard::EveryRecordId, UpdateQuantityOptions),
EV_COMMAND(TDBWizzard::SelectedRecordsId, UpdateQuantityOptions),
EV_COMMAND(TDBWizzard::OnePerRecordId, UpdateQuantityOptions),
EV_COMMAND(TDBWizzard::FromFieldId, UpdateQuantityOptions),
EV_COMMAND(TDBWizzard::PerRecordId, UpdateQuantityOptions),
EV_CHILD_NOTIFY(TDBWizzard::FieldListId, LBN_SELCHANGE, FieldsChanged),
EV_CHILD_NOTIFY(TDBWizzard::QuantityListId, LBN_SELCHANGE, QuantityChosen),
EV_COMMAND(TDBWizzard::EditFieldsId, EditTableQuery),
EV_COMMAND(TDBWizzard::FileKindId, SourceKindClicked),
EV_COMMAND(TDBWizzard::SourceKindId, SourceKindClicked),
EV_CHILD_NOTIFY(TDBWizzard::SourceListId, CBN_SELCHANGE, DataSourceChanged),
END_RESPONSE_TABLE;

TDBWizzard::TDBWizzard(TWindow* parent, TDBWizData* data, TModule* module)
    : TWizzard(parent,
               {TWizzardCategory{"IDSEC_DBWIZ_TABLE", kTableTitle}, TWizzardCategory{"IDSEC_DBWIZ_FIELDS", kFieldsTitle},
                TWizzardCategory{"IDSEC_DBWIZ_NAVIG", kRecordsTitle},
                TWizzardCategory{"IDSEC_DBWIZ_VARQ", kQuantityTitle}, TWizzardCategory{"IDSEC_DBWIZ_TEXT", kTextTitle}},
               {TWizzardSection{kTableTitle, 1431}, TWizzardSection{kFieldsTitle, 1435},
                TWizzardSection{kRecordsTitle, 1437}, TWizzardSection{kQuantityTitle, 1439},
                TWizzardSection{kTextTitle, 1441}},
               FrameTemplate, module, 0),
      data_(data) {
  // The wizard's name is its window's title; each page's own title heads the page.
  SetCaption(LoadResString(kDbWizTitle));
  fileKind_ = new TRadioButton(this, FileKindId);
  sourceKind_ = new TRadioButton(this, SourceKindId);
  path_ = new TDBWizPathEdit(this, PathId);
  browse_ = new TButton(this, BrowseId);
  sources_ = new TComboBox(this, SourceListId);
  tableCaption_ = new TStatic(this, TableCaptionId);
  tables_ = new TComboBox(this, TableListId);
  new TStatic(this, Text1Id);
  new TStatic(this, Text2Id);
  editFields_ = new TButton(this, EditFieldsId);
  // Field names are UTF-8 texts of the database: lists that keep and draw them as such, with
  // any number of rows chosen.
  fields_ = new TUtf8ListBox(this, FieldListId);
  quantity_ = new TUtf8ListBox(this, QuantityListId);
  fields_->Attr.Style |= LBS_MULTIPLESEL;
  // The quantity list has the same style although one field is meant to be chosen; QuantityChosen
  // clears the other rows.
  quantity_->Attr.Style |= LBS_MULTIPLESEL;
  // Each run of radio buttons ends at another control: a group box between the runs.
  const int ids[9] = {EveryRecordId, SelectedRecordsId, 0, OnePerRecordId, FromFieldId, PerRecordId, 0,
                      TextObjectsId, NoTextObjectsId};
  // The two zeros stand for group boxes and leave null entries in radios_, which Radio has to
  // skip.
  for (int i = 0; i < 9; ++i) {
    radios_[i] = ids[i] ? new TRadioButton(this, ids[i]) : nullptr;
    if (ids[i] == 0) new TGroupBox(this, -1);
  }
  SetHelpContext(kDbWizHelp);
  // A set bit of the preference is the cleared show-mode box: one dialog.
  SetDialogMode((DeskTop.WizardUsage & TDeskTop::WizardDatabase) != 0);
}

TRadioButton* TDBWizzard::Radio(int id) const {
  if (id == FileKindId) return fileKind_;
  if (id == SourceKindId) return sourceKind_;
  for (TRadioButton* r : radios_)
    if (r != nullptr && r->GetId() == id) return r;
  return nullptr;
}

bool TDBWizzard::Checked(int id) const {
  const TRadioButton* r = Radio(id);
  return r != nullptr && r->GetCheck() == BF_CHECKED;
}

// Sets a whole run at once. An ID outside the four runs changes nothing; every ID in them must
// have a button, as the result of Radio is used without a null test.
void TDBWizzard::Check(int id) {
  // Radio runs: checking one clears its partners.
  static const std::vector<std::vector<int>> runs = {{FileKindId, SourceKindId},
                                                     {EveryRecordId, SelectedRecordsId},
                                                     {OnePerRecordId, FromFieldId, PerRecordId},
                                                     {TextObjectsId, NoTextObjectsId}};
  for (const auto& run : runs)
    if (std::find(run.begin(), run.end(), id) != run.end())
      for (int other : run) Radio(other)->SetCheck(other == id ? BF_CHECKED : BF_UNCHECKED);
}

void TDBWizzard::SetupWindow() {
  TDBWizData& d = *data_;
  TWizzard::SetupWindow();
  // An existing connection opens on its fields, as its source and table are known already.
  if (d.Existing) SelectPage(FieldsPage);
  if (SessionProxy) {
    std::string list;
    try {
      SessionProxy->GetDataSourceList(list);
    } catch (const TXOwl&) {
      list.clear();
    }
    for (const std::string& item : EngineListItems(list)) sources_->AddString(item);
  }
  const bool fileDatabase = d.Database.IsFileDatabase();
  if (d.Existing && !fileDatabase) {
    if (SelectPrefix(*sources_, d.Database.Alias) < 0 && sources_->GetCount() > 0) sources_->SetSelIndex(0);
    dataSourceName_ = d.Database.Alias;
  }
  Check(d.Existing && !fileDatabase ? SourceKindId : FileKindId);
  UpdateSourceControls();
  if (d.Existing) {
    if (fileDatabase) {
      path_->SetText(d.DatabasePath);
      sources_->SetSelIndex(-1);
    } else {
      path_->SetText(std::string());
    }
    // The stored table is listed before the connection is tried, so it shows even when the
    // database cannot be reached.
    if (d.Database.HasTableChoice()) tables_->SetSelIndex(tables_->AddString(d.TableName));
    // The fields come from the stored connection and not from the table, so the earlier choice
    // shows without reading the database.
    d.Fields.Flush();
    for (const TKadroField& old : d.OldFields) {
      const int row = fields_->AddString(old.Name);
      fields_->SetSel(row, old.bSelected);
      d.Fields.Add(old);
      const int q = quantity_->AddString(old.Name);
      if (old.Name == d.QuantityField) quantity_->SetSel(q, true);
    }
    if (d.Database.Connect(0, &d.TableName)) {
      for (const std::string& table : EngineListItems(d.Database.GetTableList()))
        if (tables_->FindExactString(table) < 0) tables_->AddString(table);
      const int at = tables_->FindExactString(d.TableName);
      if (at >= 0) tables_->SetSelIndex(at);
      if (tables_->GetSelIndex() < 0 && tables_->GetCount() > 0) tables_->SetSelIndex(0);
      d.Database.Disconnect();
    }
  } else {
    path_->SetText(std::string());
  }
  Check(d.ForObject ? NoTextObjectsId : TextObjectsId);
  // Set up for an object, or editing a connection whose objects are there already, the wizard
  // makes no text objects: the wizard skips their page, and the dialog shows it without the choice.
  Radio(TextObjectsId)->EnableWindow(!d.ForObject);
  Check(d.SelectRecords ? SelectedRecordsId : EveryRecordId);
  Check(d.QuantityPerRecord ? PerRecordId : d.QuantityFromField ? FromFieldId : OnePerRecordId);
  // Filling the path edit sends the same change notice as typing; clearing the flag keeps PathLeft
  // and NextClicked from loading the database for it.
  pathChanged_ = false;
  ShowTableList(false);
  UpdateSourceControls();
  if (!d.Existing) FinishButton()->EnableWindow(false);
  d.Existing = false;
  ChangeProperty();
  if (!d.Existing && fields_->GetCount() == 0) FinishButton()->EnableWindow(false);
}

void TDBWizzard::ShowTableList(bool show) {
  tables_->ShowWindow(show ? SW_SHOW : SW_HIDE);
  tableCaption_->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void TDBWizzard::UpdateSourceControls() {
  // The controls belong to the table page; showing them from another page would put them on top of
  // that page.
  if (GetCurrentPage() != TablePage) return;
  const bool file = Checked(FileKindId);
  path_->ShowWindow(file ? SW_SHOW : SW_HIDE);
  // With a data source the button opens the engine's choice of one ("Data source..."): the only
  // way to a source the list does not hold, and the list is empty where none is set up.
  browse_->ShowWindow(SW_SHOW);
  sources_->ShowWindow(file ? SW_HIDE : SW_SHOW);
  ShowTableList(!file || data_->Database.HasTableChoice());
  browse_->SetCaption(LoadResString(file ? kBrowseFileText : kBrowseSourceText));
}

void TDBWizzard::ChangeProperty() {
  TWizzard::ChangeProperty();
  switch (GetCurrentPage()) {
    case TablePage:
      ShowTableList(data_->Database.HasTableChoice());
      UpdateSourceControls();
      break;
    case NavigPage:
      UpdateQuantityOptions();
      ShowTableList(false);
      break;
    case FieldsPage: ShowTableList(false); break;
    // The list is rebuilt each time, because the chosen fields may have changed since the last
    // visit.
    case QuantityPage: FillQuantityList(); break;
    default: break;
  }
}

// The table page leads to the fields and then the records. The quantity page follows when a field
// gives the quantity, and the text page is left out for an object: there, with no quantity field,
// the records page is the last.
int TDBWizzard::GetNextPage(int page) {
  switch (page) {
    case TablePage: return FieldsPage;
    case FieldsPage: return NavigPage;
    case NavigPage:
      if (Checked(FromFieldId)) return QuantityPage;
      [[fallthrough]];
    case QuantityPage: return data_->ForObject ? EndPage : TextPage;
    default: return EndPage;
  }
}

// A checked box clears the bit, as the constructor reads a set bit as dialog mode. The preference
// is saved at once, so it holds even if the wizard is cancelled.
void TDBWizzard::CBShowModeClicked() {
  if (ShowModeBox()->GetCheck() == BF_CHECKED)
    DeskTop.WizardUsage &= ~TDeskTop::WizardDatabase;
  else
    DeskTop.WizardUsage |= TDeskTop::WizardDatabase;
  DeskTop.Save(false);
}

// Asks merely for a file path or a chosen source; the fields and the quantity are checked in
// CanClose, where a message can say what is missing.
bool TDBWizzard::CanFinish() {
  if (Checked(FileKindId)) return !path_->GetText().empty();
  return sources_->GetSelIndex() >= 0;
}

bool TDBWizzard::CanGoNext() {
  const int page = GetCurrentPage();
  const int next = GetNextPage(page);
  if (next >= EndPage) return false;
  if (page == TablePage && path_->GetText().empty() && tables_->GetSelIndex() < 0) return false;
  // For an object the records page can lead on to the quantity page alone, so Next needs the
  // from-field choice.
  if (page == NavigPage && data_->ForObject && !Checked(FromFieldId)) return false;
  if (page == QuantityPage && data_->ForObject) return false;
  return true;
}

// Typing just marks the path as changed; loading waits for PathLeft or NextClicked, so a
// half-typed path is not opened.
void TDBWizzard::PathChanged() {
  pathChanged_ = true;
  NextButton()->EnableWindow(!IsDialogMode() && CanGoNext());
}

void TDBWizzard::PathLeft() {
  if (pathChanged_) {
    // Cleared before the load, so that another loss of focus during it does not start a second
    // one.
    pathChanged_ = false;
    // A SQLite file has no fixed extension: any typed path of an existing file is loaded.
    const std::string typed = path_->GetText();
    // A path with .MDB in it goes to LoadFields even when the file is missing, and is reported
    // there; another missing path is passed over without a message.
    if (UpperAscii(typed).find(".MDB") != std::string::npos || kadro::platform::FileExists(typed)) LoadFields();
  }
  ChangeProperty();
}

void TDBWizzard::TableChanged() {
  if (data_->Database.IsFileDatabase() && !data_->Database.HasTableChoice()) return;
  // Tells LoadFields to keep the table list as it stands and to read the fields of the row just
  // chosen.
  tableChanging_ = true;
  loadFailed_ = false;
  LoadFields();
  if (loadFailed_) ReportError(this, Msg::FieldsTableNotRead);
  tableChanging_ = false;
  ChangeProperty();
}

// Reads the fields of the chosen source and table into data and both lists, with each field chosen
// at first. The lists are emptied before anything else, so an early return leaves no fields of an
// earlier source behind. loadFailed_ is not cleared at the start: callers that report it reset it
// before the call.
void TDBWizzard::LoadFields() {
  TDBWizData& d = *data_;
  fields_->ClearList();
  quantity_->ClearList();
  d.Fields.Flush();
  const bool file = Checked(FileKindId);
  if (file) {
    d.DatabasePath = path_->GetText();
    if (d.DatabasePath.empty()) {
      FinishButton()->EnableWindow(false);
      return;
    }
    if (!kadro::platform::FileExists(d.DatabasePath)) {
      ReportError(this, Msg::DatabaseFileDoesNotExist);
      return;
    }
    // The engine opens the file by its path.
    std::string connection;
    if (SessionProxy) {
      try {
        SessionProxy->BuildConnection(d.Database.DriverType, d.DatabasePath, "", 1, 0, '"', ',', "", connection);
      } catch (const TXOwl&) {
        connection.clear();
      }
    }
    // When the engine gives no connection text, the previous connection is kept.
    if (!connection.empty()) d.Database.SetConnection(connection);
  } else {
    if (sources_->GetSelIndex() < 0) return;
    // The other-source row is not the name of a listed source: Browse set its connection, which
    // must not be replaced here.
    if (Selected(*sources_) != LoadResString(kOtherSourceText) && SessionProxy) {
      std::string connection;
      try {
        SessionProxy->GetDataSourceConnection(dataSourceName_, connection);
      } catch (const TXOwl&) {
        connection.clear();
      }
      d.Database.SetConnection(connection);
    }
  }
  const bool fileDatabase = d.Database.IsFileDatabase();
  bool connected = false;
  if (!fileDatabase || d.Database.HasTableChoice()) {
    ShowTableList(true);
    // On a table change the list is kept and the connection opens further down. Otherwise it opens
    // here to refill the list, and connected prevents a second Connect.
    if (!tableChanging_) {
      if (!d.Database.Connect(0, nullptr)) {
        tables_->ClearList();
        return;
      }
      connected = true;
      // The chosen table is remembered by name because the refill discards the rows; if the name
      // is gone, the first row is chosen.
      const std::string remembered = Selected(*tables_).substr(0, 100);
      tables_->ClearList();
      const std::vector<std::string> names = EngineListItems(d.Database.GetTableList());
      if (!fileDatabase && names.empty()) {
        d.Database.Disconnect();
        return;
      }
      for (const std::string& n : names) tables_->AddString(n);
      const int again = tables_->FindExactString(remembered);
      tables_->SetSelIndex(again >= 0 ? again : 0);
    }
    d.TableName = Selected(*tables_).substr(0, 100);
    if (!fileDatabase && d.TableName.empty()) {
      if (connected) d.Database.Disconnect();
      return;
    }
  } else {
    ShowTableList(false);
  }
  if (!connected && !d.Database.Connect(0, &d.TableName)) return;
  bool needsQuery = false;
  try {
    // An empty answer counts as a failure unless the table asks for its field definitions first.
    if (d.Database.GetFields(d.TableName, &d.Fields, nullptr, &needsQuery).empty() && !needsQuery) loadFailed_ = true;
  } catch (const TXOwl&) {
    loadFailed_ = true;
  }
  // A table without definitions takes two passes. The first sets queryPending_ and returns with no
  // fields; NextClicked turns that into queryRequested_ and calls again, and the second pass opens
  // the engine's editor. The user thus meets the editor on moving on, and not while still choosing
  // a table.
  if (needsQuery) {
    if (!queryRequested_) {
      loadFailed_ = false;
      queryPending_ = true;
      d.Database.Disconnect();
      return;
    }
    queryRequested_ = false;
    if (d.Database.EditQuery(static_cast<long>(GetHandle()), d.TableName, d.FieldDefs) == 1) RereadFields();
  }
  d.Database.Disconnect();
  for (const TKadroField& f : d.Fields) {
    fields_->AddString(f.Name);
    quantity_->AddString(f.Name);
  }
  fields_->SelectAll(true);
  FinishButton()->EnableWindow(true);
  ChangeProperty();
}

// The null last argument leaves out the question whether definitions are needed, as they have just
// been given.
void TDBWizzard::RereadFields() {
  TDBWizData& d = *data_;
  d.Fields.Flush();
  try {
    if (d.Database.GetFields(d.TableName, &d.Fields, nullptr, nullptr).empty()) loadFailed_ = true;
  } catch (const TXOwl&) {
    loadFailed_ = true;
  }
}

void TDBWizzard::Browse() {
  TDBWizData& d = *data_;
  if (!SessionProxy) return;
  const std::string before = d.Database.GetConnection();
  std::string connection = before;
  std::string table = d.TableName;
  long result = -1;
  try {
    if (Checked(SourceKindId)) {
      SessionProxy->PutBrowseMode(1);
      result = SessionProxy->SelectDataSource(static_cast<long>(GetHandle()), connection);
    } else {
      result = SessionProxy->BrowseTable(static_cast<long>(GetHandle()), connection, table);
    }
  } catch (const TXOwl&) {
    result = -1;
  }
  // With a result other than 0, a thrown error included, data keeps its connection and table.
  if (result != 0) {
    ChangeProperty();
    return;
  }
  d.Database.SetConnection(connection);
  if (d.Database.GetConnection() != before && Checked(SourceKindId)) {
    if (SelectPrefix(*sources_, d.Database.Alias) >= 0) {
      ShowTableList(true);
    } else {
      // A source the engine's dialog chose outside the list (a SQLite file, a folder of text
      // tables) stands in it as the other data source, which keeps the connection as chosen.
      const std::string other = LoadResString(kOtherSourceText);
      if (sources_->FindExactString(other) < 0) sources_->AddString(other);
      SelectPrefix(*sources_, other);
      tables_->SetSelIndex(-1);
      ShowTableList(false);
    }
    // LoadFields, reached through SourceKindClicked, asks the engine by this name, so it must be
    // set first.
    dataSourceName_ = d.Database.Alias;
    SourceKindClicked();
  }
  d.TableName = table;
  const std::string driver = UpperAscii(d.Database.DriverType);
  if (driver == "PARADOX" || driver == "DBASE" || driver == "FOXPRO" || driver == "STANDARD") {
    // For these drivers the table name is kept without its extension, in either case: orders.dbf
    // becomes orders.
    for (const char* ext : {".DB", ".DBF"})
      if (UpperAscii(d.TableName).ends_with(ext)) d.TableName.resize(d.TableName.size() - std::strlen(ext));
  }
  if (Checked(FileKindId)) path_->SetText(d.Database.GetTableInfo(d.TableName));
  loadFailed_ = false;
  LoadFields();
  if (loadFailed_) ReportError(this, Msg::FieldsTableNotRead);
  ChangeProperty();
}

void TDBWizzard::SourceKindClicked() {
  if (!Checked(FileKindId)) {
    path_->SetText(std::string());
    if (sources_->GetCount() > 0 && sources_->GetSelIndex() < 0) sources_->SetSelIndex(0);
    // A name set by Browse is kept; the list's choice fills in when there is none.
    if (dataSourceName_.empty()) dataSourceName_ = Selected(*sources_);
  }
  LoadFields();
  UpdateSourceControls();
}

void TDBWizzard::DataSourceChanged() {
  const std::string text = Selected(*sources_);
  if (!text.empty()) dataSourceName_ = text;
  LoadFields();
}

void TDBWizzard::EditTableQuery() {
  TDBWizData& d = *data_;
  const bool wasConnected = d.Database.Connected;
  if (!wasConnected && !d.Database.Connect(0, &d.TableName)) {
    ReportError(this, Msg::DatabaseNotConnected);
    return;
  }
  if (d.Database.EditQuery(static_cast<long>(GetHandle()), d.TableName, d.FieldDefs) == 1) {
    // New definitions keep the user's choice: a field unchosen before stays unchosen, the others
    // (a field the definitions add among them) are chosen, as when the table's fields load.
    std::vector<std::string> unchosen;
    // The unchosen names must be gathered before RereadFields and ClearList replace the fields and
    // rows.
    for (int row = 0; row < fields_->GetCount(); ++row)
      if (!fields_->GetSel(row)) unchosen.push_back(fields_->GetString(row));
    RereadFields();
    fields_->ClearList();
    for (const TKadroField& f : d.Fields) {
      const int row = fields_->AddString(f.Name);
      const bool wasUnchosen = std::any_of(unchosen.begin(), unchosen.end(),
                                           [&](const std::string& name) { return SameNameAnyCase(name, f.Name); });
      fields_->SetSel(row, !wasUnchosen);
    }
    MarkChosenFields();
    // The definitions are given: Next has none left to ask for.
    queryPending_ = false;
  }
  if (!wasConnected) d.Database.Disconnect();
}

// Rewrites bSelected of all fields from the list's chosen rows, matched by name without regard to
// case. At most 512 rows are taken over: at the 513th the loop ends, and the fields after it stay
// unmarked.
void TDBWizzard::MarkChosenFields() {
  TDBWizData& d = *data_;
  for (TKadroField& f : d.Fields) f.bSelected = false;
  int n = 0;
  for (int row : fields_->GetSelIndices()) {
    if (++n > 512) break;
    const std::string name = fields_->GetString(row);
    for (TKadroField& f : d.Fields)
      if (SameNameAnyCase(f.Name, name)) {
        f.bSelected = true;
        break;
      }
  }
}

void TDBWizzard::UpdateQuantityOptions() {
  TRadioButton* perRecord = Radio(PerRecordId);
  // A quantity entered for each record needs chosen records. With every record taken the option is
  // disabled, and if it was checked the choice falls back to one per record.
  if (Checked(EveryRecordId)) {
    if (Checked(PerRecordId)) Check(OnePerRecordId);
    perRecord->EnableWindow(false);
  } else {
    perRecord->EnableWindow(true);
  }
  if (data_->ForObject) NextButton()->EnableWindow(!IsDialogMode() && Checked(FromFieldId));
}

void TDBWizzard::FillQuantityList() {
  const std::vector<int> was = quantity_->GetSelIndices();
  const std::string remembered = was.empty() ? std::string() : quantity_->GetString(was.front());
  quantity_->ClearList();
  MarkChosenFields();
  for (const TKadroField& f : data_->Fields)
    if (f.bSelected) quantity_->AddString(f.Name);
  if (quantity_->GetCount() == 0) return;
  const int at = remembered.empty() ? 0 : SelectPrefix(*quantity_, remembered);
  // Without an earlier choice row 0 is chosen. If the search finds no row for the remembered
  // field, at is -1 and row 0 is explicitly left unchosen, so that NextClicked and CanClose ask
  // for a new choice instead of taking one silently.
  quantity_->SetSel(at >= 0 ? at : 0, at >= 0 || remembered.empty());
}

void TDBWizzard::QuantityChosen() {
  const int row = quantity_->GetSelIndex();
  if (row < 0) return;
  for (int i = 0; i < quantity_->GetCount(); ++i)
    if (i != row && quantity_->GetSel(i)) quantity_->SetSel(i, false);
  // A click that took the chosen row out chooses it again: the list always names one field.
  if (!quantity_->GetSel(row)) quantity_->SetSel(row, true);
}

void TDBWizzard::NextClicked() {
  // The order matters: loading a changed path can set queryPending_, and the test after it then
  // opens the definitions editor in the same click. A failed load returns before the page can
  // change.
  if (pathChanged_) {
    pathChanged_ = false;
    loadFailed_ = false;
    LoadFields();
    if (loadFailed_) return;
  }
  if (queryPending_) {
    queryPending_ = false;
    queryRequested_ = true;
    LoadFields();
  }
  if (GetCurrentPage() == QuantityPage && quantity_->GetSelCount() == 0) {
    quantity_->SetFocus();
    ReportError(this, Msg::ChooseQuantityField);
    return;
  }
  TWizzard::NextClicked();
}

// Moves to the control concerned before the message appears, and answers false so that CanClose
// can return the call directly.
bool TDBWizzard::Refuse(TWindow* control, int message) {
  control->SetFocus();
  SelectCatWithFocus();
  ReportError(this, message);
  return false;
}

bool TDBWizzard::CanClose() {
  TDBWizData& d = *data_;
  // Finish on the table page may come while a typed path or field definitions are still pending;
  // NextClicked does that work before the checks below look at the fields.
  if (GetCurrentPage() == TablePage) NextClicked();
  // Brings the quantity list in line with the fields chosen now, as the quantity page may not have
  // been visited since.
  FillQuantityList();
  if (!TWizzard::CanClose()) return false;
  if (Checked(FileKindId)) {
    if (path_->GetText().empty()) {
      SilentError = TSilentError{};
      return Refuse(path_, Msg::ChooseDatabase);
    }
    d.DatabasePath = path_->GetText();
  } else {
    if (sources_->GetSelIndex() < 0) return Refuse(sources_, Msg::ChooseDatabase);
    if (tables_->GetSelIndex() < 0) return Refuse(tables_, Msg::ChooseDatabase);
  }
  if (fields_->GetCount() == 0) return d.Database.IsTextDatabase() ? Refuse(fields_, Msg::DefineFieldsTextTableFirst) : Refuse(path_, Msg::FieldsTableNotRead);
  if (fields_->GetSelCount() == 0) return Refuse(fields_, Msg::ChooseLeastOneField);
  MarkChosenFields();
  // Looks for fields chosen before but not now whose variable is still used. One confirmation
  // covers them all, as answer 4 leaves the loop; another answer keeps the wizard open. The
  // variables themselves are removed later, by the connection set-up.
  for (const TKadroField& old : d.OldFields) {
    if (!old.bSelected || old.Variable == nullptr) continue;
    const int at = TDBWizData::FindSameField(d.Fields, old.Name);
    if (at >= 0 && d.Fields[at].bSelected) continue;
    if (old.Variable->IsUsed(false)) {
      int answer = 0;
      ReportError(this, Msg::RemoveUnchosenFieldInUse, &answer);
      if (answer != 4) return false;
      break;
    }
  }
  d.CreateTextObjects = Checked(TextObjectsId);
  d.SelectRecords = Checked(SelectedRecordsId);
  d.QuantityFromField = Checked(FromFieldId);
  d.QuantityPerRecord = Checked(PerRecordId);
  if (d.QuantityFromField) {
    const std::vector<int> q = quantity_->GetSelIndices();
    if (q.empty()) return Refuse(quantity_, Msg::ChooseQuantityField);
    d.QuantityField = quantity_->GetString(q.front());
  } else {
    d.QuantityField.clear();
  }
  // SelectFlag is the reverse of SelectRecords: it is set when every record is taken.
  d.Database.SelectFlag = !Checked(SelectedRecordsId);
  return true;
}
