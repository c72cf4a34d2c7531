/*
 * Builds the controls of the shared source pages and carries out the steps that two wizards have
 * in common. MakeSourceHead and MakeSourcePages must run first, because most other methods use the
 * control pointers without testing them. Data sits in three places: the controls, the transfer
 * record b and the members kept between handlers, so each method depends on which of them is
 * current. The RFID methods work as a chain: a tag type yields subtypes, a subtype yields data
 * fields and a binding, and StoreRfidBinding finally writes the binding to the object and the
 * label's tag.
 */
#include "wizards/TSourcePageSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "database/TSeekOperator.h"
#include "designwin/TKadroEdit.h"
#include "label/TLabel.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TWindow.h"
#include "platform/utility/TExNumEdit.h"
#include "platform/utility/TExactComboBox.h"
#include "platform/utility/TGlyphButtonXP.h"
#include "platform/utility/TPagedDialog.h"
#include "objects/TObject.h"
#include "printer/TSVisor.h"
#include "rfid/TRFIDTag.h"
#include "rfid/TRFIDTagInfo.h"
#include "services/ErrorReport.h"
#include "services/MessageIds.h"
#include "services/StringResources.h"
#include "services/TextHelpers.h"
#include "variables/TClockVar.h"
#include "variables/TVars.h"
#include "wizards/RfidBindingEdit.h"
#include "wizards/TSourcePageControls.h"
#include "wizards/TTextWizardXfer.h"
#include "wizards/TWizardFocusEdit.h"
#include "wizards/TextSourceHelpers.h"

using namespace textwiz;

namespace {

// The arrows of the buttons that move a link up and down.
constexpr unsigned kLinkUpGlyph = 605, kLinkDownGlyph = 604;

}  // namespace

