// The production state of one print run: page by page it decides which label goes into which
// position of the sheet, which values every variable takes for each label, how many identical
// labels form a group (copies the printer makes), and keeps the values of every planned position
// in the variables' value slots until the print-out renders that position.
//
// Position states of a planned page: 0 empty, 1 a label, 2 a leading separator, 3 a trailing
// separator.
#pragma once

#include "printrun/TAutoPreviewData.h"
#include "printrun/TLabelStatusValue.h"
#include "platform/core/WinTypes.h"
#include "services/PrintRunMode.h"
#include "platform/utility/TKadroContents.h"
#include "services/TIRFIDDialogProxy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TDC;
class TKadroPrinter;
class TLabel;
class TObject;
class TVar;
class TWindow;
struct TPrintOptions;

// The print-parameter record the print-out sends before each page (22 bytes on the wire); the
// production writes its copies and page action here.
struct TPrintParamRecord {
  uint16_t Size = 22;
  int32_t Copies = 1;
  int16_t PageAction = 0;
  int16_t ActionCount = 1;
  int16_t MoreLabels = 0;
  int16_t RfidObject = 0;
  int16_t OutputMode = 0;
};

// What a position of the planned page holds.
enum : int {
  PositionEmpty = 0,
  PositionLabel = 1,
  PositionLeadingSeparator = 2,
  PositionTrailingSeparator = 3,
};

// Results of NextLabel.
enum : int {
  NextLabelStop = -1,
  NextLabelValueError = -2,
  NextLabelNoMore = -3,
  NextLabelNothingPlanned = -10,
};

// An internal counter of the print run: labels per value (labels per cut, per batch) and the
// labels counted on the current value; fresh at the start of a value.
struct TActionCounter {
  bool Active = false;
  int LabelsPerValue = 9999;
  int Counted = 0;
  bool Fresh() const { return Counted == 0; }
  int Left() const { return LabelsPerValue - Counted; }
  void Start(int labelsPerValue) {
    Active = true;
    LabelsPerValue = std::max(1, labelsPerValue);
    Counted = 0;
  }
  void Advance(int n) {
    if (Active) Counted = (Counted + n) % LabelsPerValue;
  }
};

class TProduction : public TLabelRun {
 public:
  // A production that is attached to nothing: only its run mode is read.
  TProduction() = default;
  // A production is its label's run from its making until Detach or its end; then the label
  // has again the production it had before (none, or the run this one stood in for).
  TProduction(TWindow* window, TKadroPrinter* printer, TLabel* label, int runMode, TPrintOptions* options,
              TPrintParamRecord* paramRecord);
  ~TProduction();
  void Detach();
  TProduction(const TProduction&) = delete;
  TProduction& operator=(const TProduction&) = delete;
  int QuantityKind() const override;
  int JobQuantity() const override;

  // 2 and 3 are the modes that only simulate or preview a run.

  // Prepares the run; a failure is reported and cancels the run.
  void BeginRun();
  // Plans one page: 0 planned; n > 0 the data ended on this page with n labels; below 0 a stop.
  int NextLabel(bool start, TDC* dc);
  // Makes position n's values current and gives every object its text; 0 or an error id.
  int PrepareLabel(int n);
  int GetPositionState(int n) const;
  void SetPositionState(int n, int state);
  void EndRun();
  // A run cut off at position n of the page last planned: its counters end with the values
  // that position had, so that the labels not printed are printed by the next run.
  void RewindToPosition(int n);
  bool WasRewound() const { return Rewound; }
  // The first position of the page planned last that holds something.
  int FirstPlannedPosition() const;

  // The simulation's snapshots.
  void SaveStates();
  void RestoreStates(int i);
  void ClearStates();
  void SaveVariableValues();
  void RestoreVariableValues(int i);
  void ClearVariableValues();

  // Remembered prompted values (and the remembered-values file beside the label).
  void RememberValues();
  void WriteRememberedValues();


