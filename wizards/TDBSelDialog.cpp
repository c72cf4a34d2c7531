/*
 * Lists a label's database-lookup functions, deletes them on request, and sets up one lookup
 * function from the answers of the database wizard. The set-up loads the function into a
 * TDBWizData, runs the wizard on that copy, and writes the result back once the wizard is finished
 * and enough new variables are at hand. Fields, variables, objects and the function are tied by
 * raw pointers, so the order of detaching, dropping and adding again matters throughout.
 */
#include "wizards/TDBSelDialog.h"

#include "database/TDBWizData.h"
#include "wizards/TDBWizzard.h"
#include "database/TSeekOperator.h"
#include "designwin/kadroView.h"
#include "objects/TText.h"
#include "objects/TUndoData.h"
#include "platform/core/Folders.h"
#include "platform/core/LocalPath.h"
#include "platform/core/TextConv.h"
#include "variables/TDatePicture.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/Messages.h"
#include "platform/utility/TIDListBox.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "variables/TVar.h"
#include "variables/TVars.h"
#include "services/MessageIds.h"

#include <algorithm>
#include <new>
#include <vector>

DEFINE_RESPONSE_TABLE1(TDBSelDialog, THelpDialog)
EV_COMMAND(TDBSelDialog::NewId, CmNew),
EV_COMMAND(TDBSelDialog::ConnectId, CmConnect),
EV_COMMAND(TDBSelDialog::EditId, CmEdit),
EV_COMMAND(TDBSelDialog::DeleteId, CmDelete),
EV_COMMAND(TDBSelDialog::EditOtherId, CmEditOther),
EV_CHILD_NOTIFY(TDBSelDialog::FunctionListId, LBN_SELCHANGE, EvSelChange),
EV_CHILD_NOTIFY(TDBSelDialog::FunctionListId, LBN_DBLCLK, CmEdit),
// The list's Insert and Delete keys arrive as the list's own commands.
EV_COMMAND(TIDListBox::InsertCommand, CmNew),
EV_COMMAND(TIDListBox::DeleteCommand, CmDelete),
END_RESPONSE_TABLE;

TDBSelDialog::TDBSelDialog(TWindow* parent, TLabel* label, unsigned resId, TModule* module)
    : THelpDialog(parent, resId, module), label_(label), parentWindow_(parent) {
  list_ = new TIDListBox(this, FunctionListId);
  // Several connections may be chosen for one Delete.
  list_->Attr.Style |= LBS_EXTENDEDSEL;
  edit_ = new TButton(this, EditId);
  editOther_ = new TButton(this, EditOtherId);
  delete_ = new TButton(this, DeleteId);
}

void TDBSelDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  FillList();
  if (list_->GetCount() > 0) list_->SetSelIndex(0);
  delete_->EnableWindow(list_->GetCount() > 0);
  UpdateEditButtons();
}

void TDBSelDialog::FillList() {
  list_->ClearList();
  // Each row keeps the function's ID as its item data; EditSelected and CmDelete find the function
  // again through that number, so a row holds no pointer that could outlive its function.
  for (TOperator* f : label_->Functions.All())
    if (f->OperatorKind == OpDatabaseLookup) list_->AddItem(f->Name, static_cast<uint32_t>(f->ID));
}

void TDBSelDialog::UpdateEditButtons() {
  const bool one = list_->GetCount() > 0 && list_->GetSelCount() == 1;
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
  if (row < 0 || list_->GetSelCount() > 1) return;
  TOperator* f = FindFunctionByID(label_->Functions, static_cast<int>(list_->GetItemData(row)));
  if (f != nullptr) EditFunction(f, mode);
}