namespace {
// kContentsLimit is also the top of the prompt length, and kLineLimit also sizes the buffer in
// FitRfidText and the cut of the counter preview, so a change here reaches further than the edits.
constexpr int kContentsLimit = 4096, kLineLimit = 255, kSeparatorLimit = 4;
// The widest offset the clock page takes, in days, months, years, seconds, minutes or hours.
constexpr double kMaxOffset = 1000;
// A database field proposes at most this length.
constexpr int kProposedFieldLength = 32;

bool On(const TCheckBox* box) { return box->GetCheck() == BF_CHECKED; }
// Rounds to the nearest whole number with halves away from zero, so 12.5 gives 13.
int Whole(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

void TSourcePageSet::ShowScriptPage(bool shown, TLabel* label, TObject* object) {
  scriptWindow_.Show(*wizard_, shown, label, object);
}

// The focus has to move before the page is selected, because SelectCatWithFocus goes by the
// control that has it. With a null control only the message is reported, and a wizard that is not
// a paged dialog just gets the focus change.
void TSourcePageSet::Refuse(TWindow* focus, int message) {
  if (focus != nullptr) {
    focus->SetFocus();
    if (auto* pages = dynamic_cast<TPagedDialog*>(wizard_)) pages->SelectCatWithFocus();
  }
  ReportError(wizard_, message);
}

void TSourcePageSet::RefusePrinterKeeps(TSourcePagesXfer& b, int message) {
  printerKeeps_->Uncheck();
  // The record is cleared along with the control, otherwise the next transfer to the controls
  // would set the check again.
  b.PrinterKeeps = BF_UNCHECKED;
  Refuse(printerKeeps_, message);
}

// Stops at the first failure, so the user sees one message at a time. The values judged are those
// in b, which means the controls must have been read into it beforehand. A null label skips the
// comparison with other objects' names.
int TSourcePageSet::CheckNameAndSourceInput(TLabel* label, const TObject& object, const TSourcePagesXfer& b,
                                            bool sources) {
  const auto refuse = [this](TWindow* focus, int message) {
    Refuse(focus, message);
    return message;
  };
  if (b.ObjectName.empty()) return refuse(objectName_, Msg::TypeNameObject);
  if (label != nullptr && IsNameOfAnotherObject(*label, object, b.ObjectName))
    return refuse(objectName_, Msg::AnotherObjectName);
  if (!sources) return 0;
  // A source radio counts only together with Variable: a record that still has Counter checked
  // while Variable is off passes without a start value.
  const bool variable = b.Is(b.Variable);
  if (variable && b.Is(b.Linked) && b.Links.Strings.empty()) return refuse(links_, Msg::ChooseObjectsLink);
  if (b.Text.IsEmpty() && b.Is(b.FixedText)) return refuse(contents_, Msg::TypeText);
  if (variable && b.Is(b.Prompted) && b.Prompt.empty()) return refuse(prompt_, Msg::TypePrompt);
  if (variable && b.Is(b.Counter)) {
    if (b.StartValue.empty()) return refuse(startValue_, Msg::TypeStartValue);
    if (b.Is(b.RollOver) && b.RollOverValue.empty()) return refuse(rollOverValue_, Msg::TypeRollOverValue);
  }
  return 0;
}

void TSourcePageSet::MakeSourceHead(TSourcePagesXfer& b) {
  const TSourcePageControls make(wizard_);
  printerKeeps_ = make.Check(PrinterKeepsId, &b.PrinterKeeps);
  printerClockPicture_ = new TWizardFocusCombo<TExactComboBox>(wizard_, PrinterClockPictureId);
  printerClockPicture_->SetTransferBuffer(&b.PrinterClockPicture);
  hiddenStatic_ = new TStatic(wizard_, HiddenStaticId);
  // The contents edit's glyph button is the page's own (28115), made by each wizard beside it.
  contents_ = make.Wide(TextId, &b.Text, kContentsLimit, false);
}

void TSourcePageSet::KeepValuesTo(const TVar& variable) {
  // The edits are null until MakeSourcePages has run, and a call before that attaches nothing.
  for (TEdit* edit : {startValue_, rollOverValue_})
    if (edit != nullptr) variable.InputPicture->AttachValidator(edit);
}

// The controls hold addresses inside b and textRecord, so neither record may move or be freed
// while the wizard can still transfer data. The order of creation also matters for the radio
// groups, so a new control should not simply be put between two radios.
void TSourcePageSet::MakeSourcePages(TSourcePagesXfer& b, int objectNameId, TTextWizardXfer* textRecord) {
  const TSourcePageControls make(wizard_);
  counter_ = make.Radio(CounterId, &b.Counter);
  prompted_ = make.Radio(PromptedId, &b.Prompted);
  date_ = make.Radio(DateId, &b.Date);
  time_ = make.Radio(TimeId, &b.Time);
  database_ = make.Radio(DatabaseId, &b.Database);
  prompt_ = make.Edit(PromptId, &b.Prompt);
  promptLength_ = make.Number(PromptLengthId, &b.PromptLength, 1, kContentsLimit);
  required_ = make.Check(RequiredId, &b.Required);
  format0_ = make.Radio(Format0Id, &b.Format0);
  format1_ = make.Radio(Format1Id, &b.Format1);
  format2_ = make.Radio(Format2Id, &b.Format2);
  currency_ = textRecord ? make.Radio(CurrencyId, &textRecord->Currency) : new TRadioButton(wizard_, CurrencyId);
  // TakeCounterLength tests against the same upper bound of 255, so the two have to change
  // together.
  counterLength_ = make.Number(CounterLengthId, &b.CounterLength, 1, 255);
  startValue_ = make.Edit(StartValueId, &b.StartValue);
  askStart_ = make.Check(AskStartId, &b.AskStart);
  startPrompt_ = make.Edit(StartPromptId, &b.StartPrompt);
  up_ = make.Radio(UpId, &b.Up);
  down_ = make.Radio(DownId, &b.Down);
  step_ = make.Number(StepId, &b.Step, 1, 32767);
  labelsPerValue_ = make.Number(LabelsPerValueId, &b.LabelsPerValue, 1, 32767);
  rollOver_ = make.Check(RollOverId, &b.RollOver);
  rollOverValue_ = make.Edit(RollOverValueId, &b.RollOverValue);
  clockPicture_ = new TWizardFocusCombo<TExactComboBox>(wizard_, ClockPictureId);
  clockPicture_->SetTransferBuffer(&b.ClockPicture);
  days_ = make.Number(DaysId, &b.Days, 0, kMaxOffset);
  months_ = make.Number(MonthsId, &b.Months, 0, kMaxOffset);
  years_ = make.Number(YearsId, &b.Years, 0, kMaxOffset);
  const int dateStatics[4] = {DateStatic1Id, DateStatic2Id, DateStatic3Id, DateStatic4Id};
  for (int i = 0; i < 4; ++i) dateStatics_[i] = new TStatic(wizard_, dateStatics[i]);
  counterPreview_ = make.Edit(CounterPreviewId, &b.CounterPreview);
  counterPreview2_ = make.Edit(CounterPreview2Id, &b.CounterPreview2);
  clockSample_ = make.Edit(ClockSampleId, &b.ClockSample);
  dateSample_ = new TStatic(wizard_, DateSampleId);
  timeSample_ = new TStatic(wizard_, TimeSampleId);
  sourceCurrency_ = new TComboBox(wizard_, SourceCurrencyId);
  targetCurrency_ = new TComboBox(wizard_, TargetCurrencyId);
  rounding_ = new TComboBox(wizard_, RoundingId);
  if (textRecord) {
    sourceCurrency_->SetTransferBuffer(&textRecord->SourceCurrency);
    targetCurrency_->SetTransferBuffer(&textRecord->TargetCurrency);
    rounding_->SetTransferBuffer(&textRecord->Rounding);
  }
  field_ = new TUtf8SortedComboBox(wizard_, FieldId);
  field_->SetTransferBuffer(&b.Field);
  fieldLength_ = make.Number(FieldLengthId, &b.FieldLength, 1, 255);
  prefix_ = make.Wide(PrefixId, &b.Prefix, kLineLimit, false);
  suffix_ = make.Wide(SuffixId, &b.Suffix, kLineLimit, false);
  linked_ = make.Radio(LinkedId, &b.Linked);
  linkUp_ = new TGlyphButtonXP(wizard_, LinkUpId, kLinkUpGlyph);
  linkDown_ = new TGlyphButtonXP(wizard_, LinkDownId, kLinkDownGlyph);
  linkAdd_ = new TButton(wizard_, LinkAddId);
  linkRemove_ = new TButton(wizard_, LinkRemoveId);
  links_ = new TListBox(wizard_, LinksId);
  links_->SetTransferBuffer(&b.Links);
  separator_ = make.Edit(SeparatorId, &b.Separator);
  // A join keeps at most four characters of its separator: the edit takes no more.
  separator_->LimitText(kSeparatorLimit);
  objectName_ = make.Edit(objectNameId, &b.ObjectName);
  linkable_ = new TTrComboBox(wizard_, LinkableId);
  linkable_->SetTransferBuffer(&b.Linkable);
  noSeparator_ = make.Radio(NoSeparatorId, &b.NoSeparator);
  newLine_ = make.Radio(NewLineId, &b.NewLine);
  ownSeparator_ = make.Radio(OwnSeparatorId, &b.OwnSeparator);
  // Bind receives the pointers as they are now, so all nine controls must exist by this point.
  linkPage_.Bind({linkUp_, linkDown_, linkAdd_, linkRemove_, links_, linkable_, newLine_, ownSeparator_, separator_});
  status_ = make.Check(StatusId, &b.Status);
  rfid_ = make.Radio(RfidId, &b.Rfid);
  tagType_ = new TSortedComboBox(wizard_, TagTypeId);
  tagType_->SetTransferBuffer(&b.TagType);
  tagSubtype_ = new TSortedComboBox(wizard_, TagSubtypeId);
  tagSubtype_->SetTransferBuffer(&b.TagSubtype);
  tagField_ = new TSortedComboBox(wizard_, TagFieldId);
  tagField_->SetTransferBuffer(&b.TagField);
  rfidText_ = make.Edit(RfidTextId, &b.RfidText);
  rfidSettings_ = new TButton(wizard_, RfidSettingsId);
  rfidBinding_ = new TButton(wizard_, RfidBindingId);
  script_ = make.Radio(ScriptId, &b.Script);
  seconds_ = make.Number(SecondsId, &b.Seconds, 0, kMaxOffset);
  minutes_ = make.Number(MinutesId, &b.Minutes, 0, kMaxOffset);
  hours_ = make.Number(HoursId, &b.Hours, 0, kMaxOffset);
}

// The parameters are references and NumberChangeAsCommand receives them before the click test, so
// that test sees whatever they hold afterwards.
bool TSourcePageSet::PreviewSourceMessage(UINT& msg, WPARAM& wParam, LPARAM& lParam) {
  if (msg == NumberChanged && !NumberChangeAsCommand(*wizard_, msg, wParam, lParam)) return false;
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    TRadioButton* sources[] = {counter_, prompted_, date_, time_, database_, linked_, rfid_, script_};
    // A click on date_ unchecks the other seven sources and leaves date_ itself alone. Clicks with
    // an id outside the list, such as a format radio, change nothing here.
    if (std::any_of(std::begin(sources), std::end(sources), [&](TRadioButton* r) { return r->GetId() == id; }))
      for (TRadioButton* r : sources)
        if (r->GetId() != id) r->Uncheck();
  }
  return true;
}

// With a base of 100, the counter details page gives 101 for a time source and 100 otherwise. The
// clock and database pages give 104 for a date, 103 for a time and 100 for the rest, while the
// RFID and script pages give 104 whatever the source.
unsigned TSourcePageSet::SourcePageHelpTopic(unsigned base, int page) const {
  const bool date = On(date_), time = On(time_);
  switch (page) {
    case CounterDetailsPage: return base + (time ? 1 : 0);
    case ClockPage:
    case DatabasePage: return base + (date ? 4 : time ? 3 : 0);
    case RfidPage:
    case ScriptPage: return base + 4;
    default: return base;
  }
}

bool TSourcePageSet::TakeCounterLength() {
  const double digits = counterLength_->GetValue();
  if (digits > 255) return false;
  CutCounterValues(Whole(digits), startValue_, rollOverValue_);
  // This comes after CutCounterValues so that the tighter limit is the last one set. With a type
  // limit of 20 and 30 digits the start value is held to 20; with 10 digits the condition fails
  // and the result of the cut stands.
  if (const int n = Whole(digits); n >= 1 && startTypeLimit_ < n) startValue_->LimitText(startTypeLimit_);
  startPrompt_->EnableWindow(On(askStart_));
  return true;
}

void TSourcePageSet::LimitStartValueToContents(int limit) {
  startTypeLimit_ = limit;
  const int digits = Whole(counterLength_->GetValue());
  // With a limit of 20, 12 digits give 12. A digit count outside 1 to 255, which can occur while
  // the user is still typing, is ignored and gives 20.
  startValue_->LimitText(digits >= 1 && digits <= 255 ? std::min(limit, digits) : limit);
}

void TSourcePageSet::RollOverChosen() {
  const bool on = On(rollOver_);
  // Emptying the edit keeps a roll-over value typed earlier from being read back while the box is
  // off.
  if (!on) rollOverValue_->SetText(std::string());
  rollOverValue_->EnableWindow(on);
}

// For any source other than a variable counter the text stays empty, which clears an older
// preview.
void TSourcePageSet::ShowCounterPreview(TLabel* label, TSourcePagesXfer& b) {
  std::string shown;
  if (b.Is(b.Variable) && b.Is(b.Counter)) {
    shown = CounterPreviewText(label, CounterPageSettings(b));
    // The size counts bytes, and a UTF-8 text of at most 255 bytes cannot hold more than 255
    // characters, so only longer ones need the cut.
    if (shown.size() > static_cast<size_t>(kLineLimit)) shown = CutUtf8Characters(shown, kLineLimit);
  }
  counterPreview_->SetText(shown);
  counterPreview2_->SetText(shown);
  // The record takes the same text, so a later transfer to the controls does not bring back the
  // previous preview.
  b.CounterPreview = b.CounterPreview2 = shown;
}

void TSourcePageSet::ShowTodaySamples(TLabel* label) {
  for (const bool date : {true, false}) {
    const std::unique_ptr<TClockVar> clock = MakeSampleClock(label, date, std::string());
    (date ? dateSample_ : timeSample_)->SetText(ClockPrintText(*clock));
  }
}

void TSourcePageSet::LimitClockAffixes(bool printerKeeps) {
  constexpr int kPrinterAffixLimit = 31;
  for (TUnicodeKadroEdit* e : {prefix_, suffix_}) e->LimitText(printerKeeps ? kPrinterAffixLimit : 0);
}

void TSourcePageSet::NamePrinterKeepsBox(bool clock, unsigned printerWord) {
  enum : unsigned { KeepsClock = 9157, KeepsCounter = 9194, KeepsVariable = 9156 };
  // The clock test comes first, so the printer word matters only for other sources: 0x20 then
  // loads string 9194 and 0x00 loads 9156.
  printerKeeps_->SetCaption(LoadResString(clock ? KeepsClock : (printerWord & 0x20) ? KeepsCounter : KeepsVariable));
}

void TSourcePageSet::FillFieldChoices(TLabel* label, TSourcePagesXfer& b) {
  TComboBoxData& d = b.Field;
  // Cleared before the lookup is sought, so a label without one shows an empty list instead of old
  // names.
  d.Clear();
  TSeekOperator* lookup = FindLookupFunction(label);
  if (lookup == nullptr) return;
  std::vector<std::string> names;
  const TKadroField* chosen = nullptr;
  for (int i = 0; i < lookup->Fields.GetItemsInContainer(); ++i) {
    const TKadroField& f = lookup->Fields[i];
    if (!f.bSelected) continue;
    names.push_back(f.Name);
    // The first selected field stands in until one with the remembered name turns up. With fields
    // B and A in that order and nothing remembered, B is chosen and remembered, although the
    // sorted list shows A first.
    if (chosen == nullptr || f.Name == fieldName_) chosen = &f;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) d.AddString(n);
  if (chosen == nullptr) return;
  if (fieldName_.empty()) fieldName_ = chosen->Name;
  const auto it = std::find(names.begin(), names.end(), fieldName_);
  d.Select(it == names.end() ? 0 : static_cast<int>(it - names.begin()));
  // The field shown proposes its own length: its variable's when it is bound to one (as the
  // field of the object's own variable is), else its width, at most 32.
  const TVar* bound = chosen->Variable;
  // A field may carry only the number of its variable and no pointer to it; a negative number is
  // not looked up.
  if (bound == nullptr && chosen->VariableID >= 0) bound = FindVarByID(label->Vars, chosen->VariableID);
  // An unbound field 80 wide proposes 32 and one 12 wide proposes 12, while a field bound to a
  // variable of length 50 proposes 50, because the cap applies to widths only.
  b.FieldLength = bound ? bound->Length : std::min(kProposedFieldLength, chosen->Length);
}

void TSourcePageSet::ProposeFieldLength(TLabel* label) {
  TSeekOperator* lookup = FindLookupFunction(label);
  // The choice is read from the control, not from the record, so this works in a selection handler
  // before any transfer. Without a selection the length already shown stays.
  const int sel = field_->GetSelIndex();
  if (lookup == nullptr || sel < 0) return;
  const int at = lookup->FindFieldIndex(field_->GetString(sel));
  if (at >= 0) fieldLength_->SetValue(std::min(kProposedFieldLength, lookup->Fields[at].Length));
}

void TSourcePageSet::StoreFieldLength(TLabel* label, const std::string& field) {
  TSeekOperator* lookup = FindLookupFunction(label);
  if (lookup == nullptr || lookup->Database == nullptr) return;
  if (lookup->Database->IsTextDatabase() && !lookup->Database->bDelimited) return;
  const int at = lookup->FindFieldIndex(field);
  if (at >= 0) lookup->Fields[at].Length = Whole(fieldLength_->GetValue());
}

// Sets fieldName_, which FillFieldChoices uses to pick the entry, so this has to run before that
// list is filled.
void TSourcePageSet::LoadDatabasePage(TLabel* label, TSourcePagesXfer& b, const TVar& var) {
  b.Database = BF_CHECKED;
  b.FieldLength = var.Length;
  if (TSeekOperator* lookup = FindLookupFunction(label))
    for (int i = 0; i < lookup->Fields.GetItemsInContainer(); ++i) {
      const TKadroField& f = lookup->Fields[i];
      // A field matches by the variable itself or by its number, taken from the attached variable
      // when there is one and from VariableID otherwise. The loop runs to the end, so with several
      // matches the last one is remembered.
      if (f.Variable == &var || (f.Variable ? f.Variable->ID : f.VariableID) == var.ID) fieldName_ = f.Name;
    }
}

bool TSourcePageSet::FillTagTypeChoices(TLabel* label, TSourcePagesXfer& b, const TObject& object, int kind) {
  // The list is emptied before the tests, so a refusal never leaves types of an earlier fill
  // behind.
  b.TagType.Clear();
  if (label == nullptr || static_cast<int>(object.Kind) != kind) return false;
  return label->GetVisor().FillTagTypeCombo(kind, label->GetRFIDTag().GetTagType(), b.TagType);
}

// Reads the control's selection, so the list must already have been transferred from the record.
// ChosenTagSubtype works the same way, and both give 0 when nothing is selected.
int TSourcePageSet::ChosenTagType() const {
  const int sel = tagType_->GetSelIndex();
  return sel >= 0 ? static_cast<int>(tagType_->GetItemData(sel)) : 0;
}

int TSourcePageSet::ChosenTagSubtype() const {
  const int sub = tagSubtype_->GetSelIndex();
  return sub >= 0 ? static_cast<int>(tagSubtype_->GetItemData(sub)) : 0;
}

// The type is found by the name chosen in the record, while ChosenTagType reads the control, so b
// has to be current before this call.
int TSourcePageSet::FillTagSubtypes(TLabel& label, TSourcePagesXfer& b, int objectSubType) {
  TSVisor& visor = label.GetVisor();
  const auto* type = visor.FindTagTypeByName(ComboChoiceText(b.TagType));
  if (type == nullptr) return 0;
  // The id is a signed 16-bit number stored low byte first: bytes 0x02 and 0x01 give 0x0102, which
  // is 258.
  const int id = static_cast<int16_t>((*type)[4] | ((*type)[5] << 8));
  visor.FillTagSubtypeCombo(b.TagSubtype, id);
  // The object's own subtype is tried on the first fill only. If the list does not contain it, or
  // on later fills, the type's default is selected.
  if (!(firstFill_ && SelectComboItemById(b.TagSubtype, static_cast<uint32_t>(objectSubType))))
    visor.SelectDefaultTagSubtype(b.TagSubtype, id);
  // This writes the whole record to the controls, not just the subtype list, so input that has not
  // yet been read into b is replaced.
  wizard_->TransferData(TTransferDirection::Set);
  // A choice only where the type has several fields.
  tagSubtype_->EnableWindow(visor.HasSeveralTagSubtypes(id));
  return id;
}

void TSourcePageSet::FillTagFields(TLabel& label, TSourcePagesXfer& b, int id, int bit, bool changed, int objectKind,
                                   int objectField) {
  TSVisor& visor = label.GetVisor();
  const int shown = tagField_->GetSelIndex();
  // Read before the list is refilled, since the item data belongs to the old entries. The first
  // fill and a list without a selection fall back on the object's own field.
  const int current = firstFill_ || shown < 0 ? objectField : static_cast<int>(tagField_->GetItemData(shown));
  // The last argument is false on the first fill even when changed is true, because everything
  // counts as changed then and the object's own field should still be offered.
  const bool offered = visor.FillTagFieldCombo(b.TagField, id, objectKind, bit, current, !firstFill_ && changed);
  // Only this list is transferred, so the other controls keep what the user has typed.
  tagField_->Transfer(TTransferDirection::Set);
  tagField_->EnableWindow(offered);
  rfidBinding_->EnableWindow(visor.EnableTagButton(id, bit));
}

// Only compares: lastTagType_ and lastSubtype_ are not updated here, so a caller must store the
// new pair for the next call to see it as the old one. On the first fill the result can be true
// while the start and length stay those of the object.
bool TSourcePageSet::TakeChosenTagField(TLabel& label, int id, int bit, const std::string& type) {
  const bool changed = type != lastTagType_ || bit != lastSubtype_;
  if (changed && !firstFill_) {
    rfidStart_ = 0;
    rfidLength_ = label.GetVisor().GetTagMemorySize(id, bit);
  }
  return changed;
}

void TSourcePageSet::FitRfidText(TLabel& label, const std::string& text, bool fill) {
  const int id = ChosenTagType(), bit = ChosenTagSubtype();
  // Without a chosen type there is no room to fit to, and the text shown stays as it is.
  if (id == 0) return;
  // An existing text is kept when the page is filled the first time: the object's own data.
  const std::string shown = rfidText_->GetText();
  // There are three cases. With fill on and an object text present on the first fill, that text is
  // fitted; with fill on otherwise, a placeholder is made; with fill off, the text argument is
  // fitted and the edit's content is not used.
  const bool placeholder = fill && !(firstFill_ && !shown.empty());
  char fitted[kLineLimit + 1] = {};
  label.GetVisor().FitTagData(id, bit, rfidLength_, placeholder ? std::string() : (fill ? shown : text), placeholder,
                              fitted, sizeof fitted);
  // The buffer holds 255 characters and a terminator, and strnlen keeps the read inside it even if
  // no terminator is found.
  rfidText_->SetText(std::string(fitted, strnlen(fitted, sizeof fitted)));
}

void TSourcePageSet::EditChosenTagSettings(TLabel& label, TRFIDPrinterSettings& copy) {
  EditTagSettingsCopy(label, ChosenTagType(), copy, rfidSettingsType_);
}

// Each early return comes before the page's binding members are touched, so a refused or cancelled
// dialog leaves them as they were. The members go into the copy before the dialog opens and come
// back only after it is accepted.
bool TSourcePageSet::EditChosenBinding(TLabel& label, TObject& copy) {
  TSVisor& visor = label.GetVisor();
  if (!visor.SupportsRfid()) return false;
  const int id = ChosenTagType();
  if (id == 0 || visor.FindTagType(id) == nullptr) return false;
  label.GetRFIDTag().SetTagType(id, false);
  // The type is read back after being set, and -1 means the tag has none, so the dialog does not
  // open.
  if (label.GetRFIDTag().GetTagType() == -1) return false;
  // The dialog edits a copy: the object itself changes only at the finish.
  copy.RfidStart = rfidStart_;
  copy.RfidLength = rfidLength_;
  copy.RfidExtra = rfidExtra_;
  copy.RfidSubType = ChosenTagSubtype();
  // Both fields carry the same subtype, just as StoreRfidBinding writes them at the finish.
  copy.RfidFieldType = copy.RfidSubType;
  if (!EditRfidBinding(copy, wizard_)) return false;
  rfidStart_ = copy.RfidStart;
  rfidLength_ = copy.RfidLength;
  rfidExtra_ = copy.RfidExtra;
  // The binding may have become shorter, so the text now in the edit is fitted again; passing
  // false keeps it from being replaced by a placeholder.
  FitRfidText(label, rfidText_->GetText(), false);
  return true;
}

namespace {

// Bound to the unique id of a tag whose memory is one area.
bool ShowsSharedUniqueId(TLabel& label, const TObject& object) {
  constexpr int32_t kBound = 450, kUniqueId = 1;
  if (object.RfidRole != kBound || object.RfidSubType != kUniqueId) return false;
  // The answer depends on the tag type the label has at this moment, so StoreRfidBinding must set
  // the type before it asks. A type without a record counts as not shared.
  const TagTypeRecord* record = label.GetVisor().FindTagType(label.GetRFIDTag().GetTagType());
  return record != nullptr && TRFIDTagInfo(*record, &label).SupportedDataFields() == 0;
}

}  // namespace

// The choices come from b, but the start, length and third value come from the members, so both
// must be current at the finish. Nothing in the bound branch tests for an empty choice, so callers
// should pass bound only with a type selected.
void TSourcePageSet::StoreRfidBinding(TLabel& label, TObject& object, const TSourcePagesXfer& b, bool bound,
                                      const TRFIDPrinterSettings& settings) {
  constexpr int32_t kBound = 450, kUnbound = 100;
  TRFIDTag& tag = label.GetRFIDTag();
  if (bound) {
    label.RfidUseTag = true;
    // Set before the object's fields, since the test for a shared unique id further down looks up
    // this type.
    tag.SetTagType(static_cast<int>(ComboChoiceItem(b.TagType)), false);
    object.RfidSubType = static_cast<int32_t>(ComboChoiceItem(b.TagSubtype));
    // The tag reads the field type; what the object does with that field is the data-field
    // choice.
    object.RfidFieldType = object.RfidSubType;
    object.RfidDataField = static_cast<int32_t>(ComboChoiceItem(b.TagField));
    object.RfidRole = kBound;
    object.RfidStart = rfidStart_;
    object.RfidLength = rfidLength_;
    object.RfidExtra = rfidExtra_;
    tag.PrinterSettings = settings;
    label.RfidHasUniqueRF = true;
    // A tag with one data area carries one unique id: every object showing it shows the same text.
    if (ShowsSharedUniqueId(label, object)) {
      label.RfidData = TKadroContents(b.RfidText);
      for (TObject* other : label.GetObjects()) {
        // The object being finished is skipped, so only the others get the text from here. Objects
        // bound to another field, or not bound at all, keep their contents.
        if (other == &object || !ShowsSharedUniqueId(label, *other)) continue;
        other->SetContents(label.RfidData, 0, 0);
        // The steps build on each other: the new contents are worked out first, then the layout
        // that depends on them, and the object is repainted last.
        other->RecalcContents();
        other->RecalcLayout();
        other->Invalidate();
      }
    }
  } else {
    // Either of these two values is enough to make ShowsSharedUniqueId answer false, so a later
    // finish of another object no longer overwrites this one's text.
    object.RfidRole = kUnbound;
    object.RfidSubType = 0;
  }
  // Runs after both branches, so the tag sees the object's final role and fields whether it was
  // bound or released.
  tag.UpdateObjectsForPrinter(&object);
}
