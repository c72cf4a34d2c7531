#include "printrun/TProduction.h"
#include "services/PrintRunMode.h"

#include "functions/FunctionRun.h"
#include "functions/TOperator.h"
#include "label/PrinterChecks.h"
#include "label/TLabel.h"
#include "objects/TObject.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TXOwl.h"
#include "platform/print/RecordBytes.h"
#include "platform/print/labeldriver/InBandCommands.h"
#include "printer/TKadroPrinter.h"
#include "printrun/APXPrintOut.h"
#include "objects/ObjectKind.h"
#include "richobjects/BarcodeDataErrors.h"
#include "richobjects/TBarcode.h"
#include "services/TPrintOptions.h"
#include "rfid/RFIDPrintData.h"
#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TIRFIDDialogProxy.h"
#include "services/TRegProfile.h"
#include "services/TextHelpers.h"
#include "variables/EvaluationOrder.h"
#include "variables/TClockVar.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kObjectRefusesVariable = 1051;
constexpr int kObjectTextFailed = 1053;
constexpr int kObjectCannotPrintAsSetUp = 1531;
constexpr int kPromptRequired = 1054;
constexpr int kNoMoreValues = 102;
constexpr int kEndOfData = 1142;
constexpr int kFunctionEndOfData = 5500;
// The element kind of the printer's cutter.
constexpr int kCutterKind = 306;
// An element kind that names an action (0 and 9999 name none).
bool IsActionKind(int kind) { return kind != 0 && kind != 9999; }
// The driver information's flag: the printer keeps clocks of its own.
constexpr uint32_t kPrinterKeepsClocks = 0x100;
// The mark of a printer clock the program stamps for a run.
constexpr int kSwitchedClock = 3;

bool IsCounter(const TVar* v) {
  const int type = v->VarIncrement.IncrementType;
  return type == 1 || type == 2;
}

// A counter whose next values the printer makes itself from the value of a group's first label:
// a prompted counter (the print-out sends the printer its record) that every object showing it
// shows with the printer's counter mark, whose value is a plain number, and that nothing else
// reads (a function or the RFID tag needs every label's value from the program).
bool PrinterCountsOn(TLabel* label, const TVar* v) {
  return IsCounter(v) && v->CountsAsPrompted() && v->VarIncrement.StepKind == 0 && v->Consumers.empty() &&
         !varlink::RFIDUses(label, v) && v->AreAllObjectsMarked(label);
}

// No label has been printed with the counter's current value yet.
bool IsFresh(const TVar* v) { return v->CountCounter == 0; }

bool SkipsValueSteps(const TVar* v) {
  return v->InputType == VarFunctionOutput || v->InputType == VarDatabaseOutput || v->InputType == VarExternalOutput;
}

// The variables whose values a later set of labels repeats: asked, clocked or given values.
bool KeepsValueHistory(const TVar* v) {
  return !v->Disabled && (v->InputType == VarPrompted || v->InputType == VarClock || v->InputType == VarGiven);
}

// Several sets of the same labels: the first set keeps the values of its labels, one entry a
// label, and every later set takes them back in turn, so that each set repeats the first.
int FollowValueHistory(TLabel& label, int setPosition, int index) {
  if (setPosition == 1) {
    for (TVar* v : *label.GetVars())
      if (KeepsValueHistory(v)) {
        if (index == 0) v->ClearValueList();
        v->AppendToValueList();
      }
  } else if (setPosition == 2) {
    for (TVar* v : *label.GetVars()) {
      if (!KeepsValueHistory(v)) continue;
      if (index >= static_cast<int>(v->ValueList.size())) return kNoMoreValues;
      v->TakeFromValueList(index);
    }
  }
  return 0;
}

bool IsPromptedKind(const TVar* v) {
  return v->InputType == VarPrompted || (v->InputType == VarGiven && v->SavedKind == VarPrompted);
}

// The variable's description as a detail of the pending error.
void AddDescription(TVar* v) {
  ExtKadroError().AddEntry(1095, TKadroContents(v->DescriptionText().substr(0, 10240)));
}

}  // namespace

namespace {

// The data error a barcode left among the pending details when it refused its value, else the
// refusal of an object's text.
int BarcodeRefusal() {
  const TExtKadroError& pending = ExtKadroError();
  for (int i = 0; i < pending.GetEntryCount(); ++i) {
    long id = 0;
    TKadroContents text;
    if (pending.GetEntry(i, id, text) == 0 && IsBarcodeDataError(id)) return static_cast<int>(id);
  }
  return kObjectTextFailed;
}

// The error id of the first shown barcode of fixed data its type refuses, or whose bars would
// print cut off at the label's edge (its name and contents left as details), or 0.
int CheckFixedBarcodes(TLabel& label) {
  for (TObject* o : label.GetObjects()) {
    auto* barcode = dynamic_cast<TBarcode*>(o);
    if (barcode == nullptr || o->Variable != nullptr || o->Status == StatusHidden || barcode->Contents.IsEmpty())
      continue;
    int id = 0;
    try {
      barcode->RecalcContents();
      if (barcode->WouldPrint() && !barcode->BarsInsideLabel()) id = kBarsPastLabelEdge;
    } catch (const TXOwl& e) {
      if (IsBarcodeDataError(static_cast<long>(e.ResId()))) id = static_cast<int>(e.ResId());
    }
    if (id == 0) continue;
    ExtKadroError().Add(TKadroContents(o->Name.empty() ? "#" + std::to_string(o->ID) : o->Name), TKadroContents(""));
    ExtKadroError().AddEntry(15016, TKadroContents("Contents=" + barcode->Contents.Narrow()));
    return id;
  }
  return 0;
}

}  // namespace

TProduction::TProduction(TWindow* window, TKadroPrinter* printer, TLabel* label, int runMode, TPrintOptions* options,
                         TPrintParamRecord* paramRecord)
    : Printer(printer), Window(window), Label(label), Options(options), ParamRecord(paramRecord) {
  RunMode = runMode;
  const TLabelSettings& s = label->GetSettings();
  LabelsPerPage = std::max(1, static_cast<int>(s.WebX) * static_cast<int>(s.WebY));
  PositionStates.assign(static_cast<size_t>(LabelsPerPage) + 1, 0);
  attachedOver_ = label->Production;
  label->Production = this;
  attached_ = true;
}

TProduction::~TProduction() {
  Detach();
  JobLog.reset();  // writes the pending entry
}

