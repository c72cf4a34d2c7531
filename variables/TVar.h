// A label variable: a named value that objects show, functions take in or produce, the print run
// counts, asks for or stamps with the clock, and the label file stores.
//
// Kinds (InputType): 0 plain or counter, 1 prompted, 2 clock computed here, 3 clock kept by the
// printer, 4 stored as is, 5 function output, 6 given from outside (SavedKind and SavedLifetime
// hold what it was), 7 database output, 8 external-function output, 9 given from outside in the
// label's local automation mode (LocalKind holds what it was), 10 restricted to the print modes
// 1, 3 and 7.
//
// Value operations answer a message id, 0 meaning accepted; before a refusal they add the
// variable's description (entry 1095) and the detail of the failure to the pending error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/ole/TAutoServed.h"
#include "platform/utility/TKadroContents.h"
#include "variables/TPicture.h"
#include "variables/TVarIncrement.h"

class TLabelCore;
class TIO;
struct TVarDefinitionXfer;
class TFormat;
class TVarFunction;
class TObject;
class TVarValue;
class TEdit;
class TValidator;
class TAutoObject;

// A picture file that goes with a value (a variable's image and the images of its value slots).
struct TVarImage {
  std::string Path;
  std::string Bytes;
};
// Reads the picture file; null when it cannot be read.
std::unique_ptr<TVarImage> LoadVarImage(const std::string& path);

enum VarKind : int32_t {
  VarPlain = 0,
  VarPrompted = 1,
  VarClock = 2,
  VarPrinterClock = 3,
  VarStored = 4,
  VarFunctionOutput = 5,
  VarGiven = 6,
  VarDatabaseOutput = 7,
  VarExternalOutput = 8,
  VarGivenLocal = 9,
  VarRestricted = 10,
};

// Served to automation clients as itself: a client handle on a deleted variable reads as
// disconnected.
class TVar : public TAutoServed {
 public:
  explicit TVar(TLabelCore* label);
  TVar(TLabelCore* label, int id);
  TVar(const TVar& other);
  TVar& operator=(const TVar&) = delete;
  virtual ~TVar();
  virtual std::unique_ptr<TVar> Clone() const;
  // The record in the label file (see TVarRecord.cpp); the prompted variable appends its own.
  virtual bool Load(TIO& io);
  virtual bool Save(TIO& io);
  virtual bool SaveTagged(TIO& io);

  // --- value operations
  // A value given by an automation client: cut to the maximum length with AutoTrim, checked,
  // reported when refused, else queued while the printer prints or stored; the variable becomes
  // kind 6 (kind 9 in the label's local automation mode).
  // A client's value: 0 taken, else the id of the refusal, which also becomes the last error.
  int SetValueFromAutomation(const TKadroContents& value);
  // The refusal of a value given during a print run that keeps no values per label.
  static constexpr int kValueWithoutQueue = 1354;
  // Leaves the value-given state: the kind and lifetime before the first given value return.
  void Undefine();
  virtual int SetValueFromCommand(const TKadroContents& value, const TVarIncrement* increment,
                                  const int* count);                                 // 5
  virtual void ComputeValue(TKadroContents& out, int unused, bool usePreview);
  virtual int PrepareForPrint(int mode);
  virtual int ResetHook() { return 0; }                                              // 8
  virtual int Increment(int labels, int multiplier);
  virtual int AdvanceLabels(int labels, int multiplier);
  virtual int GetPrintText(TKadroContents& out, TObject* object);
  virtual double GetNumber();
  virtual int SetValue(const TKadroContents& value);
  virtual void SetImage(const std::string& path);
  virtual int SetNumber(const TKadroContents& number);
  virtual int Validate(TKadroContents& value);
  virtual bool IsPadded() const;
  virtual int GetMaxLength() const;
  virtual void BreakIntoLines(TKadroContents& text) const;
  virtual int CheckPrinterSupport();
  virtual bool IsGs1LinkedVariable() const;
  virtual int GetDescriptionText(char* buffer, int size, bool append) const;
  virtual bool IsComputedByProgram() const;
  // The definition to and from the transfer record of the variable pages; SetDefinition answers
  // the weekday list's selection, negative when none is selected.
  virtual void GetDefinition(TVarDefinitionXfer& record);
  virtual int SetDefinition(const TVarDefinitionXfer& record);
  virtual int AttachEditValidator(TEdit* edit);
  // Installs the validator of the variable's rules on one of the program's own edits (wide mode:
  // a text the validator rewrites goes back into the edit), unless the input picture checks the
  // edit itself.
  void SetupEditValidator(TEdit* edit);
  // The validator of the variable's rules for an edit of its value (null edit: the caller checks
  // a text of its own, as the label view's in-place editor does).
  std::unique_ptr<TValidator> MakeEditValidator(TEdit* edit, bool wide) const;
  // The whole check of a typed value, as AttachEditValidator gives it: the input picture's
  // validator (list, date, time, number, money, binary), else MakeEditValidator's.
  std::unique_ptr<TValidator> MakeInputValidator(TEdit* edit) const;
  virtual std::string GetProperty(const std::string& key) const;
  // Tells every function of the label about this variable shown by an object (outside providers
  // prepare its contents); both answers are cleared.
  virtual void NotifyFunctions(TLabelCore* label, TObject* object, int& first, int& second);  // 22
  virtual bool IsFixedPrompt() const { return false; }                               // 31
  virtual void GetSampleText(TKadroContents& out, bool flag) const;
  virtual bool IsShownByDrawnObject(TLabelCore* label) const;
  virtual bool IsPrinterKept(TLabelCore* label) const;
  virtual bool FeedsFunction(TLabelCore* label, TVarFunction* function) const;
  virtual bool FeedsPrinterFunction(TLabelCore* label) const;
  virtual bool IsPrinterComputedOutput() const;
  virtual bool FeedsStoredPrinterConcat(TLabelCore* label) const;
  // Slot 31 made safe for kind-1 variables of other classes (false for them).
  virtual bool IsFixedPromptVar() const;
  virtual int GetObjectAlignment() const;
  virtual TAutoObject* GetAutomationObject() { return nullptr; }                     // 49