void TDBSelDialog::CmDelete() {
  const std::vector<int> rows = list_->GetSelIndexes();
  if (rows.empty()) return;
  const bool several = rows.size() > 1;
  int answer = 0;
  ReportError(this, several ? Msg::DeleteConnectionsQuestion : Msg::DeleteConnectionQuestion, &answer);
  if (answer != 4) return;
  int removed = 0;
  for (const int selected : rows) {
    // Corrects the remembered index for rows already gone: with rows 1 and 3 chosen, deleting row
    // 1 makes removed 1, so the second round works on row 3 - 1 = 2. A skipped function leaves
    // removed as it was. This relies on ascending indexes.
    const int row = selected - removed;
    TOperator* f = FindFunctionByID(label_->Functions, static_cast<int>(list_->GetItemData(row)));
    if (f == nullptr) continue;
    const bool lookup = f->OperatorKind == OpDatabaseLookup;
    if (f->IsUsed(true)) {
      if (!several) {
        ReportError(this, lookup ? Msg::ConnectionInUse : Msg::FunctionInUse);
        break;
      }
      char description[10241] = {};
      f->GetDescriptionText(description, sizeof description - 1, false);
      int skip = 0;
      ReportError(this, lookup ? Msg::ConnectionInUseSkipQuestion : Msg::FunctionInUseSkipQuestion, &skip, description);
      // Answer 1 leaves this function alone and goes on with the next; another answer ends the
      // whole run, and functions deleted in earlier rounds stay deleted.
      if (skip == 1) continue;
      break;
    }
    // The outputs go with the function; the label cuts every link to them before they are freed.
    for (TVar* v : std::vector<TVar*>(f->InVars.begin(), f->InVars.end())) f->RemoveInput(v);
    // Both loops walk a copy of the variable list, since unlinking or deleting a variable changes
    // the list it came from.
    for (TVar* v : std::vector<TVar*>(f->OutVars.begin(), f->OutVars.end())) label_->DeleteVariable(v);
    std::unique_ptr<TOperator> gone = label_->Functions.Detach(f);
    list_->DeleteString(row);
    ++removed;
  }
  if (list_->GetCount() > 0 && list_->GetSelIndex() < 0) list_->SetSelIndex(0);
  delete_->EnableWindow(list_->GetCount() > 0);
  UpdateEditButtons();
}

// The two members are context for this one call: CreateDatabaseConnection reads forObject_ to rule
// out text objects and objectWindow_ to choose the wizard's parent. Both are reset so that a later
// Connect starts without them.
bool TDBSelDialog::CreateConnectionForObject(TWindow* objectWindow) {
  forObject_ = true;
  objectWindow_ = objectWindow;
  const bool finished = CreateDatabaseConnection();
  forObject_ = false;
  objectWindow_ = nullptr;
  return finished;
}

bool RunDBSelectDialog(TLabel* label, TWindow* callingWizard) {
  if (label == nullptr || label->IsEditingInPlace()) return false;
  TDBSelDialog dialog(label->Window, label);
  const bool finished = (DeskTop.WizardUsage & TDeskTop::WizardDatabase) != 0
                            ? dialog.CreateDatabaseConnection()
                            : dialog.CreateConnectionForObject(callingWizard);
  if (auto* doc = dynamic_cast<kadroDocument*>(label->GetDocument())) doc->SetDirty(true);
  label->ShowSelectionStatus(true);
  return finished;
}