int TProduction::QuantityKind() const { return Options != nullptr ? Options->ProdKind : 0; }

int TProduction::JobQuantity() const { return Options != nullptr ? Options->Quantity : 1; }

void TProduction::Detach() {
  if (!attached_) return;
  attached_ = false;
  if (Label != nullptr && Label->Production == this) Label->Production = attachedOver_;
}

void TProduction::Report(int id) {
  ReportError(Window, id);
  ErrorReported = true;
}

void TProduction::ReportAndCancel(int id) {
  Report(id);
  CancelPrintRun(Printer);
}

// ---------------------------------------------------------------------------------------------
// Beginning and end

void TProduction::BeginRun() {
  if (DeskTop.ReloadPrintInvalidElementsOption) {
    SavedPrintInvalid = DeskTop.PrintInvalidElements;
    TRegProfile production("Production", true, true);
    DeskTop.PrintInvalidElements = production.GetString("Print invalid elements", "TRUE") != "FALSE";
    ReloadedPrintInvalid = true;
  }
  // A printer that keeps clocks cannot put its clock into a text the program joins: such a clock
  // is stamped by the program for this run and handed back to the printer at its end.
  if (!DeskTop.LabelExportMode && (varlink::DriverFlags(Label) & kPrinterKeepsClocks))
    for (TVar* v : *Label->GetVars())
      if (v->IsPrinterClockInConcat()) {
        v->ClockMarker = kSwitchedClock;
        v->InputType = VarClock;
      }
  RunStarted = false;
  if (RunMode != RunWithoutTexts) {
    for (TObject* o : Label->GetObjects())
      if (o->Variable != nullptr && !o->LinkVariable(o->Variable, false)) return ReportAndCancel(kObjectRefusesVariable);
  }
  // The label against its printer: which values the printer computes, and whether an object it
  // cannot print as set up stops the run (the check's pending entry names why). A simulation
  // and an export into the printer are checked alike, but tell nobody about the counters.
  const bool tell = !IsSimulation(RunMode) && !DeskTop.LabelExportMode;
  if (!CheckLabelForPrinter(Label->GetVisor(), false, true, tell)) {
    long id = 0;
    TKadroContents detail;
    // The check's one stop leaves its id as the only pending entry; a printer that only cannot
    // count leaves the labels to the program.
    if (ExtKadroError().GetEntry(0, id, detail) == 0 && id == kObjectCannotPrintAsSetUp) {
      ExtKadroError().Clear();
      return ReportAndCancel(static_cast<int>(id));
    }
  }
  // A barcode of fixed data that its type cannot encode would print as nothing: the run does not
  // begin, and says which barcode and why (a value from a variable is checked label by label).
  if (RunMode != RunWithoutTexts)
    if (const int id = CheckFixedBarcodes(*Label); id != 0) return ReportAndCancel(id);
  for (TObject* o : Label->GetObjects()) {
    if (o->Variable != nullptr) o->BackupContents();
    // The marker line prints on the run's first label only.
    if (o->MarkerLine) o->MarkerArmed = true;
  }
  for (TVar* v : *Label->GetVars()) v->SavedLength = v->Length;
  RunStarted = true;
  const bool moreSets = Options->CurrentLabelSet < Options->NumberOfLabelSets;
  for (TOperator* f : Label->Functions.All())
    if (f->IsUsed(false))
      if (const int id = f->StartLifetime(Options->nCopies, moreSets)) return ReportAndCancel(id);
  HighestLevel = ComputeEvaluationLevels(Label);
  // The printer's actions count labels of their own: a cut every N labels, a batch action.
  const TLabelSettings& settings = Label->GetSettings();
  CutterCounter = BatchCounter = TActionCounter{};
  if (settings.CutterMode && HasCutterElement())
    CutterCounter.Start(settings.DriverValue1 == 1 && settings.DriverValue2 > 0 ? settings.DriverValue2 : 9999);
  if (IsActionKind(Label->Batch.ActionKind))
    BatchCounter.Start(Label->Batch.Mode == 1 && Label->Batch.Size > 0 ? Label->Batch.Size : 9999);
  ActionCount = 0;
  for (TOperator* f : Label->Functions.All()) f->IsChecked = false;
  RequestedQuantity = Options->Quantity;
  FirstLabel = true;
  // Runs that must leave the label's values as they were keep them to put back at the end.
  KeptValues.clear();
  if (IsSimulation(RunMode))
    for (TVar* v : *Label->GetVars()) KeptValues.push_back({v, v->Value, v->CountCounter, v->LastRolloverDate});
  if (!AutoPreviewDataFile.empty()) JobLog = std::make_unique<TAutoPreviewData>(AutoPreviewDataFile, Label);
}


void TProduction::EndRun() {
  if (ReloadedPrintInvalid) {
    DeskTop.PrintInvalidElements = SavedPrintInvalid;
    ReloadedPrintInvalid = false;
  }
  if (RunStarted) {
    for (TVar* v : *Label->GetVars()) {
      const bool planned = !v->ValueSlots.empty();
      if (!IsPromptedKind(v)) {
        // A counter goes on from the first label not printed: the next run neither repeats
        // the last label nor skips the labels a cut-off run did not print.
        if (IsCounter(v) && planned && !IsSimulation(RunMode)) v->LoadValueAt(ResumeSlot);
        continue;
      }
      auto* p = dynamic_cast<TPromptVar*>(v);
      if (p != nullptr && (Options->ClearValuesAfterPrint || IsSimulation(RunMode))) {
        v->Value = p->DefaultValue;
      } else if (IsCounter(v)) {
        if ((Rewound || CountedByPrinter.count(v)) && planned) v->LoadValueAt(ResumeSlot);
        else v->Increment(1, 1);
      }
    }
    for (TObject* o : Label->GetObjects()) {
      if (o->Variable != nullptr) o->RestoreContents();
      o->PrinterCounts = false;
      o->PrinterLabelsPerValue = o->PrinterCountStep = 0;
    }
    for (TVar* v : *Label->GetVars()) v->Length = v->SavedLength;
    // The view shows the label as designed again, not as its last label lay.
    Label->UpdateObjectStates();
    RunStarted = false;
    EndFunctionRun(Label);
    RememberValues();
  }
  for (const KeptValue& k : KeptValues) {
    k.Var->Value = k.Value;
    k.Var->CountCounter = k.CountCounter;
    k.Var->LastRolloverDate = k.Rollover;
  }
  KeptValues.clear();
  JobLog.reset();
  for (TVar* v : *Label->GetVars())
    if (v->ClockMarker == kSwitchedClock && v->InputType == VarClock) v->InputType = VarPrinterClock;
}

