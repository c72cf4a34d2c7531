/*
 * Edits the field definitions of a text table in defs_, the dialog's own copy. Row i of the list
 * box stands for defs_.Fields[i], so each change to the fields goes into defs_ first and FillList
 * then rebuilds the rows. ShowField copies a field into the edits and ReadField reads them back,
 * while TakeSplitting does the reading for the separator, delimiter and first-line controls. Since
 * defs_ changes while the user works, Definitions() shows the edits even when the dialog is
 * cancelled, and the caller has to look at how it ended.
 */
#include "platform/dbengine/TFieldDefDialog.h"

#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/servers/ServerDialogTemplates.h"

#include <cstdlib>

namespace kadro::platform::dbengine {

namespace {

// CHAR has to stay first: index 0 is the choice at the start and the one ShowField falls back to.
const char* const kFieldTypes[] = {"CHAR", "INTEGER", "LONGINT", "SHORTINT", "FLOAT",
                                   "NUMBER", "BOOL", "DATE", "TIME", "TIMESTAMP"};

// A CITY field of type CHAR, width 20 and offset 30 reads "CITY  CHAR  20  @30" in a fixed-width
// file; a delimited one drops the "@30", as offsets mean nothing there.
std::string FieldLine(const TextFieldDef& f, bool delimited) {
  std::string line = f.Name + "  " + f.Type + "  " + std::to_string(f.Width);
  if (!delimited) line += "  @" + std::to_string(f.Offset);
  return line;
}

}  // namespace

TFieldDefDialog::TFieldDefDialog(TWindow* parent, TextFieldDefs definitions)
    : TDialog(parent, FieldDefTemplate, ServerDialogModule(FieldDefTemplate)), defs_(std::move(definitions)) {
  if (!defs_.Table.empty()) SetCaption("Field Definitions of " + defs_.Table);
  // Texts and places come from the template.
  list_ = new TListBox(this, FieldListId);
  name_ = new TEdit(this, NameId);
  type_ = new TComboBox(this, TypeId);
  // With no fields to show at the start, these two values stay in the edits, and a name is all
  // ReadField still needs.
  width_ = new TEdit(this, WidthId, "20");
  offset_ = new TEdit(this, OffsetId, "0");
  new TButton(this, AddId);
  new TButton(this, ChangeId);
  new TButton(this, RemoveId);
  delimited_ = new TRadioButton(this, DelimitedId);
  fixed_ = new TRadioButton(this, FixedId);
  separator_ = new TEdit(this, SeparatorId);
  delimiter_ = new TEdit(this, DelimiterId);
  firstLine_ = new TCheckBox(this, FirstLineId);
  new TButton(this, IDOK, std::string(), true);
  new TButton(this, IDCANCEL);
}

void TFieldDefDialog::SetupWindow() {
  TDialog::SetupWindow();
  for (const char* t : kFieldTypes) type_->AddString(t);
  type_->SetSelIndex(0);
  (defs_.Delimited ? delimited_ : fixed_)->SetCheck(BF_CHECKED);
  separator_->SetText(SchemaCharText(defs_.Separator));
  delimiter_->SetText(SchemaCharText(defs_.Delimiter));
  firstLine_->SetCheck(defs_.FirstLineNames ? BF_CHECKED : BF_UNCHECKED);
  FillList();
  if (list_->GetCount() > 0) {
    list_->SetSelIndex(0);
    ShowField(0);
  }
}

void TFieldDefDialog::FillList() {
  // Has to be read before ClearList empties the list. The selection comes back only if its row
  // still exists; AddField and RemoveField choose their own row afterwards.
  const int selected = list_->GetSelIndex();
  list_->ClearList();
  for (const TextFieldDef& f : defs_.Fields) list_->AddString(FieldLine(f, defs_.Delimited));
  if (selected >= 0 && selected < list_->GetCount()) list_->SetSelIndex(selected);
}

void TFieldDefDialog::ShowField(int index) {
  // Callers pass GetSelIndex() straight on, so -1 for no selection ends here and the edits keep
  // their text.
  if (index < 0 || index >= static_cast<int>(defs_.Fields.size())) return;
  const TextFieldDef& f = defs_.Fields[static_cast<size_t>(index)];
  name_->SetText(f.Name);
  // An unknown type is shown as CHAR without touching the definition, but pressing Change then
  // stores CHAR.
  const int type = type_->FindExactString(f.Type);
  type_->SetSelIndex(type >= 0 ? type : 0);
  width_->SetText(std::to_string(f.Width));
  offset_->SetText(std::to_string(f.Offset));
}

// Fills out from the edits and tells whether it is usable; after false the callers throw it away.
// Text that is no number reads as 0, so a width of "abc" is refused while an offset of "abc"
// counts as 0.
bool TFieldDefDialog::ReadField(TextFieldDef& out) {
  out.Name = name_->GetText();
  out.Type = type_->GetSelIndex() >= 0 ? type_->GetString(type_->GetSelIndex()) : "CHAR";
  out.Width = static_cast<int32_t>(std::strtol(width_->GetText().c_str(), nullptr, 10));
  out.Offset = static_cast<int32_t>(std::strtol(offset_->GetText().c_str(), nullptr, 10));
  return !out.Name.empty() && out.Width > 0 && out.Width <= 65535 && out.Offset >= 0;
}

void TFieldDefDialog::EnterField(const std::string& name, const std::string& type, int width, int offset) {
  name_->Type(name);
  const int at = type_->FindExactString(ToUpperAscii(type));
  if (at >= 0) type_->Pick(at);
  width_->Type(std::to_string(width));
  offset_->Type(std::to_string(offset));
}

// Does nothing when ReadField refuses the edits. The new field goes last and its row is selected,
// so a following Change or Remove acts on it.
void TFieldDefDialog::AddField() {
  TextFieldDef f;
  if (!ReadField(f)) return;
  defs_.Fields.push_back(f);
  FillList();
  list_->SetSelIndex(list_->GetCount() - 1);
}

void TFieldDefDialog::ChangeField(int index) {
  TextFieldDef f;
  // The index is tested first, so Change without a selected row does nothing.
  if (index < 0 || index >= static_cast<int>(defs_.Fields.size()) || !ReadField(f)) return;
  defs_.Fields[static_cast<size_t>(index)] = f;
  FillList();
}

void TFieldDefDialog::RemoveField(int index) {
  if (index < 0 || index >= static_cast<int>(defs_.Fields.size())) return;
  defs_.Fields.erase(defs_.Fields.begin() + index);
  FillList();
  if (list_->GetCount() > 0) {
    // Selects the field that moved into the gap, or the new last one: removing row 2 of three
    // leaves two rows and picks min(2, 1) = 1.
    list_->SetSelIndex(std::min(index, list_->GetCount() - 1));
    ShowField(list_->GetSelIndex());
  }
}

void TFieldDefDialog::SetDelimited(bool delimited) { (delimited ? delimited_ : fixed_)->Click(); }
void TFieldDefDialog::SetSeparator(char c) { separator_->Type(SchemaCharText(c)); }
void TFieldDefDialog::SetFirstLineNames(bool on) {
  // A click flips the box, so it is sent only when the state differs from the one wanted.
  if ((firstLine_->GetCheck() == BF_CHECKED) != on) firstLine_->Click();
}

void TFieldDefDialog::TakeSplitting() {
  defs_.Delimited = delimited_->GetCheck() == BF_CHECKED;
  defs_.Separator = SchemaCharValue(separator_->GetText(), ',');
  defs_.Delimiter = SchemaCharValue(delimiter_->GetText(), '"');
  defs_.FirstLineNames = firstLine_->GetCheck() == BF_CHECKED;
}

bool TFieldDefDialog::CanClose() {
  // Reads the splitting controls once more, so that the answer matches what they show at this
  // moment. This stays in defs_ even if closing is refused below.
  TakeSplitting();
  refusal_.clear();
  if (defs_.Fields.empty()) refusal_ = "Define at least one field.";
  // ReadField has checked the fields entered here, but those the dialog was opened with may still
  // lack a name or a width.
  for (const TextFieldDef& f : defs_.Fields)
    if (refusal_.empty() && (f.Name.empty() || f.Width <= 0))
      refusal_ = "Every field needs a name and a width above 0.";
  if (!refusal_.empty()) {
    kadro::platform::MessageBox(GetHandle(), refusal_, GetCaption(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return TDialog::CanClose();
}

void TFieldDefDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  switch (id) {
    case FieldListId:
      if (notifyCode == LBN_SELCHANGE) ShowField(list_->GetSelIndex());
      return;
    case AddId:
      if (notifyCode == BN_CLICKED) AddField();
      return;
    case ChangeId:
      if (notifyCode == BN_CLICKED) ChangeField(list_->GetSelIndex());
      return;
    case RemoveId:
      if (notifyCode == BN_CLICKED) RemoveField(list_->GetSelIndex());
      return;
    case DelimitedId:
    case FixedId:
    case FirstLineId:
      if (notifyCode == BN_CLICKED) {
        TakeSplitting();
        // The rows show offsets only for fixed width, so a switch of the splitting needs them
        // written anew.
        FillList();
      }
      return;
    case SeparatorId:
    case DelimiterId: TakeSplitting(); return;
    default: TDialog::EvCommand(id, control, notifyCode);
  }
}

}  // namespace kadro::platform::dbengine