namespace {

// Variable numbers from here on are not the label's own.
constexpr int kFirstReservedVarId = 10000;

// How many variables Finish makes: one per chosen field without a variable of its own from
// before, and the quantity entered per record when the label has none. An old field's variable
// serves one field only, as Finish takes it out of the old list once used.
size_t CountNewVariables(const TDBWizData& data, const TLabel& label) {
  // The reuse test here must match the one in the loop of CreateDatabaseConnection, because
  // takeMade hands out variables without checking that one is left. Working on a copy of the old
  // fields leaves data intact for that loop.
  size_t needed = 0;
  TFieldArray old = TFieldArray::ForFunction();
  for (const TKadroField& field : data.OldFields) old.Add(field);
  for (const TKadroField& field : data.Fields) {
    const int oldAt = TDBWizData::FindSameField(old, field.Name);
    const bool reusable = oldAt >= 0 && old[oldAt].bSelected && old[oldAt].Variable != nullptr;
    if (field.bSelected && !reusable) ++needed;
    // An unchosen field uses up its old entry too, just as the set-up drops that entry's variable.
    // If the new list names a field twice and the old one once, the first takes the old variable
    // and the second counts as new.
    if (reusable) old.Destroy(oldAt);
  }
  if (data.QuantityPerRecord && FindVarByName(label.Vars, "!Quantity", -1) == nullptr) ++needed;
  return needed;
}

// Removing an object changes the list being walked, so the scan starts again after each removal
// and ends with a pass that finds nothing.
void RemoveObjectsShowing(TLabel& label, TVar* v) {
  for (bool again = true; again;) {
    again = false;
    for (TObject* o : label.GetObjects())
      if (o->Variable == v) {
        label.RemoveObject(o, true);
        again = true;
        break;
      }
  }
}

// A field that is no longer chosen takes its variable and the objects showing it along.
void DropFieldVariable(TLabel& label, TSeekOperator& f, TVar* v) {
  RemoveObjectsShowing(label, v);
  // The function may be out of the label's list while it is rebuilt: its own links go first,
  // then the label unlinks the variable from everything else and frees it.
  f.OutVars.Remove(v, false);
  for (const auto& p : f.Parameters)
    if (p->Variable == v) p->Variable = nullptr;
  label.DeleteVariable(v);
}

// Another function of the label reads the variable.
bool ReadByOtherFunction(const TVar* v, const TOperator* self) {
  return std::any_of(v->Consumers.begin(), v->Consumers.end(), [&](const TVarFunction* c) { return c != self; });
}

// The field name from the engine (UTF-8) as the label keeps names: at most 255 characters.
std::string FieldVarName(const std::string& field) {
  // The limit is applied to the UTF-16 form, so it counts 16-bit units and not UTF-8 bytes.
  std::u16string wide = kadro::platform::Utf8ToUtf16(field);
  if (wide.size() > 255) wide.resize(255);
  return kadro::platform::Utf16ToUtf8(wide);
}

// Places one text object per chosen field in columns, starting at (500, 500). With objects 1000
// wide and 500 high on a label 2000 high, y runs 500, 1050, 1600; as 1600 + 500 passes 2000, the
// third object starts a new column at x = 500 + 1200 = 1700. The test takes the height of the
// object just placed as a guess for the next one.
void MakeTextObjects(TLabel& label, TSeekOperator& f) {
  label.SaveUndo(1);
  label.DeselectAll();
  LONG x = 500, y = 500, widest = 0;
  const LONG height = static_cast<LONG>(label.GetSettings().LabelSizeY);
  for (const TKadroField& field : f.Fields) {
    if (!field.bSelected || field.Variable == nullptr) continue;
    auto made = std::make_unique<TText>(&label, label.NewObjectId());
    TText* t = made.get();
    t->Rect = RECT{x, y, x + 1000, y + 500};
    t->MakeDefaultName(FieldVarName(field.Name).c_str(), false, nullptr);
    t->RotateFlag = 255;
    t->SetupUnits();
    t->ApplyDefaults();
    t->RecalcContents();
    TKadroContents value;
    field.Variable->ComputeValue(value, 0, false);
    t->Contents = value;
    t->Variable = field.Variable;
    ++field.Variable->UseCount;
    t->RecalcContents();
    t->RecalcLayout();
    t->Status = 1;
    label.AddObject(std::move(made), false);
    label.UndoSnapshotObject(UndoInsert, t);
    const LONG h = t->Rect.bottom - t->Rect.top;
    const LONG w = t->Rect.right - t->Rect.left;
    y += static_cast<LONG>(h * 1.1);
    widest = std::max(widest, w);
    if (y + h > height) {
      y = 500;
      x += static_cast<LONG>(widest * 1.2);
      widest = 0;
    }
  }
  // The new objects stand unselected: the view goes back to selecting, whatever tool it held,
  // and keeps that tool to return to.
  if (auto* view = dynamic_cast<kadroView*>(label.View)) {
    view->PreviousTool = view->Tool;
    view->Tool = view->SelectionTool();
  }
}

}  // namespace