void TProduction::RewindToPosition(int n) {
  if (n < 0 || n > LabelsPerPage) return;
  if (JobLog) JobLog->DropFrom(n);
  ResumeSlot = n;
  Rewound = true;
}

int TProduction::FirstPlannedPosition() const {
  for (int i = 0; i < LabelsPerPage; ++i)
    if (PositionStates[static_cast<size_t>(i)] != PositionEmpty) return i;
  return LabelsPerPage;
}

// ---------------------------------------------------------------------------------------------
// Values

int TProduction::StartValues() {
  for (TVar* v : *Label->GetVars()) {
    if (!v->IsUsed(false) || SkipsValueSteps(v)) continue;
    if (const int id = v->PrepareForPrint(RunMode)) {
      if (id > 0) Report(id);
      return id;
    }
    if (v->InputType != VarPrompted) continue;
    auto* p = dynamic_cast<TPromptVar*>(v);
    if (p == nullptr) continue;
    if (Options->SimulationState == 3 && v->Value.IsEmpty()) v->Value = p->DefaultValue;
    const bool printerKeeps = Label->GetPrinterVarMode() == 1;
    // A print with cleared values stands every asked value in by its sample text.
    if (PrintingClearedValues) {
      TKadroContents sample;
      v->GetSampleText(sample, false);
      if (const int id = v->SetValue(sample); id > 0) {
        Report(id);
        return id;
      }
      continue;
    }
    if (v->Value.IsEmpty() && p->DefaultType != 2 && !DeskTop.LabelExportMode && Options->LabelSetPosition != 2 &&
        !printerKeeps) {
      AddDescription(v);
      Report(kPromptRequired);
      return kPromptRequired;
    }
  }
  return 0;
}

int TProduction::AdvanceValues(int count) {
  if (RunMode == RunWithoutTexts) return 0;
  // A quantity the user gave for this print (asked before the run or in the print dialog) is
  // used up once its labels are planned: nobody is asked for another during the run, so the
  // data ends there instead of the run printing on without end.
  if (Options->ProdKind == 2 && QuantityVariable != nullptr && QuantityVariable->Lifetime >= 0 &&
      (QuantityVariable->InputType == VarPrompted ||
       (QuantityVariable->InputType == VarGivenLocal && QuantityVariable->LocalKind == VarPrompted)) &&
      Produced >= QuantityVariable->Lifetime)
    return kEndOfData;
  for (TOperator* f : Label->Functions.All()) f->IsChecked = false;
  for (TVar* v : *Label->GetVars()) {
    if (!v->IsUsed(false) || SkipsValueSteps(v)) continue;
    const int id = v->AdvanceLabels(count, Options->nCopies);
    if (id == kEndOfData && Options->ProdKind != 0) return id;
    if (id > 0) {
      Report(id);
      return id;
    }
  }
  if (const int id = FollowValueHistory(*Label, Options->LabelSetPosition, ValueIndex + 1)) return id;
  ++ValueIndex;
  return 0;
}


bool TProduction::FetchNextValues() {
  // A value's lifetime counts the labels printed with it, however many groups they took.
  const int labels = std::max(1, LabelsSinceFetch);
  LabelsSinceFetch = 0;
  PromptResult = AdvanceValues(labels);
  if (PromptResult != 0) return false;
  // A counter restarts before the functions that show it are computed; one that follows a
  // function's output restarts once that output is known.
  ApplyVariableChanges();
  FunctionResult = EvaluateFunctions();
  if (FunctionResult == 0) ApplyVariableChanges();
  return true;
}

int TProduction::EvaluateFunctions() {
  FunctionsOk = true;
  const int id = ComputeFunctionsForLabel(Label, HighestLevel, std::max(1, Options->nCopies));
  if (id != 0) FunctionsOk = false;
  return id;
}

int TProduction::AdvanceCounters(int n) {
  // A print with cleared values shows the label as it stands: nothing counts on.
  if (RunMode == RunWithoutTexts || PrintingClearedValues) return 0;
  CutterCounter.Advance(n);
  BatchCounter.Advance(n);
  const int copies = std::max(1, Options->nCopies);
  for (TVar* v : *Label->GetVars()) {
    if (!v->IsUsed(false)) continue;
    // The printer counted a fresh counter of its own through the group, value after value: the
    // counter steps as often (one call would step it once), and the run's next label follows the
    // last one the printer printed.
    const bool printerCounted = IsFresh(v) && PrinterCountsOn(Label, v);
    if (printerCounted) CountedByPrinter.insert(v);
    else CountedByPrinter.erase(v);
    const int perValue = std::max(1, v->Count) * copies;
    int left = n;
    if (printerCounted)
      for (; left > perValue; left -= perValue)
        if (const int id = v->Increment(perValue, copies); id > 0) {
          Report(id);
          return id;
        }
    if (left == 0) continue;
    if (const int id = v->Increment(left, copies); id > 0) {
      Report(id);
      return id;
    }
  }
  return 0;
}

// Clocks the program reads take the time of the labels being planned: a long run's later labels
// carry a later time. A clock that counts from label to label keeps its count.
void TProduction::UpdateClocks() {
  for (TVar* v : *Label->GetVars()) {
    if (v->InputType != VarClock || !v->IsUsed(false)) continue;
    const int type = v->VarIncrement.IncrementType;
    if (type == 1 || type == 2) continue;
    if (auto* clock = dynamic_cast<TClockVar*>(v)) clock->StampCurrentTime();
  }
}

namespace {

// The variable whose changes a counter follows, by its name.
TVar* FollowedVariable(TLabel* label, const TVar* counter) {
  TVar* followed = FindVarByName(*label->GetVars(), counter->SelectedVarName, -1);
  return followed != counter ? followed : nullptr;
}

}  // namespace

void TProduction::TakeChangeReferences() {
  for (TVar* v : *Label->GetVars())
    if (v->FollowsVariableChanges())
      if (TVar* followed = FollowedVariable(Label, v)) v->ChangeReference = followed->Value;
}

