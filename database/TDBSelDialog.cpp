/*
 * Shows the label's database lookup functions in a list and lets the user delete them. Each row
 * carries the function's ID, and commands use it to find the function in the label again, so no
 * row holds a pointer that could go stale. After a change the list is refilled, a row is selected
 * and only then are the buttons updated, since their state is read from the list.
 * RunDBSelectDialog is the entry point for callers outside the dialog.
 */
#include "database/TDBSelDialog.h"

#include "database/TSeekOperator.h"
#include "designwin/TKadroFrame.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/Messages.h"
#include "platform/utility/TIDListBox.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

#include <algorithm>
#include <vector>

// Double-clicking a row and the list box's own insert and delete notifications lead to the same
// handlers as the buttons.
DEFINE_RESPONSE_TABLE1(TDBSelDialog, THelpDialog)
EV_COMMAND(TDBSelDialog::NewId, CmNew),
EV_COMMAND(TDBSelDialog::ConnectId, CmConnect),
EV_COMMAND(TDBSelDialog::EditId, CmEdit),
EV_COMMAND(TDBSelDialog::DeleteId, CmDelete),
EV_COMMAND(TDBSelDialog::EditOtherId, CmEditOther),
EV_CHILD_NOTIFY(TDBSelDialog::FunctionListId, LBN_SELCHANGE, EvSelChange),
EV_CHILD_NOTIFY(TDBSelDialog::FunctionListId, LBN_DBLCLK, CmEdit),
EV_CHILD_NOTIFY(TDBSelDialog::FunctionListId, TIDListBox::InsertCommand, CmNew),
EV_CHILD_NOTIFY(TDBSelDialog::FunctionListId, TIDListBox::DeleteCommand, CmDelete),
END_RESPONSE_TABLE;

TDBSelDialog::TDBSelDialog(TWindow* parent, TLabel* label, unsigned resId, TModule* module)
    : THelpDialog(parent, resId, module), label_(label), parentWindow_(parent) {
  list_ = new TIDListBox(this, FunctionListId);
  edit_ = new TButton(this, EditId);
  editOther_ = new TButton(this, EditOtherId);
  delete_ = new TButton(this, DeleteId);
}

void TDBSelDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  FillList();
  if (list_->GetCount() > 0) list_->SetSelIndex(0);
  delete_->EnableWindow(list_->GetCount() > 0);
  // Has to follow the selection above, because it reads the selected row.
  UpdateEditButtons();
}

void TDBSelDialog::FillList() {
  list_->ClearList();
  // Functions of other kinds are left out, so a row number is not an index into Functions; the ID
  // stored with the row makes the link.
  for (TOperator* f : label_->Functions.All())
    if (f->OperatorKind == OpDatabaseLookup) list_->AddItem(f->Name, static_cast<uint32_t>(f->ID));
}

void TDBSelDialog::UpdateEditButtons() {
  const bool one = list_->GetCount() > 0 && list_->GetSelIndex() >= 0;
  edit_->EnableWindow(one);
  editOther_->EnableWindow(one);
}

void TDBSelDialog::AddRow(const std::string& name, int id, bool select) {
  const int row = list_->AddItem(name, static_cast<uint32_t>(id));
  if (select) list_->SetSelIndex(row);
}

int TDBSelDialog::EditFunction(TOperator*, int) { return 2; }

void TDBSelDialog::CmNew() {
  // The function dialog answers "cancelled", so the new function is dropped again.
  TSeekOperator fresh(label_, NextFreeFunctionID(label_->Functions));
  EditFunction(&fresh, 0);
}

void TDBSelDialog::EditSelected(int mode) {
  const int row = list_->GetSelIndex();
  if (row < 0) return;
  TOperator* f = FindFunctionByID(label_->Functions, static_cast<int>(list_->GetItemData(row)));
  if (f != nullptr) EditFunction(f, mode);
}

void TDBSelDialog::CmDelete() {
  const int row = list_->GetSelIndex();
  if (row < 0) return;
  int answer = 0;
  ReportError(this, 6502, &answer);
  // Only answer 4 goes on to delete. The variable starts at 0, so a prompt that sets nothing
  // deletes nothing.
  if (answer != 4) return;
  TOperator* f = FindFunctionByID(label_->Functions, static_cast<int>(list_->GetItemData(row)));
  if (f != nullptr) {
    // Checked before anything is changed, so a function still in use stays whole.
    if (f->IsUsed(true)) {
      ReportError(this, f->OperatorKind == OpDatabaseLookup ? 1285 : 1074);
      return;
    }
    // The outputs stay alive for whoever else refers to them; the label keeps them.
    const std::vector<TVar*> outputs(f->OutVars.begin(), f->OutVars.end());
    // The outputs leave the label's variables but must survive this call, because they are deleted
    // below.
    for (TVar* v : outputs) label_->Vars.Remove(v, false);
    // Runs over a copy, since RemoveInput changes InVars during the loop.
    for (TVar* v : std::vector<TVar*>(f->InVars.begin(), f->InVars.end())) f->RemoveInput(v);
    f->OutVars.Flush();
    // By now neither the label's variables nor the function's OutVars list these pointers, so
    // nothing reaches them when the function itself is destroyed.
    for (TVar* v : outputs) delete v;
    // Detach hands over ownership: the function lives until the end of this block, but FillList no
    // longer finds it in the label.
    std::unique_ptr<TOperator> gone = label_->Functions.Detach(f);
    FillList();
    // Keeps the selection at the same place: deleting row 2 of three rows leaves two, and row 1 is
    // selected.
    if (list_->GetCount() > 0) list_->SetSelIndex(std::min(row, list_->GetCount() - 1));
  }
  delete_->EnableWindow(list_->GetCount() > 0);
  UpdateEditButtons();
}

bool TDBSelDialog::CreateConnectionForObject(TWindow* objectWindow) {
  // Both members are set only for the length of the call and cleared afterwards.
  forObject_ = true;
  objectWindow_ = objectWindow;
  const bool finished = CreateDatabaseConnection();
  forObject_ = false;
  objectWindow_ = nullptr;
  return finished;
}

bool RunDBSelectDialog(TLabel* label, TWindow* callingWizard) {
  if (label == nullptr || TKadroFrame::InPlaceActive) return false;
  TDBSelDialog dialog(label->Window, label);
  // The WizardDatabase bit chooses the plain connection; only the other branch passes the calling
  // window on.
  const bool finished = (DeskTop.WizardUsage & TDeskTop::WizardDatabase) != 0
                            ? dialog.CreateDatabaseConnection()
                            : dialog.CreateConnectionForObject(callingWizard);
  // The document and the label are marked as changed whatever the dialog answered.
  if (auto* doc = dynamic_cast<kadroDocument*>(label->GetDocument())) doc->SetDirty(true);
  label->DocumentModified = true;
  label->ShowSelectionStatus(true);
  return finished;
}

bool TDBSelDialog::CreateDatabaseConnection() {
  resultId_ = 0;
  return false;
}