// Works in three stages: load the function into data, run the wizard and make the variables, then
// write everything back. An answer of false leaves in the middle stage, before an existing
// function's fields, name or variables are changed.
bool TDBSelDialog::CreateDatabaseConnection() {
  TLabel& label = *label_;
  TSeekOperator* f = nullptr;
  for (TOperator* op : label.Functions.All())
    if (op->OperatorKind == OpDatabaseLookup) {
      f = dynamic_cast<TSeekOperator*>(op);
      break;
    }
  const bool existing = f != nullptr;
  std::unique_ptr<TSeekOperator> fresh;
  if (existing) {
    f->EndLifetime();
  } else {
    fresh = std::make_unique<TSeekOperator>(&label, NextFreeFunctionID(label.Functions));
    f = fresh.get();
  }

  TDBWizData data(&label);
  data.Database = *f->Database;
  data.DatabasePath = f->TableName.empty() ? std::string() : data.Database.GetTableInfo(f->TableName);
  data.TableName = f->TableName;
  data.SelectRecords = f->SeekType == 2;
  // BasedOnQuantity is set in both quantity modes, so bEnteredForEachRecord tells them apart:
  // false means that a field gives the quantity, true that it is entered for each record.
  data.QuantityFromField = f->BasedOnQuantity && !f->bEnteredForEachRecord;
  data.QuantityPerRecord = f->bEnteredForEachRecord;
  for (const TKadroField& field : f->Fields) {
    data.OldFields.Add(field);
    if (f->BasedOnQuantity && field.Variable != nullptr && field.Variable->VarQuantity) data.QuantityField = field.Name;
  }
  data.Existing = existing;
  data.ForObject = existing || forObject_;

  TWindow* parent = objectWindow_ != nullptr ? objectWindow_ : GetHandle() != 0 ? this : label.Window;
  TDBWizzard wizard(parent, &data, GetModule());
  // Every variable the fields need is made before anything is written: when the label has no
  // number left for one, the set-up stops with the label as it was.
  std::vector<std::unique_ptr<TVar>> made;
  bool finished = wizard.Execute() == IDOK;
  if (finished) {
    const size_t needed = CountNewVariables(data, label);
    // A scratch list of the label's variables and the ones made so far, so that NextFreeVarID does
    // not give the same number to two new variables.
    TVars numbering(&label, false);
    for (TVar* v : label.Vars) numbering.Append(v);
    while (made.size() < needed) {
      const int id = NextFreeVarID(numbering, 0);
      if (id >= kFirstReservedVarId) break;
      made.push_back(std::make_unique<TVar>(&label, id));
      numbering.Add(made.back().get());
    }
    numbering.Flush();
    if (made.size() < needed) {
      ReportError(this, Msg::NoMemoryForValues);
      finished = false;
    }
  }
  if (!finished) {
    resultId_ = 0;
    // A new function's outputs were never the label's: they go with it.
    if (fresh) {
      for (TVar* v : std::vector<TVar*>(f->OutVars.begin(), f->OutVars.end())) {
        label.Vars.Remove(v, false);
        f->OutVars.Remove(v, false);
        delete v;
      }
    }
    return false;
  }
  // Takes the next prepared variable out of made and passes its ownership on. It must not run on
  // an empty vector; CountNewVariables has provided for each call.
  auto takeMade = [&made]() {
    TVar* v = made.front().release();
    made.erase(made.begin());
    return v;
  };

  resultId_ = f->ID;
  TKadroDatabase& def = *f->Database;
  def.SelectFlag = data.Database.SelectFlag;
  def.SetConnection(data.Database.GetConnection());
  def.DriverType = data.Database.DriverType;
  def.Alias = data.Database.Alias;
  def.FileMask = data.Database.FileMask;
  if (def.DriverType == "TEXT" &&
      kadro::platform::FileExists(kadro::platform::ResolveLocalPath(def.Alias + "\\" + data.TableName + ".csv")))
    def.FileMask = "*.csv";
  def.bDelimited = data.Database.bDelimited;
  def.Delimiter = data.Database.Delimiter;
  def.Separator = data.Database.Separator;
  f->TableName = data.TableName;
  std::unique_ptr<TOperator> detached;
  // While the function is rebuilt, detached owns the object that f points to; the label gets it
  // back near the end.
  if (existing) detached = label.Functions.Detach(f);
  {
    const std::string table = kadro::platform::Utf16ToUtf8(
        kadro::platform::Utf8ToUtf16(data.TableName).substr(0, 1021));
    // A name taken by another function gets a number: with Orders in use the loop tries Orders1,
    // then Orders2. An empty table name skips the loop.
    std::string name = table;
    for (int n = 1; !name.empty() && FindFunctionByName(label.Functions, name, f) != nullptr; ++n)
      name = table + std::to_string(n);
    f->SetName(name);
  }
  f->nFields = data.Fields.GetItemsInContainer();
  f->FieldDefs = data.FieldDefs;
  const bool wasBasedOnQuantity = f->BasedOnQuantity;
  f->SeekType = data.SelectRecords ? 2 : 1;
  f->Lifetime = f->SeekType == 2 && wasBasedOnQuantity ? -2 : 1;
  f->BasedOnQuantity = data.QuantityFromField;
  f->bEnteredForEachRecord = data.QuantityPerRecord;
  if (data.QuantityPerRecord) f->BasedOnQuantity = true;

  // Fields and their variables.
  f->Fields.Flush();
  const std::string functionName = std::string(f->Name).substr(0, 99);
  for (TKadroField field : data.Fields) {
    const int oldAt = TDBWizData::FindSameField(data.OldFields, field.Name);
    TKadroField* old = oldAt >= 0 ? &data.OldFields[oldAt] : nullptr;
    if (field.bSelected) {
      TVar* v = nullptr;
      // A variable is kept when its field was chosen before as well, so objects showing it stay
      // linked; otherwise a prepared one is taken.
      const bool reused = old != nullptr && old->bSelected && old->Variable != nullptr;
      if (reused) {
        v = old->Variable;
        label.Vars.Remove(v, false);
        if (v->VarQuantity && field.Name != data.QuantityField) v->VarQuantity = false;
      } else {
        v = takeMade();
      }
      const std::string converted = FieldVarName(field.Name);
      // For function Orders and field City the name is Orders.City. If another variable holds it,
      // the loop below falls back to the bare field name with a number: City2, then City3.
      if (!functionName.empty()) {
        v->LongName = functionName + "." + converted;
        v->DBFunctionName = v->LongName;
      } else {
        v->LongName = converted;
      }
      for (int n = 2; FindVarByName(label.Vars, v->LongName, v->ID) != nullptr; ++n)
        v->LongName = converted + std::to_string(n);
      v->InputType = VarDatabaseOutput;
      v->Length = field.Length;
      v->Lifetime = -1;
      // Type 9 gets date pictures and type 10 time pictures; for types 15 and 16 the field's own
      // length is replaced by 256.
      if (field.Type == 9) {
        v->SetFormatID(6);
        v->SetInputPicture(std::make_unique<TDatePicture>("MM/DD/YY"));
        v->SetOutputPicture(std::make_unique<TDatePicture>());
      } else if (field.Type == 10) {
        v->SetFormatID(7);
        v->SetInputPicture(std::make_unique<TTimePicture>("HH:mm:ss"));
        v->SetOutputPicture(std::make_unique<TTimePicture>());
      } else if (field.Type == 15 || field.Type == 16) {
        v->Length = 256;
      }
      if (data.QuantityFromField && field.Name == data.QuantityField) v->VarQuantity = true;
      label.Vars.Add(v);
      if (!reused) f->AddOutput(v);
      // The used entry must go, or the clean-up loop after this one would delete the variable just
      // reused. The pointer old is invalid from here on.
      if (reused) data.OldFields.Destroy(oldAt);
      field.Variable = v;
      field.VariableID = v->ID;
    } else {
      field.Variable = nullptr;
      field.VariableID = -1;
      if (old != nullptr && old->bSelected && old->Variable != nullptr) {
        DropFieldVariable(label, *f, old->Variable);
        data.OldFields.Destroy(oldAt);
      }
    }
    f->Fields.Add(field);
  }
  // Entries still here matched no field of the new list, so their variables go as well.
  for (const TKadroField& old : data.OldFields)
    if (old.bSelected && old.Variable != nullptr) DropFieldVariable(label, *f, old.Variable);

  // The quantity entered for each record.
  TVar* quantity = FindVarByName(label.Vars, "!Quantity", -1);
  if (data.QuantityPerRecord) {
    if (quantity == nullptr) {
      quantity = takeMade();
      quantity->LongName = "!Quantity";
      quantity->InputType = VarDatabaseOutput;
      quantity->Length = 10;
      quantity->Lifetime = -1;
      quantity->VarQuantity = true;
      quantity->IsInternal = true;
      label.Vars.Add(quantity);
      f->AddOutput(quantity);
    }
    // Clears the quantity mark on the other variables, which leaves the entered quantity as the
    // single source.
    for (TVar* v : label.Vars)
      if (v != quantity) v->VarQuantity = false;
  } else if (quantity != nullptr && !ReadByOtherFunction(quantity, f)) {
    f->OutVars.Remove(quantity, false);
    label.DeleteVariable(quantity);
  }

  f->BuildSQL();
  if (detached) {
    // Ownership passes from detached to the pointer made on the next line; without the release two
    // owners would free the same function.
    detached.release();
    label.Functions.Add(std::unique_ptr<TOperator>(f));
  } else {
    label.Functions.Add(std::move(fresh));
  }
  if (data.CreateTextObjects) MakeTextObjects(label, *f);
  label.EvaluateAllFunctions();
  // Without a window, as when RunDBSelectDialog uses the dialog as mere context, there is no list
  // to update and the frame's bars are told instead.
  if (GetHandle() != 0) {
    AddRow(f->Name, f->ID, true);
    delete_->EnableWindow(true);
    UpdateEditButtons();
  } else {
    label.NotifyFrameBars();
  }
  if (label.Window != nullptr) label.Window->Invalidate();
  return true;
}
