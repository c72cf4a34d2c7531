/*
 * Walks the user through building the rows of a GS1-128 barcode, each an application identifier
 * with a fixed or prompted value. The row in work lives in openRow_ with current_ pointing at it,
 * and adding_ or editing_ tells why it is open. NextClicked checks the page and, on reaching the
 * row list again, has the row appended or written back to the shared TEanWizData. List entries
 * carry keys that keys_ maps to rows. A group is entered member by member, tracked by groupHead_
 * and membersEntered_. CanClose completes an open row and checks the whole set before the wizard
 * ends.
 */
#include "wizards/TEanWizzard.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "functions/TAppID.h"
#include "functions/TAppIDData.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TGlyphButtonXP.h"
#include "platform/utility/TIDListBox.h"
#include "services/ErrorReport.h"
#include "services/MessageFormat.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "variables/TFormat.h"
#include "variables/TKadroFilterValidator.h"
#include "variables/TPromptVar.h"
#include "variables/TVarLabelLink.h"
#include "wizards/TEanWizData.h"
#include "wizards/WizardShowMode.h"
#include "label/TLabel.h"

namespace {

// Texts of the language module.
constexpr unsigned kEanTitle = 1212, kEanLengthHint = 1208, kEanNotExact = 1209, kEanValueRefused = 1210;
constexpr unsigned kEanPromptMissing = 1200, kEanNoSscc = 1222, kEanGroupOpen = 1223;
constexpr unsigned kEanGroupLengths = 1327, kEanSsccShort = 1328, kEanThirdMember = 1329, kEanMemberSum = 1330;
constexpr unsigned kEanOrderCaption = 1374, kEanOrderQuestion = 1375, kEanRemoveQuestion = 6505;
constexpr unsigned kEanLengthCaption = 7585, kEanFormatName0 = 7598, kEanNumericWord = 7834;
constexpr unsigned kEanAlphaWord = 7835, kEanFormatHint = 7836, kEanMultiplierCaption = 7874;
constexpr unsigned kEanGroupMarker = 8015, kEanFormatCaption = 32599;
// The error reporter's affirmative answer.
constexpr int kEanYes = 4;
// The SSCC group head: the definition with ID 1 as a group.
constexpr uint32_t kEanSsccHead = 2001;
constexpr unsigned kEanUpGlyph = 605, kEanDownGlyph = 604;

// Indexed by a row's Number: entry n stands for ten to the power of minus n, so Number 3 shows x
// 0.001. FillLengths reads ten entries, so the table must keep ten.
const char* const kEanMultipliers[] = {"x 1",         "x 0.1",         "x 0.01",         "x 0.001",
                                       "x 0.000 1",   "x 0.000 01",    "x 0.000 001",    "x 0.000 000 1",
                                       "x 0.000 000 01", "x 0.000 000 001"};

bool EanHasChoice(const TAppID& ai) { return ai.UseMultiplier || ai.UseLength; }
// The value must fill its length exactly when that length is fixed or was picked by the user;
// otherwise the length is an upper limit.
bool EanExact(const TAppID& ai) { return ai.IsFixedLength() || ai.UseLength; }

// The group a member belongs to, by name; empty for an identifier outside groups.
std::string EanGroupName(const TAppID* ai) {
  // A group head gives an empty name here, because the test is on IsGroupMember and not on Group.
  // The member's own Group serves when it has no parent or the parent has no name.
  if (!ai || !ai->IsGroupMember) return std::string();
  if (ai->ParentGroup && !ai->ParentGroup->Group.empty()) return ai->ParentGroup->Group;
  return ai->Group;
}

// Two identifiers outside groups both have an empty name, so that case is ruled out or they would
// count as one group.
bool EanSameGroup(const TAppID* a, const TAppID* b) {
  const std::string name = EanGroupName(a);
  return !name.empty() && name == EanGroupName(b);
}

// Characters the members of a group must supply together. A head with MaxLen 18 and a check digit
// leaves 17.
int EanHeadLength(const TAppID& head) { return head.MaxLen - (head.CheckDigit ? 1 : 0); }

std::string EanLower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void EanSetCheck(TRadioButton* radio, bool on) { radio->SetCheck(on ? BF_CHECKED : BF_UNCHECKED); }
bool EanIsOn(const TRadioButton* radio) { return radio->GetCheck() == BF_CHECKED; }

// Text and row key of one list entry, kept together so the list can be refilled in another order
// without losing which row an entry stands for.
struct EanEntry {
  std::string text;
  uint32_t key;
};

std::vector<EanEntry> EanEntriesOf(const TListBox& list) {
  std::vector<EanEntry> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back({list.GetString(i), list.GetItemData(i)});
  return out;
}

// Clearing drops the old selection, so the caller passes the index to select, -1 for none.
void EanSetEntries(TListBox& list, const std::vector<EanEntry>& entries, int select) {
  list.ClearList();
  for (const EanEntry& e : entries) list.SetItemData(list.AddString(e.text), e.key);
  list.SetSelIndex(select);
}

// The bracket edits tell the wizard when they are left, so the sample follows the brackets.
class TEanBracketEdit : public TEdit {
 public:
  TEanBracketEdit(TEanWizzard* wizard, int id) : TEdit(wizard, id), wizard_(wizard) {}
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The base class finishes its own focus handling first; its result is kept and returned after
    // the wizard has read the brackets.
    const LRESULT result = TEdit::HandleMessage(msg, wParam, lParam);
    if (msg == WM_KILLFOCUS) wizard_->BracketsChanged();
    return result;
  }

 private:
  TEanWizzard* wizard_;
};

}  // namespace

TEanWizzardXfer::TEanWizzardXfer() = default;