void TProduction::ApplyVariableChanges() {
  for (TVar* v : *Label->GetVars())
    if (v->FollowsVariableChanges() && v->IsUsed(false))
      if (TVar* followed = FollowedVariable(Label, v)) v->RestartOnVariableChange(followed->Value);
}

void TProduction::SetQuantityVariable() {
  QuantityVariable = nullptr;
  for (TVar* v : *Label->GetVars())
    if (v->VarQuantity) {
      QuantityVariable = v;
      break;
    }
  int q = Options->Quantity;
  if (Options->ProdKind == 1) q = -1;
  if (Options->ProdKind == 2 && QuantityVariable != nullptr) {
    TKadroContents text;
    QuantityVariable->GetPrintText(text, nullptr);
    q = std::max(0, static_cast<int>(std::strtol(text.Narrow().c_str(), nullptr, 10)));
  }
  if (QuantityVariable != nullptr) QuantityVariable->Lifetime = q;
  for (TOperator* f : Label->Functions.All())
    if (f->IsUsed(false) && f->BasedOnQuantity)
      f->Lifetime = Options->ProdKind == 1 ? (f->OperatorKind == OpDatabaseLookup ? 1 : -1) : q;
}

// The smallest number of labels left before a used variable or used function needs a new value;
// 1 while the label has objects that change on every label; -1 when nothing limits.
int TProduction::GetLifetimeLimit() const {
  // A label that differs from the next (an armed marker line) is planned alone, never copied.
  for (const TObject* o : Label->GetObjects())
    if (o->MarkerArmed) return 1;
  int limit = INT_MAX;
  const int copies = std::max(1, Options->nCopies);
  for (TVar* v : *Label->GetVars()) {
    if (!v->IsUsed(false) || v->Lifetime < 0) continue;
    limit = std::min(limit, std::max(1, v->Lifetime * copies - v->LifetimeCounter));
  }
  for (TOperator* f : Label->Functions.All()) {
    if (!f->IsUsed(false) || f->Lifetime < 0) continue;
    limit = std::min(limit, std::max(1, f->Lifetime * copies - f->GetLifetimeCount()));
  }
  return limit == INT_MAX ? -1 : limit;
}

// Labels left on the current value of the counters, then bounded by the printer's cutter and
// batch action so that a group of copies ends where the action falls; -1 when nothing bounds it.
int TProduction::GetCounterLimit(int n) {
  if (IsSimulation(RunMode) || Label->SynchronizedPrinting) return 1;
  const TLabelSettings& s = Label->GetSettings();
  if (s.IsMultiband && s.NumberOfBands > 1) return 1;
  int limit = INT_MAX;
  const int copies = std::max(1, Options->nCopies);
  for (TVar* v : *Label->GetVars()) {
    if (!v->IsUsed(false) || !IsCounter(v)) continue;
    // A fresh counter the printer counts on bounds nothing: the printer steps it through the
    // group. One begun on its current value finishes it first, so that the printer starts fresh.
    if (IsFresh(v) && PrinterCountsOn(Label, v)) continue;
    limit = std::min(limit, std::max(1, v->Count * copies - v->CountCounter));
  }
  if (limit == INT_MAX) limit = -1;
  if (CutterCounter.Active) limit = BoundByActionCounter(CutterCounter, kCutterKind, n, limit);
  if (BatchCounter.Active) limit = BoundByActionCounter(BatchCounter, Label->Batch.ActionKind, n, limit);
  return limit;
}

const std::array<uint8_t, 26>* TProduction::FindElement(int kind) const {
  const TSVisor& visor = Label->GetVisor();
  for (int i = 0; i < visor.GetObjectInfoCount(); ++i)
    if (const auto* e = visor.GetObjectInfo(i); e != nullptr && ((*e)[20] | (*e)[21] << 8) == kind) return e;
  return nullptr;
}

int TProduction::BoundByActionCounter(const TActionCounter& counter, int kind, int n, int limit) {
  const auto* element = FindElement(kind);
  if (element == nullptr) return limit;
  const int c = counter.LabelsPerValue;
  const int r = counter.Left();
  if (c == LabelsPerPage) {
    ActionCount = LabelsPerPage;
    return limit;
  }
  // The printer that counts its action itself (the element's value) takes any group that ends
  // before the action; the flag lets a group span several whole actions.
  const bool counts = static_cast<int16_t>((*element)[24] | (*element)[25] << 8) != 0;
  const bool wholeActions = ((*element)[18] | (*element)[19] << 8) != 0;
  const auto roundDown = [&](int m) { return wholeActions && m >= c ? m / c * c : c; };
  if (limit < 0) {
    if (counts && n < r) return n;
    if (counter.Fresh()) {
      ActionCount = c;
      return !counts && n < c ? n : roundDown(n);
    }
    ActionCount = r;
    return r;
  }
  if (n < r || limit < r) {
    if (counts) {
      if (r == 1) {
        ActionCount = 1;
        return 1;
      }
      return std::min(limit, r - 1);
    }
    if (counter.Fresh()) {
      ActionCount = c;
      return limit >= c ? roundDown(limit) : limit;
    }
    ActionCount = std::min(limit, r);
    return ActionCount;
  }
  ActionCount = r;
  return r;
}

// The driver's largest number of copies of one job (driver information, offset 2); none (a
// very large number) without our driver.
int TProduction::LargestCopies() const {
  if (!Label->GetVisor().HasDriverData()) return INT_MAX / 4;
  const auto info = Label->GetVisor().GetDriverInfo();
  const int32_t n = kadro::platform::GetI32(info, 2);
  return n > 0 ? n : INT_MAX / 4;
}

int TProduction::CountLabelPositions() const {
  int n = 0;
  for (int i = 0; i < LabelsPerPage; ++i)
    if (PositionStates[static_cast<size_t>(i)] == PositionLabel) ++n;
  return n;
}

void TProduction::LogJob(int n, int position) {
  if (!JobLog) return;
  TDocument* doc = Label->GetDocument();
  const std::string labelText = doc != nullptr && !doc->GetDocPath().empty() ? doc->GetDocPath() : "NoName";
  std::string values;
  for (TVar* v : *Label->GetVars()) {
    if (!v->IsUsed(false)) continue;
    values += v->LongName + "=" + EncodeSpecialChars(v->Value, true, true).Narrow() + "\r\n";
  }
  JobLog->AddPlanned(labelText, Printer != nullptr ? Printer->GetDevice() : std::string(), TKadroContents(values), n,
                     position, std::min(n, LabelsPerPage - position));
}