  // The description lines as one text ("VarCurrentValue=...\r\n" ...).
  virtual std::string DescriptionText() const;
  // Whether an empty value is refused (a prompted variable's value-required flag).
  virtual bool IsValueRequired() const { return false; }
  // The text printed for an empty value (a fixed prompted value prints its default).
  virtual bool PrintsDefaultWhenEmpty() const { return false; }

  int GetTotalLength() const;
  // Steps the value once upward as the printed text of a step-before-printing counter does.
  void StepForPrint();

  // --- use and the source of the value. The walks over functions stop where a cycle of
  // functions would bring them back to where they started.
  bool IsUsed(bool flag) const;
  TVarFunction* GetSourceFunction() const;
  bool DependsOnVar(const TVar* other) const;
  bool DependsOnFunction(const TVarFunction* function) const;
  bool IsShownByObject(TLabelCore* label) const;
  bool IsShownByPrinterElement(TLabelCore* label) const;
  bool IsUnused() const;
  bool IsOutputOfOtherFunction(const TVarFunction* function) const;
  bool IsPrinterClockInConcat() const;
  bool IsPromptInConcat() const;
  // Whether the value for the current label is known without asking anyone.
  bool IsValueReady() const;
  // A counter that starts again whenever another variable (SelectedVarName) changes its value.
  bool FollowsVariableChanges() const;
  // Restarts the count when the followed value differs from the reference, which takes it.
  bool RestartOnVariableChange(const TKadroContents& followed);
  // The value a count starts from: MinValue (upward) or MaxValue, else the format's first
  // character.
  void RestartCount(bool upward);
  // A changed definition: every consumer updates its outputs' definitions, depth first.
  void UpdateDependantOperators();
  // A changed value: every consumer is computed again, depth first; answers the message id
  // that ended the walk (reported silently), 0 when it went through.
  int RecalcConsumers();
  // The weekly and daily roll-over tests of a counter that resets by the clock.
  virtual bool IsWeekRollover(const SYSTEMTIME& today, const SYSTEMTIME& last) const;
  virtual bool IsDailyRollover(const SYSTEMTIME& last, const SYSTEMTIME& today, const SYSTEMTIME& reset,
                               const SYSTEMTIME& now) const;                                // 40
  // The lifetime in labels for a quantity q: Lifetime x q, or Lifetime itself when negative.
  int GetLifetimeLabels(int quantity) const { return Lifetime < 0 ? Lifetime : Lifetime * quantity; }
  // A kind-6 variable whose SavedKind is 1, or a kind-9 one whose LocalKind is 1.
  bool CountsAsPrompted() const;