DEFINE_RESPONSE_TABLE1(TEanWizzard, TWizzard)
EV_CHILD_NOTIFY(TEanWizzard::AddId, BN_CLICKED, AddRow),
EV_COMMAND(TIDListBox::InsertCommand, AddRow),
EV_CHILD_NOTIFY(TEanWizzard::EditId, BN_CLICKED, EditRow),
EV_CHILD_NOTIFY(TEanWizzard::RowsId, LBN_DBLCLK, EditRow),
EV_CHILD_NOTIFY(TEanWizzard::RemoveId, BN_CLICKED, RemoveRow),
EV_COMMAND(TIDListBox::DeleteCommand, RemoveRow),
EV_CHILD_NOTIFY(TEanWizzard::RowsId, LBN_SELCHANGE, RowSelected),
EV_CHILD_NOTIFY(TEanWizzard::AppIdsId, LBN_SELCHANGE, AISelected),
EV_CHILD_NOTIFY(TEanWizzard::AppIdsId, LBN_DBLCLK, NextClicked),
EV_CHILD_NOTIFY(TEanWizzard::CheckComputedId, BN_CLICKED, UpdateValueHints),
EV_CHILD_NOTIFY(TEanWizzard::CheckTypedId, BN_CLICKED, UpdateValueHints),
EV_CHILD_NOTIFY(TEanWizzard::UpId, BN_CLICKED, MoveRowUp),
EV_CHILD_NOTIFY(TEanWizzard::DownId, BN_CLICKED, MoveRowDown),
EV_CHILD_NOTIFY(TEanWizzard::NoIncrementId, BN_CLICKED, UpdateIncrementControls),
EV_CHILD_NOTIFY(TEanWizzard::IncreaseId, BN_CLICKED, UpdateIncrementControls),
EV_CHILD_NOTIFY(TEanWizzard::DecreaseId, BN_CLICKED, UpdateIncrementControls),
EV_CHILD_NOTIFY(TEanWizzard::LengthsId, LBN_SELCHANGE, LengthIndexChanged),
END_RESPONSE_TABLE;

// Paired by position with DefaultSections, so an entry added or moved here needs the same change
// there.
std::vector<TWizzardCategory> TEanWizzard::DefaultPages() {
  return {{"IDSEC_EAN_ROWS", 7560},     {"IDSEC_EAN_APPID", 7561}, {"IDSEC_EAN_CHECKDIGIT", 7562},
          {"IDSEC_EAN_SOURCE", 7563},   {"IDSEC_EAN_VALUE", 7564}, {"IDSEC_EAN_PROMPT", 7565},
          {"IDSEC_EAN_LENGTH", 7566}};
}

std::vector<TWizzardSection> TEanWizzard::DefaultSections() {
  return {{1450, 1451}, {1452, 1453}, {1454, 1455}, {1456, 1457}, {1458, 1459}, {1460, 1461}, {1462, 1463}};
}

// The wizard keeps a plain pointer to data, which must outlive it; the rows stay there for the
// owner when the wizard closes.
TEanWizzard::TEanWizzard(TWindow* parent, TLabel* label, std::vector<TWizzardCategory> pages,
                         std::vector<TWizzardSection> sections, TEanWizData* data, TModule* module)
    : TWizzard(parent, std::move(pages), std::move(sections), FrameTemplate, module, 0), data_(data), label_(label) {
  rows_ = new TIDListBox(this, RowsId);
  add_ = new TButton(this, AddId);
  edit_ = new TButton(this, EditId);
  remove_ = new TButton(this, RemoveId);
  up_ = new TGlyphButtonXP(this, UpId, kEanUpGlyph);
  down_ = new TGlyphButtonXP(this, DownId, kEanDownGlyph);
  openBracket_ = new TEanBracketEdit(this, OpenBracketId);
  closeBracket_ = new TEanBracketEdit(this, CloseBracketId);
  sample_ = new TEdit(this, SampleId);
  appIds_ = new TListBox(this, AppIdsId);
  // Radio buttons made one after the other form one group: a static between two groups keeps
  // them apart. The transfer record binds the fields by control, not by this order.
  checkComputed_ = new TRadioButton(this, CheckComputedId);
  checkTyped_ = new TRadioButton(this, CheckTypedId);
  sourceTitle_ = new TStatic(this, SourceTitleId);
  fixedValue_ = new TRadioButton(this, FixedValueId);
  prompted_ = new TRadioButton(this, PromptedId);
  value_ = new TEdit(this, ValueId);
  lengthHint_ = new TStatic(this, LengthHintId);
  formatHint_ = new TStatic(this, FormatHintId);
  prompt_ = new TEdit(this, PromptId);
  numeric_ = new TRadioButton(this, NumericId);
  allCharacters_ = new TRadioButton(this, AllCharactersId);
  sourceFormat_ = new TStatic(this, SourceFormatId);
  noIncrement_ = new TRadioButton(this, NoIncrementId);
  increase_ = new TRadioButton(this, IncreaseId);
  decrease_ = new TRadioButton(this, DecreaseId);
  step_ = new TExNumEdit(this, StepId, 1, 1000);
  sameCount_ = new TExNumEdit(this, SameValueCountId, 1, 1000);
  lengths_ = new TListBox(this, LengthsId);
  lengthsCaption_ = new TStatic(this, LengthsCaptionId);
  valueTitle_ = new TStatic(this, ValueTitleId);
  valueFormat_ = new TStatic(this, ValueFormatId);
  SetHelpContext(HelpContext);
  ApplyWizardShowMode(*this, ShowModeBit);
}

TEanWizzard::~TEanWizzard() = default;

// The record belongs to the caller and must live as long as the wizard, because SetupWindow reads
// record_ again.
void TEanWizzard::SetTransferBuffer(TEanWizzardXfer* record) {
  record_ = record;
  if (!record) return;
  rows_->SetTransferBuffer(&record->Rows);
  openBracket_->SetTransferBuffer(&record->OpenBracket);
  closeBracket_->SetTransferBuffer(&record->CloseBracket);
  sample_->SetTransferBuffer(&record->Sample);
  appIds_->SetTransferBuffer(&record->AppIds);
  checkComputed_->SetTransferBuffer(&record->CheckComputed);
  checkTyped_->SetTransferBuffer(&record->CheckTyped);
  fixedValue_->SetTransferBuffer(&record->FixedValue);
  prompted_->SetTransferBuffer(&record->Prompted);
  value_->SetTransferBuffer(&record->Value);
  prompt_->SetTransferBuffer(&record->Prompt);
  numeric_->SetTransferBuffer(&record->Numeric);
  allCharacters_->SetTransferBuffer(&record->AllCharacters);
  noIncrement_->SetTransferBuffer(&record->NoIncrement);
  increase_->SetTransferBuffer(&record->Increase);
  decrease_->SetTransferBuffer(&record->Decrease);
  lengths_->SetTransferBuffer(&record->Lengths);
}