// ---------------------------------------------------------------------------------------------
// Planning a page

int TProduction::NextLabel(bool start, TDC*) {
  // Planning the next page means the one before was printed.
  if (JobLog) JobLog->CommitPage();
  int p = 0;
  const bool fetching = (Printer != nullptr && Printer->IsPrinting()) || IsSimulation(RunMode);
  if (start) {
    Produced = 0;
    SeparatorCounted = 0;
    GroupRemaining = 0;
    GroupSize = 0;
    ValueIndex = 0;
    DataEnded = false;
    TrailerPending = SeparatorNext = MoreOnPage = ForceNextPage = false;
    AddedLabels = RequestedQuantity;
    BatchLabels = 0;
    CutLabels = 0;
    LabelsSinceFetch = 0;
    BatchEnded = CutDue = false;
    FetchDue = false;
    CountedByPrinter.clear();
    LeadingPending = Label->Batch.Leading;
    if (LeadingPending) ++AddedLabels;
    FindSeparatorTotals();
    for (TVar* v : *Label->GetVars()) v->AllocateValues(LabelsPerPage);
    for (TObject* o : Label->GetObjects()) o->AllocatePrintValues(LabelsPerPage + 1);
    if (StartValues() != 0) return NextLabelStop;
    UpdateClocks();
    // A label recalled from the printer's store prints with the printer's own counters, which
    // have gone one past the label they last printed.
    if (Label->GetPrinterVarMode() == 1 && Label->GetPrintMode() == 2)
      for (TVar* v : *Label->GetVars())
        if (v->IsUsed(false) && v->VarIncrement.IncrementType == 3 && v->InputType != VarClock &&
            v->InputType != VarPrinterClock)
          v->StepForPrint();
    if (FollowValueHistory(*Label, Options->LabelSetPosition, 0) != 0) return NextLabelNoMore;
    ExtKadroError().Clear();
    FunctionResult = EvaluateFunctions();
    if (FunctionResult == -1) return NextLabelStop;
    if (FunctionResult != 0) {
      // A job or a program hears why too (a lookup that found no record), not only that the run
      // printed nothing.
      if (FunctionResult != kNoMoreValues && (RunMode == RunFromDialog || RunMode == RunPrint || RunMode == RunComputeQuietly || IsSimulation(RunMode)))
        Report(FunctionResult);
      return NextLabelNoMore;
    }
    TakeChangeReferences();
    SetQuantityVariable();
    UpdateClocks();
    ApplyVariableChanges();
    p = std::clamp(Options->SkipLabels, 0, LabelsPerPage);
    ResumeSlot = LabelsPerPage;
    Rewound = false;
  } else {
    Options->PreviousSkip = Options->SkipLabels;
    Options->SkipLabels = 0;
    for (TVar* v : *Label->GetVars()) v->LoadValueAt(LabelsPerPage);
  }
  PreparedCount = 0;
  PreviousStates = PositionStates;
  std::fill(PositionStates.begin(), PositionStates.end(), 0);
  // The values of the first group were computed above, or at the last fetch of the page before;
  // a page planned outside a print run fetches nothing, so its first group evaluates them anew.
  bool& evaluated = EvaluatedAhead;
  if (start) evaluated = true;

  const TLabel::TBatchSettings& batch = Label->Batch;
  const bool separators = batch.Leading || batch.Trailing;
  while (p < LabelsPerPage &&
         (Produced < RequestedQuantity || Options->ProdKind != 0 || TrailerPending || SeparatorNext)) {
    // The rest of the page stays empty after a batch that asks for a new page.
    if (MoreOnPage) {
      PreparedCount += LabelsPerPage - p;
      MoreOnPage = false;
      break;
    }
    if (SeparatorNext) {
      PlanSeparatorPosition(p);
      ++p;
      continue;
    }
    // Values not fetched behind the last group (a separator came first) are fetched now.
    if (FetchDue) {
      FetchDue = false;
      evaluated = FetchNextValues();
    }
    const bool leading = batch.Leading && LeadingPending;
    // The data may have ended at the last fetch.
    if (PromptResult == kNoMoreValues || PromptResult == kEndOfData) {
      const int planned = CountLabelPositions() - Options->SkipLabels;
      return planned > 0 ? planned : NextLabelNothingPlanned;
    }
    if (PromptResult != 0) return NextLabelValueError;
    if (FunctionResult == -1) return NextLabelStop;
    if (FunctionResult == kFunctionEndOfData || FunctionResult == kNoMoreValues) {
      const int planned = CountLabelPositions() - Options->SkipLabels;
      if (FunctionResult == kFunctionEndOfData && RunMode == RunSimulateCheck) return NextLabelNothingPlanned;
      return planned > 0 ? planned : NextLabelNoMore;
    }
    // The values of the next label could not be made (a lookup found no record): the labels
    // planned so far print and the run ends there, never with the last label's values again.
    if (FunctionResult != 0) {
      const int planned = CountLabelPositions() - Options->SkipLabels;
      if (planned > 0) return planned;
      if (RunMode == RunFromDialog || RunMode == RunPrint || RunMode == RunComputeQuietly || IsSimulation(RunMode)) Report(FunctionResult);
      return NextLabelNoMore;
    }
    // A new group limit.
    if (GroupRemaining == 0 && !leading) {
      const int lifetime = GetLifetimeLimit();
      if (Options->ProdKind == 0) {
        const int left = RequestedQuantity - Produced;
        GroupLimit = lifetime < 0 ? left : std::min(left, lifetime);
      } else {
        GroupLimit = lifetime < 0 ? 9999 : lifetime;
      }
      const int largest = LargestCopies();
      const long long cap = static_cast<long long>(largest) * LabelsPerPage;
      // An open-ended run caps only a group above the copies a job takes; any other at them.
      const bool reaches = Options->QuantityUnlimited ? GroupLimit > cap : GroupLimit >= cap;
      if (reaches)
        GroupLimit = static_cast<int>(largest < 2 ? cap : static_cast<long long>(largest - 1) * LabelsPerPage);
      GroupRemaining = std::max(1, GroupLimit);
    }
    // The size of the group.
    const int counterLimit = GetCounterLimit(GroupRemaining);
    GroupSize = counterLimit < 0 ? GroupRemaining : std::min(counterLimit, GroupRemaining);
    const bool driver = Label->GetVisor().HasDriverData();
    // Copies of a whole sheet repeat it page by page; a sheet begun at a skipped position holds
    // only the positions left, and the rest of the group goes on the next sheet.
    if (p == 0 && LabelsPerPage > 1 && GroupSize > LabelsPerPage)
      GroupSize = GroupSize / LabelsPerPage * LabelsPerPage;
    if (!Label->DevModeCopiesOption && !driver) GroupSize = std::min(GroupSize, LabelsPerPage);
    if (p != 0) GroupSize = std::min(GroupSize, LabelsPerPage - p);
    if (batch.Mode == 1 && batch.Size > 0 && (separators || batch.NewPage))
      GroupSize = std::min(GroupSize, std::max(1, batch.Size - BatchLabels));
    const TLabelSettings& cutter = Label->GetSettings();
    if (cutter.CutterMode && cutter.DriverValue1 == 1 && cutter.DriverValue2 > 0 && Label->Cut.NewPage)
      GroupSize = std::min(GroupSize, std::max(1, cutter.DriverValue2 - CutLabels));
    if (leading) GroupSize = 1;
    GroupSize = std::max(1, GroupSize);
    if (ParamRecord != nullptr) ParamRecord->Copies = GroupSize;
    // Functions of this group's values.
    if (!evaluated) {
      FunctionResult = EvaluateFunctions();
      if (FunctionResult == -1) return NextLabelStop;
      if (FunctionResult != 0) {
        if (FunctionResult != kNoMoreValues && (RunMode == RunFromDialog || IsSimulation(RunMode)))
          Report(FunctionResult);
        return NextLabelNoMore;
      }
    }
    evaluated = false;
    // The group's EPC fields are encoded from the values just evaluated.
    if (Label->RfidUseTag) {
      const int rfid = PrepareRFIDData(*Label, RFIDDialog);
      if (rfid != 0) return rfid;
    }
    // The job log.
    LogJob(GroupSize, p);
    // Function lifetimes.
    AdvanceFunctionLifetimes(Label, GroupSize);
    for (TOperator* f : Label->Functions.All()) f->IsChecked = false;
    // The values into the slots of the positions the group fills on this page.
    const int filled = std::min(GroupSize, LabelsPerPage - p);
    for (int i = p; i < p + filled; ++i) {
      for (TVar* v : *Label->GetVars()) v->StoreValueAt(i);
      PositionStates[static_cast<size_t>(i)] = leading ? PositionLeadingSeparator : PositionLabel;
      if (leading && !TotalsOnlyOnSeparators) StoreTotalsLessOne(i, true);
    }
    LastSlot = p + filled - 1;
    // Counters.
    if (AdvanceCounters(GroupSize) != 0) return NextLabelValueError;
    UpdateClocks();
    Produced += GroupSize;
    if (!leading) LabelsSinceFetch += GroupSize;
    SeparatorCounted += GroupSize;
    PreparedCount += GroupSize;
    BatchLabels += GroupSize;
    CutLabels += GroupSize;
    if (!leading) GroupRemaining -= GroupSize;
    p += filled;
    if (leading) {
      // The ordinary label behind the leading separator repeats its values; with the fill
      // option it begins the next sheet.
      LeadingPending = false;
      SeparatorNext = true;
      if (batch.FillAfterLeading && LabelsPerPage > 1 && p < LabelsPerPage) MoreOnPage = true;
      for (TVar* v : *Label->GetVars()) v->StoreValueAt(LabelsPerPage);
      continue;
    }
    TestBatchEnd(p);
    const bool moreWanted = Produced < RequestedQuantity || Options->ProdKind != 0;
    if (GroupRemaining == 0 && moreWanted && fetching && SeparatorNext) {
      FetchDue = true;
    } else if (GroupRemaining == 0 && moreWanted && fetching) {
      evaluated = FetchNextValues();
    } else if (!fetching) {
      evaluated = false;
    }
    // Counters that follow a variable start again where it changed; the latest values go
    // into the spare slot.
    ApplyVariableChanges();
    for (TVar* v : *Label->GetVars()) v->StoreValueAt(LabelsPerPage);
  }
  LastState = p > 0 ? PositionStates[static_cast<size_t>(p - 1)] : LastState;
  StatesChanged = PreviousStates != PositionStates;
  // What the printer does after the page.
  SetPageAction();
  return 0;
}