  bool SavedPrintInvalid = true;
  bool ReloadedPrintInvalid = false;
  TKadroPrinter* Printer = nullptr;
  TWindow* Window = nullptr;
  TLabel* Label = nullptr;
  TPrintOptions* Options = nullptr;
  TPrintParamRecord* ParamRecord = nullptr;
  bool ValuesRemembered = false;
  bool FunctionsOk = true;
  std::vector<int> PositionStates;
  std::vector<std::unique_ptr<TLabelStatusValue>> StatusValues;
  bool RunStarted = false;
  std::unique_ptr<TAutoPreviewData> JobLog;
  // The RFID server that encodes EPC fields: bound when a group first needs it, kept for the run.
  std::unique_ptr<TIRFIDDialogProxy> RFIDDialog;
  int RequestedQuantity = 0;
  int Produced = 0;
  int PreparedCount = 0;
  int LabelsPerPage = 1;
  int GroupLimit = 0;
  int GroupRemaining = 0;
  int GroupSize = 0;
  TVar* QuantityVariable = nullptr;
  // The internal counters of the cutter (labels per cut) and of the batch action.
  TActionCounter CutterCounter, BatchCounter;
  // The labels the printer's action covers, as the counters last bounded a group.
  int ActionCount = 0;
  int ValueIndex = 0;
  int PromptResult = 0;
  int FunctionResult = 0;
  int LastSlot = 0;
  bool TrailerPending = false;
  bool SeparatorNext = false;
  bool MoreOnPage = false;
  bool StatesChanged = false;
  bool ForceNextPage = false;
  bool DataEnded = false;
  int AddedLabels = 0;
  // Labels of the run counting the separators (the simulation shows it).
  int SeparatorCounted = 0;
  bool FirstLabel = false;
  // The run told the user why it stopped (a refused value, a missing prompt, ...): whoever
  // started it learns that it failed, and need not say more.
  bool ErrorReported = false;
  // The variables whose values the printer composes itself on this page (the outputs of the
  // concatenations it was given to compute): their objects name them in-band.
  std::set<int32_t> PrinterComposed;
  // The printer composes the value of the object itself: a text in one of its fonts showing such
  // a variable.
  bool PrinterComposes(TObject& o) const;

 private:
  int StartValues();
  int AdvanceValues(int count);
  int EvaluateFunctions();
  // The next label's values: the variables step on, counters that follow a changed variable
  // start again, the functions are computed. Answers whether the functions were computed.
  bool FetchNextValues();
  int AdvanceCounters(int n);
  void UpdateClocks();
  void PlanPrinterSide(TObject& o) const;
  // Counters that follow another variable's changes note its value at the start, and start
  // again whenever the next label's value of it differs.
  void TakeChangeReferences();
  void ApplyVariableChanges();
  void SetQuantityVariable();
  int GetLifetimeLimit() const;
  int GetCounterLimit(int n);
  int LargestCopies() const;
  int CountLabelPositions() const;
  void LogJob(int n, int position);
  void TestBatchEnd(int p);
  // Whether a batch (or a cut) ends after this group by the rule of its mode.
  bool EndsByRule(int mode, int size, int counted, const std::string& variable, bool runEnded) const;
  // The page action of the print-parameter record: a separator's element, the batch action, or
  // the cutter with the number of labels per cut.
  void SetPageAction();
  bool HasCutterElement() const;
  // The printer's element of that kind (its 26-byte record), or null.
  const std::array<uint8_t, 26>* FindElement(int kind) const;
  // Bounds a group by the labels left before the printer's action; limit < 0 means unbound.
  int BoundByActionCounter(const TActionCounter& counter, int kind, int n, int limit);
  // The action's count of a page from its counter: the labels it covers.
  int ActionCountFrom(const TActionCounter& counter, int size, int copies) const;
  int CutLabels = 0;
  bool BatchEnded = false;
  bool CutDue = false;
  bool RunEndedAtSeparator = false;
  void PlanSeparatorPosition(int p);
  // The run's totals that separators show ("TotalQuantityPrinted", "CurrentBatchQuantity"), and
  // whether only the separators' sides show them (then a trailing separator shows the latest
  // counts; else a leading separator and its label show the counts before it).
  void FindSeparatorTotals();
  void StoreTotalsLessOne(int slot, bool keep);
  std::vector<TVar*> SeparatorTotals;
  bool TotalsOnlyOnSeparators = false;
  int BatchLabels = 0;
  bool LeadingPending = false;
  bool FetchDue = false;
  // Labels planned with the current values since they were fetched.
  int LabelsSinceFetch = 0;
  int LastState = 0;
  void ReportAndCancel(int id);
  void Report(int id);
  int HighestLevel = 0;
  std::vector<int> PreviousStates;
  // The slot whose values the counters keep when the run ends: the spare slot (the next label)
  // unless the run was cut off.
  int ResumeSlot = 0;
  bool Rewound = false;
  // The counters whose last group the printer counted through.
  std::set<TVar*> CountedByPrinter;
  // Whether the functions were evaluated for the next group already (kept from page to page).
  bool EvaluatedAhead = true;
  struct KeptValue {
    TVar* Var;
    TKadroContents Value;
    int32_t CountCounter;
    SYSTEMTIME Rollover;
  };
  std::vector<KeptValue> KeptValues;
  bool InternalPlanning = false;
  TLabelRun* attachedOver_ = nullptr;
  bool attached_ = false;
};