  // --- the value history a print run keeps: value texts and snapshots
  void AppendToValueList();
  // Value := entry n; the list grows to n + 1 entries first when it is shorter.
  void TakeFromValueList(int n);
  void ClearValueList();
  void SaveValue();
  void RestoreValue(int n);
  void ClearSavedValues();
  // The lifetime kept while the variable is of kind 6.
  int GetSavedValue() const { return SavedLifetime; }

  // --- what the label printer can keep itself (printer-kept clocks, fixed prompted values and
  // the concatenations the driver computes), and what must be asked at print time
  bool AreAllObjectsMarked(TLabelCore* label) const;
  bool CanPrinterCompute(TVarFunction*& function) const;
  // A kind-2 clock that a print run switched from a printer clock (the driver keeps clocks).
  bool WasPrinterClock() const;
  // Every input of the concatenation (through the concatenations feeding it) is a fixed
  // prompted value or the one printer clock, which goes to clock; count counts the clocks.
  static bool CheckPrinterConcatInputs(TVarFunction* function, int& count, TVar*& clock);
  bool FindPrinterConcat(TVar*& clock) const;
  // A printer-kept clock stays with the printer only when its driver keeps clocks, its picture
  // is one the printer prints (else it takes the first the printer offers) and no concatenation
  // the printer computes needs it beyond what the driver can; otherwise the program keeps it.
  void BindPrinterClock(TLabelCore* label);
  bool IsPrinterFixedConcatInput() const;
  // 1 when the text the printer puts around its clock fits its limits, else 0.
  int CheckPrinterConcatChain();
  bool CanPrinterTakeFixedValue(const TKadroContents& value);
  bool IsFixedValueChain() const;
  // For a printer-kept clock: true without consumers, else every concatenation it feeds must be
  // one the printer can compute: its chain holds (below) and the printer draws what shows it.
  bool CanPrinterClockFeedConcats() const;
  // For a printer-kept clock: true without consumers, else every concatenation it feeds takes
  // only inputs the printer keeps, with at least one printer clock among them.
  bool IsPrinterClockChainValid() const;
  int GetPromptSourceID() const;
  bool MustPromptAtPrint(TLabelCore* label) const;

  // --- value slots of a print run and the queue of values given while the printer prints
  void AllocateValues(int count);
  void StoreValueAt(int n);
  void LoadValueAt(int n);
  void GetValueAt(int n, TKadroContents& out) const;
  int GetPrintTextAt(int n, TKadroContents& out);
  void AllocateQueue(int n);
  // Puts a value given from outside at the end of the queue (see QueueLimit).
  void QueueValue(const TKadroContents& value);
  // Makes the head of the queue the value; answers SetValue's id.
  int TakeQueuedValue();

  // --- the picture set-up
  // Replaces both pictures by new ones of the type with their default texts.
  void SetPictureType(int type);
  TPicture* GetInputPicture() const { return InputPicture.get(); }
  TPicture* GetOutputPicture() const { return OutputPicture.get(); }
  void SetInputPicture(std::unique_ptr<TPicture> picture) { InputPicture = std::move(picture); }
  void SetOutputPicture(std::unique_ptr<TPicture> picture) { OutputPicture = std::move(picture); }
  // Binds the format with that ID from the label's list (or the global one).
  void SetFormatID(int id);

  // The label that queued values and print-run slots refer to.
  TLabelCore* ValueLabel() const;