namespace {

// A named variable's value at a position of the page, and now.
bool ValueAt(TLabel* label, const std::string& name, int slot, std::string* at, std::string* now) {
  TVar* v = name.empty() ? nullptr : FindVarByName(*label->GetVars(), name, -1);
  if (v == nullptr) return false;
  TKadroContents text;
  v->GetValueAt(slot, text);
  *at = text.Narrow();
  if (now != nullptr) *now = v->Value.Narrow();
  return true;
}

// The end condition of a batch or a cut: the tested variable's value at the last label planned
// is the condition's text.
bool EndConditionHolds(TLabel* label, bool flag, const std::string& value, const std::string& name, int slot) {
  if (!flag) return true;
  std::string at;
  return ValueAt(label, name, slot, &at, nullptr) && at == value;
}

}  // namespace

bool TProduction::EndsByRule(int mode, int size, int counted, const std::string& variable, bool runEnded) const {
  switch (mode) {
    case 1: return size > 0 && counted >= size;
    case 2: {
      std::string at, now;
      return DataEnded || (ValueAt(Label, variable, LastSlot, &at, &now) && at != now);
    }
    case 3:
      if (Options->ProdKind == 2) {
        if (GroupRemaining != 0 || QuantityVariable == nullptr) return false;
        TKadroContents text;
        QuantityVariable->GetPrintText(text, nullptr);
        const long perRecord = std::strtol(text.Narrow().c_str(), nullptr, 10);
        return perRecord > 0 && counted >= perRecord;
      }
      return runEnded;
    default: return runEnded;
  }
}