TRadioButton* TEanWizzard::Radio(int id) const {
  switch (id) {
    case CheckComputedId: return checkComputed_;
    case CheckTypedId: return checkTyped_;
    case FixedValueId: return fixedValue_;
    case PromptedId: return prompted_;
    case NumericId: return numeric_;
    case AllCharactersId: return allCharacters_;
    case NoIncrementId: return noIncrement_;
    case IncreaseId: return increase_;
    case DecreaseId: return decrease_;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TEanWizzard::SetupWindow() {
  TWizzard::SetupWindow();
  HideCheckBoxes(true, true);
  DisableCheckBoxes(true, true);
  // BracketsChanged ignores focus losses until this is set, and again once CanClose has agreed to
  // close and cleared it.
  setupDone_ = true;
  baseCaption_ = LoadResString(kEanTitle);
  SetCaption(baseCaption_);

  // The identifiers to choose from; a group is chosen by its head, never member by member.
  appIds_->ClearList();
  for (TAppID* ai : AppIDList()) {
    if (ai->IsGroupMember) continue;
    std::string text = std::string(ai->AppID) + "\t";
    if (!ai->Group.empty()) text += LoadResString(kEanGroupMarker) + " - ";
    text += ai->Description;
    appIds_->SetItemData(appIds_->AddString(text), static_cast<uint32_t>(ai->ID));
  }
  FillLengths(false);
  lengths_->SetSelIndex(0);

  rows_->ClearList();
  for (std::size_t i = 0; i < data_->RowCount(); ++i) {
    TAppIDData* row = data_->Row(i);
    // A row with an unknown identifier gets no list entry but stays in the data, so a list index
    // is not a data index. RowOfEntry and IndexOf lead from one to the other.
    if (FindAppID(row->AppID) == nullptr) continue;
    rows_->SetItemData(rows_->AddString(RowText(*row)), KeyOf(row));
  }
  step_->SetValue(record_ ? record_->Step : 1);
  sameCount_->SetValue(record_ ? record_->SameValueCount : 1);
  step_->SetText("1");
  sameCount_->SetText("1");
  // A bracket of 0 means none and shows as an empty edit; BracketsChanged turns an empty edit back
  // into 0.
  openBracket_->SetText(data_->OpenBracket ? std::string(1, data_->OpenBracket) : std::string());
  closeBracket_->SetText(data_->CloseBracket ? std::string(1, data_->CloseBracket) : std::string());

  const bool startNew = data_->RowCount() == 0;
  // Without rows the list page has nothing to offer, so a row is opened at once and the wizard
  // starts on the identifier page. adding_ must be set before the ChangeProperty below, which goes
  // by it to show the step buttons in dialog mode.
  if (startNew) {
    OpenNewRow();
    adding_ = true;
    LoadRow();
    SelectPage(AppIdPage);
  }
  ChangeProperty();
  RowSelected();
  UpdateSample();
  UpdateIncrementControls();

  // The required SSCC group is picked for the user: AISelected puts the group's first member into
  // the open row, and NextClicked then leaves the identifier page.
  if (startNew && data_->SsccRequired) {
    for (int i = 0; i < appIds_->GetCount(); ++i)
      if (appIds_->GetItemData(i) == kEanSsccHead) {
        appIds_->SetSelIndex(appIds_->FindExactString(appIds_->GetString(i)));
        break;
      }
    AISelected();
    NextClicked();
  }
}

// Fills the one list that serves two questions. With lengthChoice it offers the odd lengths 1 to
// 19, so index 3 stands for 2 * 3 + 1 = 7; otherwise it offers the multipliers. The selected index
// survives the refill because it is the row's Number.
void TEanWizzard::FillLengths(bool lengthChoice) {
  const int keep = lengths_->GetSelIndex();
  lengths_->ClearList();
  for (int i = 0; i < 10; ++i) lengths_->AddString(lengthChoice ? std::to_string(2 * i + 1) : kEanMultipliers[i]);
  lengths_->SetSelIndex(keep);
}

std::string TEanWizzard::RowText(const TAppIDData& row) const {
  const TAppID* ai = FindAppID(row.AppID);
  return ai ? ai->Description : std::string();
}

// Gives a row a number for the list's 32-bit item data, which cannot hold a 64-bit pointer. A
// known row keeps its key, and nextKey_ just counts up, so a removed row's key is not handed to a
// later one.
uint32_t TEanWizzard::KeyOf(TAppIDData* row) {
  for (const auto& [key, r] : keys_)
    if (r == row) return key;
  keys_[nextKey_] = row;
  return nextKey_++;
}

// Needed before a row is destroyed: a key left in the map would make RowOfEntry hand out a
// dangling pointer.
void TEanWizzard::ForgetKey(TAppIDData* row) {
  for (auto it = keys_.begin(); it != keys_.end(); ++it)
    if (it->second == row) {
      keys_.erase(it);
      return;
    }
}

// Gives null for no selection (-1), an index past the end or a forgotten key, so callers have to
// test the result.
TAppIDData* TEanWizzard::RowOfEntry(int index) const {
  if (index < 0 || index >= rows_->GetCount()) return nullptr;
  const auto it = keys_.find(rows_->GetItemData(index));
  return it == keys_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------------
// Navigation

const TAppID* TEanWizzard::CurrentAppID() const { return current_ ? FindAppID(current_->AppID) : nullptr; }

// Reads the list, whereas CurrentAppID reads the current row. They differ for a group: the list
// shows the head while the row holds a member.
const TAppID* TEanWizzard::SelectedAppID() const {
  const int sel = appIds_->GetSelIndex();
  return sel < 0 ? nullptr : FindAppID(static_cast<int>(appIds_->GetItemData(sel)));
}

// Sets a row's path. An identifier with a multiplier, no check digit and a fixed value goes from
// AppIdPage to LengthPage, SourcePage, ValuePage and back to RowsPage, where NextClicked stores
// the row.
int TEanWizzard::GetNextPage(int page) {
  const TAppID* ai = CurrentAppID();
  switch (page) {
    // With no row open the answer is to stay here, so AddRow and EditRow must set their flag
    // before they call NextClicked.
    case RowsPage:
      if (adding_) return AppIdPage;
      if (editing_) {
        // Group members are not in the identifier list, so editing one skips the page where it
        // would be chosen.
        if (ai && ai->IsGroupMember) return ai->CheckDigit ? CheckDigitPage : SourcePage;
        return AppIdPage;
      }
      return RowsPage;
    case AppIdPage:
      if (!ai) return AppIdPage;
      if (EanHasChoice(*ai)) return LengthPage;
      return ai->CheckDigit ? CheckDigitPage : SourcePage;
    case CheckDigitPage: return SourcePage;
    case SourcePage: return EanIsOn(fixedValue_) ? ValuePage : PromptPage;
    case ValuePage:
    case PromptPage: return RowsPage;
    case LengthPage:
      if (!ai) return AppIdPage;
      return ai->CheckDigit ? CheckDigitPage : SourcePage;
    default: return page + 1;
  }
}

bool TEanWizzard::CanFinish() { return data_->RowCount() > 0; }

bool TEanWizzard::CanGoNext() {
  switch (GetCurrentPage()) {
    case RowsPage: return adding_ || editing_;
    case AppIdPage: return appIds_->GetSelIndex() >= 0;
    default: return true;
  }
}

bool TEanWizzard::CanGoBack() { return !(GetCurrentPage() == AppIdPage && data_->RowCount() == 0); }

void TEanWizzard::CBShowModeClicked() { StoreWizardShowMode(*this, ShowModeBit); }

TWizzardSection TEanWizzard::GetV3Controls(int page) const {
  TWizzardSection header = TWizzard::GetV3Controls(page);
  const TAppID* ai = CurrentAppID();
  if (page != LengthPage || !ai) return header;
  // The length page asks for a length or a multiplier, and its header follows. When an identifier
  // has both flags the length wins, as it does in ChangeProperty.
  if (ai->UseLength) header.title = 1464, header.text = 1465;
  else if (ai->UseMultiplier) header.title = 1462, header.text = 1463;
  return header;
}

// Also called directly when rows change or a row is opened or closed without a page change,
// because the add button, the caption and the step buttons depend on them.
void TEanWizzard::ChangeProperty() {
  TWizzard::ChangeProperty();
  const int page = GetCurrentPage();
  const TAppID* ai = CurrentAppID();
  if (page == LengthPage && ai) {
    // The previous row may have used this list for the other question, so it is refilled on each
    // visit.
    FillLengths(ai->UseLength);
    lengthsCaption_->SetText(LoadResString(ai->UseLength ? kEanLengthCaption : kEanMultiplierCaption) + ":");
    ShowHeader();
  }
  if ((page == SourcePage || page == ValuePage) && current_) {
    std::string title, format;
    if (ai) {
      title = std::string("AI ") + ai->AppID + ": " + ai->Description;
      format = LoadResString(kEanFormatCaption) + " " + ai->Format;
    }
    sourceTitle_->SetText(title);
    valueTitle_->SetText(title);
    sourceFormat_->SetText(format);
    valueFormat_->SetText(format);
  }
  if (page > RowsPage && ai)
    SetCaption(baseCaption_ + "    [AI " + ai->AppID + "]");
  else
    SetCaption(baseCaption_);
  add_->EnableWindow(data_->RowCount() < TEanWizData::MaxRows);
  ShowRowSteps();
}

// Shown as one dialog the pages come from the category list; but a row is composed step by
// step and reaches the list only when its last page is left with Next. While a row is open the
// dialog therefore walks its pages with Back and Next, and the category list waits.
void TEanWizzard::ShowRowSteps() {
  if (!IsDialogMode()) return;
  const bool open = adding_ || editing_;
  BackButton()->ShowWindow(open ? SW_SHOW : SW_HIDE);
  NextButton()->ShowWindow(open ? SW_SHOW : SW_HIDE);
  BackButton()->EnableWindow(open && CanGoBack());
  NextButton()->EnableWindow(open && CanGoNext());
  CategoryList()->EnableWindow(!open);
}

// ---------------------------------------------------------------------------------------------
// Rows

void TEanWizzard::OpenNewRow() {
  // The row belongs to openRow_ until the data takes it over, so it can be dropped without
  // touching the rows already there.
  openRow_ = std::make_unique<TAppIDData>(label_, &data_->WorkVars, true);
  current_ = openRow_.get();
}

void TEanWizzard::DiscardOpenRow() {
  // current_ points at this object while a row is open, so both are cleared together.
  openRow_.reset();
  current_ = nullptr;
}

void TEanWizzard::RowSelected() {
  // While a row is open current_ must keep pointing at it, so a selection change in the list is
  // ignored.
  if (GetCurrentPage() != RowsPage || adding_ || editing_) return;
  const int sel = rows_->GetSelIndex();
  current_ = RowOfEntry(sel);
  edit_->EnableWindow(sel >= 0);
  remove_->EnableWindow(sel >= 0);
}

void TEanWizzard::AddRow() {
  if (adding_ || editing_) return;
  // The function takes no more rows than this; the add button is off by then as well.
  if (data_->RowCount() >= TEanWizData::MaxRows) return;
  adding_ = true;
  OpenNewRow();
  // The order matters: LoadRow selects the identifier entry, NextClicked goes to the identifier
  // page, and AISelected, which does nothing on other pages, then takes the selected identifier
  // into the row.
  LoadRow();
  NextClicked();
  AISelected();
}

void TEanWizzard::EditRow() {
  if (adding_ || editing_) return;
  TAppIDData* selected = RowOfEntry(rows_->GetSelIndex());
  if (!selected) return;
  editing_ = true;
  openRow_ = std::make_unique<TAppIDData>(label_, &data_->WorkVars, false);
  // The edit works on a second object. The listed row is written in WriteBackEditedRow, so Back
  // can give up the edit by destroying this one.
  openRow_->Assign(*selected);
  current_ = openRow_.get();
  LoadRow();
  NextClicked();
}

void TEanWizzard::RemoveRow() {
  if (adding_ || editing_) return;
  const int sel = rows_->GetSelIndex();
  TAppIDData* row = RowOfEntry(sel);
  if (sel < 0 || !row) return;
  int answer = 0;
  ReportError(this, kEanRemoveQuestion, &answer);
  if (answer != kEanYes) return;
  const TAppID* removed = FindAppID(row->AppID);
  std::vector<EanEntry> entries = EanEntriesOf(*rows_);
  // A group's members only make sense together: removing one removes the whole group.
  const std::string group = EanGroupName(removed);
  // The rows to go are collected first, while the list and keys_ can still resolve the entries.
  // Members are matched by group name wherever they stand, not just beside the chosen row.
  std::vector<TAppIDData*> gone{row};
  if (!group.empty())
    for (int i = 0; i < rows_->GetCount(); ++i) {
      TAppIDData* r = RowOfEntry(i);
      if (r && r != row && EanGroupName(FindAppID(r->AppID)) == group) gone.push_back(r);
    }
  // Key and entry go before the row itself, so no later lookup meets a destroyed row.
  for (TAppIDData* r : gone) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto it = keys_.find(entries[i].key);
      if (it != keys_.end() && it->second == r) {
        ForgetKey(r);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    const int at = data_->IndexOf(r);
    if (at >= 0) data_->DestroyRow(static_cast<std::size_t>(at));
  }
  EanSetEntries(*rows_, entries, -1);
  // RowSelected returns early off the row page and would then leave a pointer to a destroyed row.
  current_ = nullptr;
  RowSelected();
  UpdateSample();
  ChangeProperty();
}

// A step below 0 moves up, above 0 down, with a group moving as one block. The new order is worked
// out on a copy, while block and aiAt keep reading the unchanged list; at the end the list is
// refilled and the data follows it.
void TEanWizzard::MoveRow(int step) {
  const int pos = rows_->GetSelIndex();
  const int count = rows_->GetCount();
  if (pos < 0 || pos >= count) return;
  std::vector<EanEntry> entries = EanEntriesOf(*rows_);
  auto aiAt = [&](int i) -> const TAppID* {
    TAppIDData* r = RowOfEntry(i);
    return r ? FindAppID(r->AppID) : nullptr;
  };
  auto member = [&](int i) { return !EanGroupName(aiAt(i)).empty(); };
  // The run of neighbouring rows of the same group around a row.
  auto block = [&](int i) {
    int first = i, last = i;
    while (first > 0 && EanSameGroup(aiAt(first - 1), aiAt(i))) --first;
    while (last + 1 < count && EanSameGroup(aiAt(last + 1), aiAt(i))) ++last;
    return std::pair<int, int>{first, last};
  };
  int selectAfter = -1;
  if (member(pos)) {
    // The whole group moves one place; the row it passes goes to its other side.
    const auto [first, last] = block(pos);
    // The row above goes behind the block. In A g1 g2 g3, first is 1 and last is 3: A is erased at
    // index 0 and inserted at index 3, giving g1 g2 g3 A. The index last is right because the
    // erase has shifted the block by one.
    if (step < 0) {
      if (first == 0) return;
      const EanEntry passed = entries[static_cast<std::size_t>(first - 1)];
      entries.erase(entries.begin() + (first - 1));
      entries.insert(entries.begin() + last, passed);
    } else {
      // In g1 g2 g3 B, first is 0 and last is 2: B is erased at 3 and inserted at 0. The erase
      // lies behind the block, so first still holds.
      if (last + 1 >= count) return;
      const EanEntry passed = entries[static_cast<std::size_t>(last + 1)];
      entries.erase(entries.begin() + (last + 1));
      entries.insert(entries.begin() + first, passed);
    }
    selectAfter = pos + step;
  } else {
    const int target = pos + step;
    if (target < 0 || target >= count) return;
    int to = target;
    // A row never lands inside a group: it jumps over the whole of it.
    if (member(target)) {
      const auto [first, last] = block(target);
      // Moving A down in A g1 g2 g3 gives index 3, the end once A has been erased. Moving B up in
      // g1 g2 g3 B gives index 0.
      to = step < 0 ? first : last;
    }
    const EanEntry moved = entries[static_cast<std::size_t>(pos)];
    entries.erase(entries.begin() + pos);
    entries.insert(entries.begin() + to, moved);
    selectAfter = to;
  }
  EanSetEntries(*rows_, entries, selectAfter);
  std::vector<TAppIDData*> order;
  for (int i = 0; i < rows_->GetCount(); ++i) order.push_back(RowOfEntry(i));
  // Rows that have no list entry are missing from order, and Reorder puts them at the end.
  data_->Reorder(order);
  RowSelected();
  UpdateSample();
}

// ---------------------------------------------------------------------------------------------
// The row's controls

void TEanWizzard::AISelected() {
  if (GetCurrentPage() != AppIdPage || !current_) return;
  const TAppID* ai = SelectedAppID();
  if (!ai) return;
  // Choosing a head starts the entry of its members: the open row takes the first one, and lengths
  // from an earlier try are cleared. membersEntered_ is the number, from 1, of the member in work;
  // AppendCurrentRow raises it as it opens the following rows.
  if (!ai->Group.empty() && !ai->GroupMembers.empty()) {
    groupHead_ = ai;
    membersEntered_ = 1;
    memberLengths_.clear();
    memberSum_ = 0;
    ai = FindAppID(ai->GroupMembers.front());
    if (!ai) return;
  } else {
    groupHead_ = nullptr;
    membersEntered_ = 0;
  }
  current_->AppID = ai->ID;
  current_->ApplyAppID(*ai);
  UpdateValueHints();
  // In dialog mode Next belongs to an open row, so a selection alone does not enable it.
  NextButton()->EnableWindow(CanGoNext() && (!IsDialogMode() || adding_ || editing_));
}

void TEanWizzard::LoadRow() {
  if (!current_) return;
  // A group member is not found in the list, and the first entry is then selected. The row's own
  // AppID is unchanged, and CurrentAppID goes by that.
  int at = 0;
  for (int i = 0; i < appIds_->GetCount(); ++i)
    if (static_cast<int>(appIds_->GetItemData(i)) == current_->AppID) {
      at = i;
      break;
    }
  appIds_->SetSelIndex(appIds_->GetCount() ? at : -1);
  EanSetCheck(checkComputed_, current_->CheckDigitComputed());
  EanSetCheck(checkTyped_, !current_->CheckDigitComputed());
  lengths_->SetSelIndex(current_->Number);
  const TPromptVar* v = current_->Variable;
  // DefaultType 2 marks a fixed value and 0 a prompted one, as StoreRow writes them. Either way
  // the controls of the other kind are reset, so nothing of the previous row shows through.
  if (!v || v->DefaultType == 2) {
    EanSetCheck(fixedValue_, true);
    EanSetCheck(prompted_, false);
    value_->SetText(v ? v->DefaultValue.Narrow() : std::string());
    prompt_->SetText(std::string());
    step_->SetValue(1);
    sameCount_->SetValue(1);
    EanSetCheck(noIncrement_, true);
    EanSetCheck(increase_, false);
    EanSetCheck(decrease_, false);
  } else {
    EanSetCheck(prompted_, true);
    EanSetCheck(fixedValue_, false);
    value_->SetText(std::string());
    prompt_->SetText(v->Prompt);
    // 0 is no counting and 1 is upwards; any other value shows as downwards, which StoreRow writes
    // as 2.
    const int kind = v->VarIncrement.IncrementType;
    EanSetCheck(noIncrement_, kind == 0);
    EanSetCheck(increase_, kind == 1);
    EanSetCheck(decrease_, kind != 0 && kind != 1);
    step_->SetValue(v->VarIncrement.StepInt);
    sameCount_->SetValue(v->Count);
  }
  const bool numeric = v && v->FormatID == 1;
  EanSetCheck(numeric_, numeric);
  EanSetCheck(allCharacters_, !numeric);
  UpdateValueHints();
  UpdateIncrementControls();
}

void TEanWizzard::StoreRow() {
  const TAppID* ai = CurrentAppID();
  if (!current_ || appIds_->GetSelIndex() < 0 || !ai) return;
  current_->Mode = (ai->CheckDigit && EanIsOn(checkComputed_)) ? 1 : 0;
  current_->Number = EanHasChoice(*ai) ? std::max(0, lengths_->GetSelIndex()) : 0;
  TPromptVar* v = current_->Variable;
  if (!v) return;
  // With index 3 picked the length is 7, and a computed check digit takes one off, leaving 6, as
  // that digit is not part of the entered value.
  v->Length = ai->UseLength ? 2 * current_->Number + 1 : ai->MaxLen;
  if (current_->CheckDigitComputed() && ai->CheckDigit) v->Length -= 1;
  // The ID tells apart the variables of rows that share an identifier and so a description.
  v->LongName = ai->Description + std::to_string(v->ID);
  if (EanIsOn(fixedValue_)) {
    v->DefaultType = 2;
    const std::string text = value_->GetText();
    v->DefaultValue = text;
    // An exact value sets the variable's length to the size of the text, replacing the length
    // worked out above. A value that may be shorter keeps that length as its maximum.
    if (EanExact(*ai)) {
      v->FixedLength = true;
      v->Length = static_cast<int32_t>(text.size());
    } else {
      v->FixedLength = false;
    }
    v->SetFormatID(ai->IsNumeric() ? 1 : 0);
  } else {
    v->DefaultType = 0;
    v->Prompt = prompt_->GetText();
    v->VarIncrement.IncrementType = EanIsOn(noIncrement_) ? 0 : EanIsOn(increase_) ? 1 : 2;
    v->VarIncrement.StepInt = static_cast<int32_t>(step_->GetValue());
    v->Count = static_cast<int32_t>(sameCount_->GetValue());
    v->FixedLength = EanExact(*ai);
    // A numeric identifier forces the numeric format whatever the radio button says.
    v->SetFormatID(ai->IsNumeric() || EanIsOn(numeric_) ? 1 : 0);
  }
}

// Characters the user has to type. The radio button is read rather than Mode, because StoreRow
// sets Mode when the last page is left and the hints are needed earlier.
int TEanWizzard::ValueLength(const TAppID& ai) const {
  int length = ai.UseLength ? 2 * (current_ ? current_->Number : 0) + 1 : ai.MaxLen;
  if (ai.CheckDigit && EanIsOn(checkComputed_)) --length;
  return length;
}

void TEanWizzard::UpdateValueHints() {
  const TAppID* ai = CurrentAppID();
  if (!ai) return;
  const int length = ValueLength(*ai);
  const bool numeric = ai->IsNumeric();
  const TFormat* format = FindFormatByID(varlink::Formats(label_), numeric ? 1 : 0);
  // The label's own formats come first and the general list is the fallback. With neither, the
  // value edit gets no filter.
  if (!format) format = FindFormatByID(FormatList(), numeric ? 1 : 0);
  std::string name = "unknown";
  if (format) {
    std::string allowed = format->GetValidatorCharacters();
    // Line breaks are taken out of the allowed characters, so the filter does not let them into
    // the value.
    std::erase_if(allowed, [](char c) { return c == '\r' || c == '\n'; });
    value_->SetValidator(std::make_unique<TKadroFilterValidator>(allowed));
    // Formats 0 to 7 have a text in the language module, so ID 1 reads text 7599; others show
    // their own name.
    name = format->ID >= 0 && format->ID <= 7 ? LoadResString(kEanFormatName0 + static_cast<unsigned>(format->ID))
                                              : format->Name.Narrow();
  } else {
    value_->SetValidator(nullptr);
  }
  const std::string word = LoadResString(numeric ? kEanNumericWord : kEanAlphaWord);
  EanSetCheck(numeric_, numeric);
  EanSetCheck(allCharacters_, !numeric);
  allCharacters_->EnableWindow(!numeric);
  std::string hint = FormatMessageText(LoadResString(kEanLengthHint),
                                       {EanExact(*ai) ? std::string() : LoadResString(kEanNotExact),
                                        std::to_string(length), word});
  // For an exact length an empty text goes into the message and can leave blanks in front. They
  // are cut, and a hint of nothing but blanks becomes empty.
  hint.erase(0, hint.find_first_not_of(' ') == std::string::npos ? hint.size() : hint.find_first_not_of(' '));
  lengthHint_->SetText(hint);
  formatHint_->SetText(FormatMessageText(LoadResString(kEanFormatHint), {EanLower(name)}));
}

void TEanWizzard::UpdateIncrementControls() {
  const bool counting = !EanIsOn(noIncrement_);
  step_->EnableWindow(counting);
  sameCount_->EnableWindow(counting);
}

void TEanWizzard::LengthIndexChanged() {
  // Set at once because ValueLength reads Number for the hint; no selection (-1) counts as 0.
  if (current_) current_->Number = std::max(0, lengths_->GetSelIndex());
  UpdateValueHints();
}

void TEanWizzard::BracketsChanged() {
  if (!setupDone_) return;
  const std::string open = openBracket_->GetText(), close = closeBracket_->GetText();
  data_->OpenBracket = open.empty() ? 0 : open.front();
  data_->CloseBracket = close.empty() ? 0 : close.front();
  UpdateSample();
}

void TEanWizzard::UpdateSample() {
  // Both texts follow the list order; dataText takes the values alone, humanText adds identifiers
  // and brackets. For AppID 310 with a multiplier, Number 2 and the fixed value 001250, humanText
  // gets (3102)001250 and dataText 001250.
  std::string dataText, humanText;
  const TAppID* previous = nullptr;
  for (int i = 0; i < rows_->GetCount(); ++i) {
    const TAppIDData* row = RowOfEntry(i);
    const TAppID* ai = row ? FindAppID(row->AppID) : nullptr;
    if (!ai) break;
    // A group's members follow their head's identifier without one of their own.
    const bool continues = previous && EanSameGroup(previous, ai);
    if (!continues) {
      if (data_->OpenBracket) humanText += data_->OpenBracket;
      humanText += ai->AppID;
      if (ai->UseMultiplier) humanText += std::to_string(row->Number);
      if (data_->CloseBracket) humanText += data_->CloseBracket;
    }
    std::string value;
    if (row->Variable && row->Variable->DefaultType == 2) {
      value = row->Variable->DefaultValue.Narrow();
    } else {
      // A prompted value is not known yet, so a filler of full length stands in: Number 2 with
      // UseLength gives 99999 or AAAAA. The max keeps a negative length from becoming a huge
      // unsigned size.
      const int length = ai->UseLength ? 2 * row->Number + 1 : ai->MaxLen;
      value.assign(static_cast<std::size_t>(std::max(0, length)), ai->IsNumeric() ? '9' : 'A');
    }
    dataText += value;
    humanText += value;
    previous = ai;
  }
  data_->DataText = dataText;
  data_->HumanText = humanText;
  sample_->SetText(humanText);
  UpdateValueHints();
}

// ---------------------------------------------------------------------------------------------
// Next, Back, Cancel, Finish

void TEanWizzard::RefuseNext(int detailId, const std::string& detail, int messageId) {
  // This ends the loop in CanClose, which presses Next until the row is complete or a page
  // refuses.
  nextAccepted_ = false;
  if (detailId) ExtKadroError().AddEntry(detailId, detail);
  value_->SetFocus();
  SelectCatWithFocus();
  ReportError(this, messageId);
}

// Refuses a value that is empty, too long or, for an exact identifier, too short. For a group
// member the lengths must also add up to the head's: against memberLengths_ while the group is
// being entered, against the stored rows when one member is edited.
bool TEanWizzard::CheckFixedValue() {
  const TAppID* ai = CurrentAppID();
  if (!ai) return true;
  const int length = ValueLength(*ai);
  std::string text = value_->GetText();
  if (text.size() > 255) text.resize(255);
  const int n = static_cast<int>(text.size());
  const bool exact = EanExact(*ai);
  if (n == 0 || n > length || (exact && n != length)) {
    RefuseNext(kEanLengthHint,
               "MaxLen=" + (exact ? std::string() : LoadResString(kEanNotExact)) + "\r\nLength=" +
                   std::to_string(length) + "\r\nCharacters=" +
                   LoadResString(ai->IsNumeric() ? kEanNumericWord : kEanAlphaWord),
               kEanValueRefused);
    return false;
  }
  const TAppID* head = ai->IsGroupMember ? ai->ParentGroup : nullptr;
  if (!head) return true;
  const int total = EanHeadLength(*head);
  if (groupHead_) {
    // The third member has to fill what the first two leave: with a total of 17 and lengths 1 and
    // 7 it needs 9. A prompted member has no length recorded, and the comparison is then skipped.
    if (membersEntered_ == 3 && memberLengths_[1] > 0 && memberLengths_[2] > 0 && n + memberSum_ != total) {
      RefuseNext(kEanThirdMember,
                 "Length=" + std::to_string(memberLengths_[2]) + "\r\nCurrentLength=" + std::to_string(total - memberSum_),
                 kEanGroupLengths);
      return false;
    }
    memberLengths_[membersEntered_] = n;
    // Rebuilt from the recorded lengths, so checking a member again replaces its share instead of
    // adding to it.
    memberSum_ = 0;
    for (int m = 1; m <= membersEntered_; ++m) memberSum_ += memberLengths_[m];
    return true;
  }
  // Editing one member: the other members' fixed values must still complete the group.
  std::map<int, int> lengths;
  int member = 0, sum = 0;
  for (std::size_t i = 0; i < data_->RowCount(); ++i) {
    const TAppIDData* row = data_->Row(i);
    const TAppID* rowAi = FindAppID(row->AppID);
    if (!rowAi || !rowAi->IsGroupMember || rowAi->ParentGroup != head) continue;
    ++member;
    // The edited member counts with its new size, because its row holds the old value until
    // WriteBackEditedRow.
    if (rowAi == ai) {
      lengths[member] = n;
      continue;
    }
    const std::string other = row->Variable ? row->Variable->DefaultValue.Narrow() : std::string();
    // A member asked at print time has no length yet: nothing to hold against.
    if (other.empty()) return true;
    lengths[member] = static_cast<int>(other.size());
    sum += lengths[member];
  }
  if (n + sum != total) {
    RefuseNext(kEanMemberSum, "Length1=" + std::to_string(lengths[2]) + "\r\nLength2=" + std::to_string(lengths[3]),
               kEanGroupLengths);
    return false;
  }
  return true;
}

void TEanWizzard::NextClicked() {
  const int page = GetCurrentPage();
  // The page's checks come before the base class moves on, so a refused value keeps the user on
  // its page.
  if (page == ValuePage && current_ && !CheckFixedValue()) return;
  if (page == PromptPage && prompt_->GetText().empty()) {
    nextAccepted_ = false;
    prompt_->SetFocus();
    ReportError(this, kEanPromptMissing);
    return;
  }
  TWizzard::NextClicked();
  // Reaching the row list from another page means the row is complete. A click that began on the
  // list has just opened a row or gone nowhere, so there is nothing to store.
  if (GetCurrentPage() != RowsPage || page == RowsPage) return;
  if (adding_)
    AppendCurrentRow();
  else if (editing_)
    WriteBackEditedRow();
}

void TEanWizzard::AppendCurrentRow() {
  StoreRow();
  const TAppID* ai = CurrentAppID();
  if (!ai) return;
  // The address is taken before the move empties openRow_. It may be used after a successful
  // AddRow, but not after a refusal, which destroys the row.
  TAppIDData* row = openRow_.get();
  if (!data_->AddRow(std::move(openRow_))) {
    // Full: the row cannot join the function.
    current_ = nullptr;
    adding_ = false;
    groupHead_ = nullptr;
    ChangeProperty();
    return;
  }
  const int entry = rows_->AddString(ai->Description);
  rows_->SetItemData(entry, KeyOf(row));
  rows_->SetSelIndex(entry);
  current_ = row;
  adding_ = false;
  UpdateSample();
  ChangeProperty();
  if (!groupHead_) return;
  if (membersEntered_ >= static_cast<int>(groupHead_->GroupMembers.size())) {
    groupHead_ = nullptr;
    membersEntered_ = 0;
    return;
  }
  // membersEntered_ counts from 1 and GroupMembers from 0, so the count is also the index of the
  // next member: after the first of three, index 1 is the second.
  const TAppID* next = FindAppID(groupHead_->GroupMembers[static_cast<std::size_t>(membersEntered_)]);
  if (!next || data_->RowCount() >= TEanWizData::MaxRows) {
    groupHead_ = nullptr;
    membersEntered_ = 0;
    return;
  }
  adding_ = true;
  OpenNewRow();
  LoadRow();
  // Runs inside the NextClicked that completed the previous member. This step goes from the row
  // list to the identifier page; the member is then set by code, as the list does not offer it,
  // and the second step leaves the page. The identifier must be set before that step, because
  // GetNextPage chooses the page by it.
  NextClicked();
  current_->AppID = next->ID;
  current_->ApplyAppID(*next);
  ++membersEntered_;
  UpdateValueHints();
  NextClicked();
}

void TEanWizzard::WriteBackEditedRow() {
  editing_ = false;
  StoreRow();
  const int sel = rows_->GetSelIndex();
  TAppIDData* row = RowOfEntry(sel);
  if (!row) {
    DiscardOpenRow();
    return;
  }
  // The list selection names the row that takes the result; openRow_ may be dropped only after
  // this copy.
  row->Assign(*openRow_);
  DiscardOpenRow();
  const TAppID* ai = FindAppID(row->AppID);
  std::vector<EanEntry> entries = EanEntriesOf(*rows_);
  entries[static_cast<std::size_t>(sel)].text = ai ? ai->Description : std::string("Internal error!");
  EanSetEntries(*rows_, entries, sel);
  current_ = row;
  UpdateSample();
  ChangeProperty();
}

void TEanWizzard::PrevClicked() {
  // On the row list Back leaves the wizard itself. From another page it steps back, and arriving
  // at the list drops the open row with what was typed.
  if (GetCurrentPage() == RowsPage) {
    Destroy(BackedOutResult);
    return;
  }
  TWizzard::PrevClicked();
  if (GetCurrentPage() != RowsPage) return;
  if (adding_) {
    DiscardOpenRow();
    rows_->SetSelIndex(-1);
    adding_ = false;
  } else if (editing_) {
    DiscardOpenRow();
    editing_ = false;
  }
  RowSelected();
  ChangeProperty();
}

void TEanWizzard::CancelPressed() {
  // With rows in the list, Cancel gives up the open row and stays. PrevClicked clears the flags on
  // reaching the list, which ends the loop before one more Back would close the wizard.
  if ((adding_ || editing_) && rows_->GetCount() > 0) {
    // Backs out of the open row only; a page can be passed at most once on the way back.
    for (int guard = 0; (adding_ || editing_) && guard < GetPageCount() + 1; ++guard) PrevClicked();
    return;
  }
  Destroy(CancelledResult);
}

void TEanWizzard::FinishClicked() { CloseWindow(FinishedResult); }

bool TEanWizzard::CanClose() {
  if (adding_ || editing_) {
    // The remaining members of a group still need the user's input, so closing is refused rather
    // than completed by code as for a single row.
    if (adding_ && groupHead_) {
      ReportError(this, kEanGroupOpen);
      return false;
    }
    nextAccepted_ = true;
    // Each Next either moves on or refuses; a Next that neither moves nor refuses would loop.
    for (int guard = 0; (adding_ || editing_) && nextAccepted_; ++guard) {
      const int before = GetCurrentPage();
      NextClicked();
      if (nextAccepted_ && (adding_ || editing_) && GetCurrentPage() == before) nextAccepted_ = false;
      if (guard > 4 * GetPageCount()) nextAccepted_ = false;
    }
    if (!nextAccepted_) return false;
  }
  if (!TWizzard::CanClose()) return false;
  if (data_->RowCount() == 0) return false;

  if (data_->SsccRequired) {
    bool found = false;
    for (std::size_t i = 0; i < data_->RowCount() && !found; ++i) {
      const TAppID* ai = FindAppID(data_->Row(i)->AppID);
      if (!ai) break;
      found = std::string(ai->AppID) == "00";
    }
    if (!found) {
      ReportError(this, kEanNoSscc);
      return false;
    }
  }

  // A variable-length element needs an FNC1 after it unless it comes last: offer to move it.
  const std::size_t count = data_->RowCount();
  const TAppID* lastAi = FindAppID(data_->Row(count - 1)->AppID);
  const TAppID* ssccHead = nullptr;
  if (lastAi && lastAi->IsFixedLength()) {
    // Ends as the index of the last variable-length row met outside a group. For rows fixed,
    // variable, fixed it is 1, and Yes swaps rows 1 and 2 so that the variable one comes last. No
    // keeps the order, and Cancel keeps the wizard open.
    int variable = -1;
    for (std::size_t i = 0; i < count; ++i) {
      const TAppID* ai = FindAppID(data_->Row(i)->AppID);
      if (!ai) continue;
      if (std::string(ai->AppID) == "00" && ai->IsGroupMember) {
        ssccHead = ai->ParentGroup;
        break;
      }
      if (!ai->IsFixedLength() && !ai->IsGroupMember) variable = static_cast<int>(i);
    }
    if (variable >= 0 && static_cast<std::size_t>(variable) != count - 1 && !lastAi->IsGroupMember) {
      const int answer = kadro::platform::MessageBox(GetHandle(), LoadResString(kEanOrderQuestion),
                                                     LoadResString(kEanOrderCaption), MB_YESNOCANCEL);
      if (answer == IDCANCEL) return false;
      if (answer == IDYES) data_->SwapRows(static_cast<std::size_t>(variable), count - 1);
    }
  }

  if (ssccHead) {
    // Adds up the SSCC members twice, by the lengths of their variables and by the values already
    // given. partial marks that a member's value is still open, and the sum of values then proves
    // nothing.
    int lengthTotal = 0, valueTotal = 0, member = 0;
    bool partial = false;
    std::map<int, int> lengths;
    for (std::size_t i = 0; i < count; ++i) {
      const TAppIDData* row = data_->Row(i);
      const TAppID* ai = FindAppID(row->AppID);
      if (!ai || std::string(ai->AppID) != "00" || !ai->IsGroupMember || !row->Variable) continue;
      const TPromptVar& v = *row->Variable;
      lengthTotal += v.Length;
      if (v.InputType != VarPrompted) {
        partial = true;
        continue;
      }
      const int n = static_cast<int>(v.DefaultValue.Narrow().size());
      if (n == 0) partial = true;
      lengths[++member] = n;
      valueTotal += n;
    }
    const int total = EanHeadLength(*ssccHead);
    // With a value open just a shortfall can be shown: lengths 1, 7 and 8 make 16, too few for 17.
    // With the values known the sum must match exactly, as 1 + 7 + 9 does.
    if (partial && lengthTotal < total) {
      ReportError(this, kEanSsccShort);
      return false;
    }
    if (!partial && valueTotal != total) {
      ExtKadroError().AddEntry(kEanMemberSum,
                               "Length1=" + std::to_string(lengths[2]) + "\r\nLength2=" + std::to_string(lengths[3]));
      ReportError(this, kEanGroupLengths);
      return false;
    }
  }
  // From here a bracket edit that loses the focus while the window closes no longer writes to the
  // data.
  setupDone_ = false;
  return true;
}