  // --- fields, in declared order
  TKadroContents Value;
  std::unique_ptr<TVarImage> Image;
  TKadroContents DefaultValue;
  std::vector<TKadroContents> ValueList;
  TKadroContents PreviewValue;
  std::vector<TKadroContents> ValueSlots;
  std::vector<std::unique_ptr<TVarImage>> SlotImages;
  int32_t SlotCount = 0;
  std::vector<std::unique_ptr<TVarValue>> SavedValues;
  std::vector<int32_t> SlotTags;
  std::vector<TKadroContents> QueueValues;
  std::vector<int32_t> QueueLifetimes;
  int32_t QueueCount = 0;
  TLabelCore* Label = nullptr;
  TLabelCore* StoreLabel = nullptr;
  int32_t ID = -1;
  char Name[13] = {};
  std::string LongName;
  std::string DBFunctionName;
  std::string Description;
  TKadroContents Prefix, Suffix;
  int32_t InputType = VarPlain;
  int32_t SavedKind = 0;
  int32_t LocalKind = 0;
  int32_t ClockMarker = 0;
  int32_t Justification = 0;  // 0 none, 1 left, 2 right, 3 centre
  int32_t DateRolloverType = 1;
  int32_t WeekRoloverType = 0;
  unsigned char PadCharacter = ' ';
  bool FixedLength = false;
  int32_t Length = 10;
  bool MultiLine = false;
  bool WordWrap = false;
  bool BreakLines = true;
  int32_t LineLength = 30;
  int32_t nLines = 0;
  bool VarQuantity = false;
  bool StrictChecking = false;
  bool IsInternal = false;
  bool Disabled = false;
  bool HasMinValue = false, HasMaxValue = false;
  TKadroContents MinValue, MaxValue;
  TFormat* Format = nullptr;
  int32_t FormatID = 0;
  int32_t UseCount = 0;
  bool BasedOnQuantity = false;
  bool Prepared = false;
  bool Changed = false;
  bool PrintJobMark = false;
  int32_t Lifetime = -1;
  int32_t LifetimeCounter = 0;
  int32_t SavedLifetime = 0;
  int32_t Count = 1;
  int32_t CountCounter = 0;
  bool ReplaceLastQueued = false;
  uint32_t SpecialVar = 0;
  TVarIncrement VarIncrement;  // the step record (Increment)
  bool RollOver = false, MinMax = true, DataChange = false, VariableChange = false;
  std::string SelectedVarName;
  TKadroContents OldSelectedVarName;
  // The followed variable's value the count of a VariableChange counter belongs to (a print
  // run's, not stored).
  TKadroContents ChangeReference;
  SYSTEMTIME LastRolloverDate{};
  SYSTEMTIME LastRolloverTime{};
  std::string sCustomSequence;
  SYSTEMTIME RolloverTime{};
  SYSTEMTIME SavedRolloverDate{};
  SYSTEMTIME LastDailyRollover{};
  std::vector<TVarFunction*> Consumers;  // not owned
  int32_t SavedLength = 0;
  bool TraceOn = true;
  std::unique_ptr<TPicture> InputPicture, OutputPicture;
  int32_t PromptOrder = 1000;
  int32_t Tag = 0;
  bool AutoTrim = false;
  TKadroContents VarScript;
  bool ZeroFill = false;
  // Evaluation level: 0 for a given value, -1 for a computed one until its function is placed.
  int32_t Level = 0;
  // The value holds a value the label printer fills in itself (a printer clock's in-band
  // command): objects take it as it stands instead of testing it against their format. Set by
  // the function that gives the value; not stored.
  bool HasPrinterCommands = false;

 protected:
  // Adds the description (1095) and one detail entry to the pending error.
  void AddFailure(long detailId, const std::string& detail) const;
  // The fill of a justification: the text stripped of blanks at both ends and padded to width.
  std::string Justify(const std::string& text, int width) const;
  void ResetPictures();
  // The format's comparison, or none (0) without a format.
  int CompareWithFormat(const TKadroContents& a, const TKadroContents& b) const;
  // The sample text of the format, sized as the variable shows it.
  bool MakeSample(TKadroContents& out, bool forceCharacters = false) const;
  // Rolls a counter over at its limits or by the clock.
  void RollOverIfDue();
  // The clock roll-over by DateRolloverType: when due, the value starts again from MinValue
  // (upward) or MaxValue, or from the format's first character when that limit is empty, and
  // the roll-over time or date is kept. Answers whether it rolled over.
  bool RollOverByClock(bool upward);
};

// Week of the year of a date, weeks starting on Monday.
int GetWeekNumber(const SYSTEMTIME& date);
// Day of the year, 1 to 366.
int DayOfYear(const SYSTEMTIME& date);

// The counting helpers of values (character stepping with carries, as counters use it).
namespace varcount {
// Steps r by the increment of a variable: d steps (negative for down), letter-and-digit
// carrying for format 0, StepChar carrying otherwise; answers the stepped text.
std::string StepText(const std::string& r, int d, const TFormat* format, int length, bool fixedLength);
// The leading decimal number of a text, 0 when there is none.
long LeadingNumber(const std::string& text);
}  // namespace varcount