void TProduction::SetPageAction() {
  if (ParamRecord == nullptr) return;
  const TLabel::TBatchSettings& batch = Label->Batch;
  const auto isKind = IsActionKind;
  int kind = 0, count = 0;
  // A separator with an element of its own decides.
  for (int i = 0; i < LabelsPerPage && kind == 0; ++i) {
    const int state = GetPositionState(i);
    if (state == 2 && isKind(batch.LeadingKind)) {
      kind = batch.LeadingKind;
      count = 1;
    } else if (state == 3 && isKind(batch.TrailingKind)) {
      kind = batch.TrailingKind;
      count = 1;
      BatchEnded = CutDue = false;
    }
  }
  const int copies = ParamRecord->Copies;
  const int perPage = std::max(1, copies / std::max(1, LabelsPerPage));
  const int lastState = GetPositionState(LabelsPerPage - 1);
  if (kind == 0 && BatchEnded && isKind(batch.ActionKind) && lastState != 2 && lastState != 3) {
    kind = batch.ActionKind;
    count = batch.Mode == 1 && !batch.NewPage && batch.Size > 0
                ? ActionCountFrom(BatchCounter, batch.Size, std::max(1, copies))
                : perPage;
  } else if (kind == 0 && Label->GetSettings().CutterMode && HasCutterElement()) {
    const TLabelSettings& s = Label->GetSettings();
    if (CutDue)
      count = s.DriverValue1 == 1 && !Label->Cut.NewPage && s.DriverValue2 > 0
                  ? ActionCountFrom(CutterCounter, s.DriverValue2, std::max(1, copies))
                  : perPage;
    // Behind the run's last trailing separator nothing is left to cut.
    if (count > 0 || !(RunEndedAtSeparator)) kind = kCutterKind;
  }
  ParamRecord->PageAction = static_cast<int16_t>(kind);
  ParamRecord->ActionCount = static_cast<int16_t>(count);
  BatchEnded = CutDue = false;
  RunEndedAtSeparator = false;
}

bool TProduction::HasCutterElement() const { return FindElement(kCutterKind) != nullptr; }

int TProduction::ActionCountFrom(const TActionCounter& counter, int size, int copies) const {
  const int perPage = std::max(1, copies / std::max(1, LabelsPerPage));
  if (counter.Fresh()) return copies > counter.LabelsPerValue ? perPage : size;
  return std::min(counter.LabelsPerValue, copies);
}

// After a group: a batch ends every Size labels (mode 1) and at the end of the run; a trailing
// separator follows it, or a leading one opens the next batch; a new page may follow.
void TProduction::TestBatchEnd(int p) {
  const TLabel::TBatchSettings& batch = Label->Batch;
  const bool runEnded = Options->ProdKind == 0 && Produced >= RequestedQuantity;
  // A cut by the cutter's own rules; in mode 1 the separators count as labels.
  const TLabelSettings& settings = Label->GetSettings();
  if (settings.CutterMode) {
    const bool separators = batch.Leading || batch.Trailing;
    const int counted = settings.DriverValue1 == 1 && separators ? CutLabels + (SeparatorCounted - Produced) : CutLabels;
    const TLabel::TCutSettings& cut = Label->Cut;
    if ((runEnded || EndsByRule(settings.DriverValue1, settings.DriverValue2, counted, cut.Variable, runEnded)) &&
        EndConditionHolds(Label, cut.EndCondition, cut.EndValue.Narrow(), cut.EndVariable, LastSlot)) {
      CutDue = true;
      CutLabels = 0;
      if (cut.NewPage && !runEnded && LabelsPerPage > 1 && p < LabelsPerPage) MoreOnPage = true;
    }
  }
  const bool batchEnded = (runEnded || EndsByRule(batch.Mode, batch.Size, BatchLabels, batch.Variable, runEnded)) &&
                          EndConditionHolds(Label, batch.EndCondition, batch.EndValue.Narrow(), batch.EndVariable, LastSlot);
  if (!batchEnded) return;
  BatchEnded = true;
  BatchLabels = 0;
  if (batch.Trailing) {
    TrailerPending = true;
    SeparatorNext = true;
    ++AddedLabels;
    if (runEnded) ForceNextPage = true;
  } else if (batch.Leading && !runEnded) {
    LeadingPending = true;
    ++AddedLabels;
  }
  if (batch.NewPage && !runEnded && LabelsPerPage > 1 && p < LabelsPerPage && !batch.Trailing) MoreOnPage = true;
}

void TProduction::FindSeparatorTotals() {
  SeparatorTotals.clear();
  for (const char* name : {"TotalQuantityPrinted", "CurrentBatchQuantity"})
    if (TVar* v = FindVarByName(*Label->GetVars(), name, -1)) SeparatorTotals.push_back(v);
  bool onSeparator = false, elsewhere = false;
  for (TObject* o : Label->GetObjects()) {
    if (o->Variable == nullptr ||
        std::find(SeparatorTotals.begin(), SeparatorTotals.end(), o->Variable) == SeparatorTotals.end())
      continue;
    (o->PageNumber == 2 || o->PageNumber == 3 ? onSeparator : elsewhere) = true;
  }
  TotalsOnlyOnSeparators = onSeparator && !elsewhere;
}

// The totals one less than they are now go into the slot; with keep the variables keep their
// values, else they take the lesser ones too.
void TProduction::StoreTotalsLessOne(int slot, bool keep) {
  for (TVar* v : SeparatorTotals) {
    const TKadroContents now = v->Value;
    v->Value = TKadroContents(varcount::StepText(now.Narrow(), -1, v->Format, v->Length, v->FixedLength));
    v->StoreValueAt(slot);
    if (keep) v->Value = now;
  }
}

// A position planned alone behind a group: the trailing separator of a batch, or the ordinary
// label behind a leading separator; both with the values of the position before.
void TProduction::PlanSeparatorPosition(int p) {
  const int before = p > 0 ? PositionStates[static_cast<size_t>(p - 1)] : LastState;
  // The label behind a leading separator takes the totals one less than they are now; a
  // trailing separator shows the latest ones when only the separators show them.
  if (before == PositionLeadingSeparator && !TotalsOnlyOnSeparators) StoreTotalsLessOne(LastSlot, false);
  if (Label->Batch.Trailing && TrailerPending && before != PositionLeadingSeparator && TotalsOnlyOnSeparators)
    for (TVar* v : SeparatorTotals) v->StoreValueAt(LastSlot);
  for (TVar* v : *Label->GetVars()) {
    v->LoadValueAt(LastSlot);
    v->StoreValueAt(p);
    v->LoadValueAt(LabelsPerPage);
  }
  if (ParamRecord != nullptr) ParamRecord->Copies = 1;
  SeparatorNext = false;
  int state = PositionLabel;
  if (Label->Batch.Trailing && TrailerPending && before != PositionLeadingSeparator) {
    state = PositionTrailingSeparator;
    TrailerPending = false;
    if (Options->ProdKind == 0 && Produced >= RequestedQuantity) {
      ForceNextPage = true;
      RunEndedAtSeparator = true;
    } else if (Label->Batch.Leading) {
      LeadingPending = true;
      ++AddedLabels;
    }
    if (Label->Batch.NewPage && LabelsPerPage > 1 && p + 1 < LabelsPerPage &&
        !(Options->ProdKind == 0 && Produced >= RequestedQuantity))
      MoreOnPage = true;
    if (Label->Batch.FillAfterTrailing && LabelsPerPage > 1 && p + 1 < LabelsPerPage) MoreOnPage = true;
  } else if (TrailerPending) {
    SeparatorNext = true;  // the trailer still follows
  }
  PositionStates[static_cast<size_t>(p)] = state;
  LastSlot = p;
  ++SeparatorCounted;
  ++PreparedCount;
  if (state == 1) {
    // The label behind a leading separator ends its batch when the batch holds one label.
    TestBatchEnd(p + 1);
  }
}

int TProduction::PrepareLabel(int n) {
  for (TVar* v : *Label->GetVars()) v->LoadValueAt(n);
  const int page = Produced / std::max(1, LabelsPerPage);
  // A label kept in the printer gets its values there: only what the printer draws in its own
  // fonts takes each label's value; the rest keeps the first label's.
  const bool printerKeepsValues = Label->GetPrinterVarMode() == 1;
  for (TObject* o : Label->GetObjects()) {
    PlanPrinterSide(*o);
    TVar* v = o->Variable;
    if (v == nullptr || RunMode == RunWithoutTexts) continue;
    if (printerKeepsValues && !o->IsPrinterNative() && !FirstLabel) continue;
    // A provider's output that no function of the label makes (a rich text's own variable, made
    // when the label was read) has no value to give: the object prints what it was designed with.
    if (v->InputType == VarExternalOutput && o->FindProviderFunction() == nullptr) continue;
    if (!o->LinkVariable(v, false)) {
      AddDescription(v);
      return kObjectTextFailed;
    }
    TKadroContents text;
    if (PrinterComposes(*o)) {
      // The printer joins the value itself: the object names it, and the printer puts it in.
      text = TKadroContents(kadro::platform::InBandVariableReference(v->ID));
    } else if (const int id = v->GetPrintText(text, o)) {
      AddDescription(v);
      return id;
    }
    if (!o->SetContents(text, page, n)) {
      AddDescription(v);
      // A barcode says why it refused the value (its data error, the first of the details it
      // left); other objects that refuse their text fail as such.
      return o->Kind == KindBarcode ? BarcodeRefusal() : kObjectTextFailed;
    }
  }
  FirstLabel = false;
  // Each label is fitted to its own values: its anchored objects follow theirs, and a label
  // whose length follows its contents takes the length of this one's.
  if (Label->GetSettings().VariableSizing) Label->ResolveAnchorsAndSize(false);
  else if (Label->UsesAnchoring()) Label->ApplyAnchors(false);
  // A value that grew past the label's edge makes its object invalid for this label.
  Label->UpdateObjectStates();
  return 0;
}

bool TProduction::PrinterComposes(TObject& o) const {
  return o.Variable != nullptr && o.Kind == KindText && PrinterComposed.count(o.Variable->ID) != 0 && o.IsPrinterNative();
}

// What the printer does itself for the object on this label: it counts a fresh counter of its
// mark on through the copies of the group, and it keeps a clock or a value it can compute.
void TProduction::PlanPrinterSide(TObject& o) const {
  o.PrinterCounts = false;
  o.PrinterLabelsPerValue = 0;
  o.PrinterCountStep = 0;
  o.PrinterSideState[0] = 0;
  o.PrinterSideValue[0] = o.PrinterSideValue[1] = 0;
  TVar* v = o.Variable;
  if (v == nullptr) return;
  if (Label->GetPrinterVarMode() == 1 && !o.IsPrinterNative() && !FirstLabel) return;
  if (IsFresh(v) && IsCounter(v) && v->VarIncrement.StepKind == 0 && o.PrinterCounter && !IsSimulation(RunMode)) {
    o.PrinterCounts = true;
    o.PrinterLabelsPerValue = std::max(1, v->Count) * std::max(1, Options->nCopies);
    o.PrinterCountStep = v->VarIncrement.IncrementType == 2 ? -v->VarIncrement.StepInt : v->VarIncrement.StepInt;
  }
  TVarFunction* function = nullptr;
  const bool kept = v->CanPrinterCompute(function);
  if (o.PrinterCounts || kept) o.PrinterSideState[0] = 1;
  // The announcement tells the printer how it counts: labels per value, then the step.
  if (o.PrinterCounts) {
    o.PrinterSideValue[0] = static_cast<int16_t>(std::min(o.PrinterLabelsPerValue, 0x7FFF));
    o.PrinterSideValue[1] = static_cast<int16_t>(std::clamp(o.PrinterCountStep, -0x8000, 0x7FFF));
  }
}

int TProduction::GetPositionState(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= PositionStates.size()) return 0;
  return PositionStates[static_cast<size_t>(n)];
}

void TProduction::SetPositionState(int n, int state) {
  if (n < 0 || static_cast<size_t>(n) >= PositionStates.size()) return;
  PositionStates[static_cast<size_t>(n)] = state;
}

// ---------------------------------------------------------------------------------------------
// Snapshots for the simulation

void TProduction::SaveStates() {
  auto snapshot = std::make_unique<TLabelStatusValue>(LabelsPerPage);
  snapshot->States = PositionStates;
  StatusValues.push_back(std::move(snapshot));
}

void TProduction::RestoreStates(int i) {
  if (i < 0 || static_cast<size_t>(i) >= StatusValues.size()) return;
  PositionStates = StatusValues[static_cast<size_t>(i)]->States;
  PositionStates.resize(static_cast<size_t>(LabelsPerPage) + 1, 0);
}

void TProduction::ClearStates() { StatusValues.clear(); }

void TProduction::SaveVariableValues() {
  for (TVar* v : *Label->GetVars()) v->SaveValue();
}

void TProduction::RestoreVariableValues(int i) {
  for (TVar* v : *Label->GetVars()) v->RestoreValue(i);
}

void TProduction::ClearVariableValues() {
  for (TVar* v : *Label->GetVars()) v->ClearSavedValues();
}
