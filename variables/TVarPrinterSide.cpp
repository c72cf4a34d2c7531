// What the label printer keeps itself: printer-kept clocks, fixed prompted values and the
// concatenations of them that the driver computes; and the value history of a print run.
#include <memory>
#include <set>

#include "variables/TPicture.h"
#include "variables/TVarFunction.h"
#include "variables/TPromptVar.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVarValue.h"
#include "variables/VarText.h"

namespace {

// Bits of the driver's variable-support word.
constexpr uint16_t kKeepsVariables = 0x1 | 0x2 | 0x8 | 0x10;
// The tests against these masks ask for a shared bit, not for the whole mask: a driver with 0x4 or
// 0x20 alone passes as one that computes outputs.
constexpr uint16_t kComputesOutputs = 0x4 | 0x20;
constexpr uint16_t kKeepsDateClocks = 0x08, kKeepsTimeClocks = 0x10, kComputesClockConcats = 0x20;
// Driver information flag: the printer keeps clocks.
constexpr uint32_t kPrinterKeepsClocks = 0x100;
// The longest text the printer puts before or after its clock in one concatenation.
constexpr int kMaxClockFrame = 31;

bool IsConcat(const TVarFunction* f) { return f && f->OperatorKind == OpConcatenation; }

// A concatenation that the driver computes itself for a stored label.
bool LeftToPrinter(const TVarFunction* f) {
  return f && varlink::UsePrinterSideVariables(f->Label) && f->IsPrinterComputable();
}

// The printer clock among the inputs of a concatenation, through the concatenations that feed
// it; the walk ends where a cycle of functions would bring it back.
TVar* FindPrinterClockInput(const TVarFunction* f, std::set<const TVarFunction*>& seen) {
  // The set stops a cycle and also skips a function reached again by a second path. Nothing is
  // lost by that, since a clock found on the first visit would have ended the walk already.
  if (!IsConcat(f) || !seen.insert(f).second) return nullptr;
  for (TVar* v : f->InVars) {
    if (v->InputType == VarPrinterClock) return v;
    if (TVar* clock = FindPrinterClockInput(v->GetSourceFunction(), seen)) return clock;
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Value history

void TVar::AppendToValueList() { ValueList.push_back(Value); }

// The list grows to reach n. With two entries and n = 4 it becomes five long, and Value takes the
// default contents of the new last entry. A negative n leaves both list and value alone.
void TVar::TakeFromValueList(int n) {
  if (n < 0) return;
  if (ValueList.size() < static_cast<size_t>(n) + 1) ValueList.resize(static_cast<size_t>(n) + 1);
  Value = ValueList[static_cast<size_t>(n)];
}

void TVar::ClearValueList() { ValueList.clear(); }

void TVar::SaveValue() {
  auto snapshot = std::make_unique<TVarValue>();
  snapshot->TakeFrom(*this);
  SavedValues.push_back(std::move(snapshot));
}

// n counts snapshots in the order SaveValue took them, from 0. An n outside the list leaves the
// variable as it is, and a restored snapshot stays in the list, so it can be restored again.
void TVar::RestoreValue(int n) {
  if (n < 0 || static_cast<size_t>(n) >= SavedValues.size()) return;
  SavedValues[static_cast<size_t>(n)]->RestoreTo(*this);
}

void TVar::ClearSavedValues() { SavedValues.clear(); }

// ---------------------------------------------------------------------------------------------
// Slots

bool TVar::IsFixedPromptVar() const {
  // InputType can change during a run while the object's class cannot, so the cast is tested as
  // well; a variable of another class answers false.
  if (InputType != VarPrompted) return false;
  const auto* p = dynamic_cast<const TPromptVar*>(this);
  return p && p->IsFixedPrompt();
}

void TVar::GetSampleText(TKadroContents& out, bool forceCharacters) const {
  if (!DefaultValue.IsEmpty()) {
    out = DefaultValue;
    return;
  }
  // The flag asks for a sample of the format's own characters even where the placeholder fits.
  if (!MakeSample(out, forceCharacters)) out = TKadroContents(std::string());
}

// Looks at the concatenations that take this variable directly, not at those further down the
// chain. MustPromptAtPrint uses the answer to discount such a feed as a reason to ask.
bool TVar::FeedsStoredPrinterConcat(TLabelCore* label) const {
  if (!label || !IsUsed(false) || !varlink::UsePrinterSideVariables(label)) return false;
  for (TVarFunction* f : varlink::Functions(label))
    if (IsConcat(f) && f->HasInput(ID) && f->IsPrinterComputable()) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Printer-side tests

bool TVar::AreAllObjectsMarked(TLabelCore* label) const {
  // Tells "every object showing it is marked" from "no object shows it": the second case answers
  // false too.
  bool any = false;
  for (const TVarObjectView& o : varlink::Objects(label)) {
    if (o.FirstVariable != this && o.SecondVariable != this) continue;
    if (!o.PrinterCounterMark) return false;
    any = true;
  }
  return any;
}

bool TVar::WasPrinterClock() const {
  // A label stored in the printer keeps its clocks there: no run switched them.
  return Label && !varlink::ExportingLabel(Label) && (varlink::DriverFlags(Label) & kPrinterKeepsClocks) &&
         InputType == VarClock && ClockMarker == 3;
}

// A true answer can leave function null: for a clock, and for an output whose source function is
// not found. The reverse happens as well: a concatenation of fixed values alone sets function but
// answers false, because count stays 0. Callers need both results.
bool TVar::CanPrinterCompute(TVarFunction*& function) const {
  function = nullptr;
  if (InputType == VarStored) return false;
  const uint16_t support = varlink::VariableSupport(Label);
  if (!(support & kKeepsVariables)) return false;
  if (InputType == VarFunctionOutput && !(support & kComputesOutputs)) return false;
  if (!IsUsed(false)) return false;
  if (InputType == VarPrinterClock) return true;
  if (InputType != VarFunctionOutput) return WasPrinterClock();
  TVarFunction* source = GetSourceFunction();
  if (!source) return true;
  if (!IsConcat(source)) return false;
  int count = 0;
  TVar* clock = nullptr;
  if (!CheckPrinterConcatInputs(source, count, clock)) return false;
  // A concatenation the driver computes for a stored label is handled there, so it is not reported
  // here as well.
  if (LeftToPrinter(source)) return false;
  function = source;
  return count > 0;
}

// Walks back through the functions behind the inputs and accepts fixed prompts plus at most one
// printer clock. count and clock are added to, not reset, so the caller passes them in as 0 and
// null. After a refusal they hold whatever the walk had found by then.
bool TVar::CheckPrinterConcatInputs(TVarFunction* function, int& count, TVar*& clock) {
  if (!function) return false;
  std::set<const TVarFunction*> seen;
  const auto visit = [&](auto& self, TVarFunction* f) -> bool {
    // The set keeps functions after their visit ends, so one reached through two branches is
    // refused just like a cycle.
    if (!seen.insert(f).second) return false;  // a cycle of functions is nothing a printer keeps
    for (TVar* v : f->InVars) {
      if (TVarFunction* source = v->GetSourceFunction()) {
        if (!self(self, source)) return false;
      } else if (v->InputType == VarPrinterClock) {
        // The second clock ends the walk with count at 2 and clock still naming the first.
        if (++count > 1) return false;
        clock = v;
      } else if (!v->IsFixedPrompt()) {
        return false;
      }
    }
    return true;
  };
  return visit(visit, function);
}

// Searches forward through the concatenations this variable feeds until one has a printer clock
// behind it. When the answer is false, clock is null.
bool TVar::FindPrinterConcat(TVar*& clock) const {
  clock = nullptr;
  std::set<const TVarFunction*> seen;
  const auto search = [&](auto& self, const TVar* v) -> bool {
    // At the end of a chain there is no consumer left to look at, so the function that makes this
    // last variable is examined instead.
    if (v->Consumers.empty()) {
      TVarFunction* source = v->GetSourceFunction();
      if (!IsConcat(source) || LeftToPrinter(source)) return false;
      std::set<const TVarFunction*> inputs;
      clock = FindPrinterClockInput(source, inputs);
      return clock != nullptr;
    }
    for (TVarFunction* f : v->Consumers) {
      if (!IsConcat(f)) continue;
      if (LeftToPrinter(f)) return false;
      if (!seen.insert(f).second) continue;
      // Each backward walk gets its own set; sharing one would hide functions that an earlier walk
      // had passed.
      std::set<const TVarFunction*> inputs;
      if ((clock = FindPrinterClockInput(f, inputs))) return true;
      // The clock may join further down. If a fixed value feeds A, and A's output and a clock feed
      // B, then A shows no clock and the search finds it at B.
      for (TVar* out : f->OutVars)
        if (self(self, out)) return true;
    }
    return false;
  };
  return search(search, this);
}

// Falls back to a clock the program reads itself when the driver keeps no clocks, when no
// printable picture is offered, or when the clock feeds a concatenation the driver cannot compute.
void TVar::BindPrinterClock(TLabelCore* label) {
  if (InputType != VarPrinterClock) return;
  const uint16_t support = varlink::VariableSupport(label);
  if (!(support & (kKeepsDateClocks | kKeepsTimeClocks))) {
    InputType = VarClock;
    return;
  }
  // A picture the printer's clock cannot print is traded for the first one it offers.
  TPicture* picture = GetOutputPicture();
  if (picture == nullptr || !picture->IsPrinterPicture(picture->GetText(), label)) {
    std::vector<std::string> offered;
    if (picture == nullptr || picture->GetPrinterPictures(&offered, label) <= 0 || offered.empty()) {
      InputType = VarClock;
      return;
    }
    picture->SetText(offered.front());
  }
  TVar* clock = nullptr;
  // InputType must still be VarPrinterClock here, since the search recognises the clock by that
  // kind.
  if (!(support & kComputesClockConcats) && FindPrinterConcat(clock)) InputType = VarClock;
}

bool TVar::IsPrinterFixedConcatInput() const {
  TVar* clock = nullptr;
  return IsFixedPrompt() && FindPrinterConcat(clock);
}

// Answers 0 when a text around the clock is too long for the printer and 1 otherwise, also for a
// variable outside such concatenations. The call passes down through the consumers, and the
// measuring is done at the last output of the chain.
int TVar::CheckPrinterConcatChain() {
  TVar* clock = nullptr;
  if (!FindPrinterConcat(clock)) return 1;
  if (!Consumers.empty()) {
    for (TVarFunction* f : Consumers) {
      if (!IsConcat(f)) continue;
      for (TVar* out : f->OutVars)
        if (out != this && !out->CheckPrinterConcatChain()) return 0;
    }
    return 1;
  }
  TVarFunction* source = GetSourceFunction();
  if (!clock || !source) return 1;
  source->UpdateOutputDefinition();
  // The trial runs as a preview with sample texts: the function's result goes to the shown value
  // and never into the value that prints.
  struct PreviewTrial {
    TLabelCore* label;
    // The initialisers read the present settings before the constructor body changes them. The
    // destructor puts them back on each of the returns below.
    bool filling = varlink::FillingPreview(label);
    int sampleMode = varlink::SampleDisplayMode(label);
    explicit PreviewTrial(TLabelCore* l) : label(l) {
      varlink::SetFillingPreview(label, true);
      varlink::SetSampleDisplayMode(label, 1);
    }
    ~PreviewTrial() {
      varlink::SetFillingPreview(label, filling);
      varlink::SetSampleDisplayMode(label, sampleMode);
    }
  } trial(Label);
  source->Evaluate();
  TKadroContents printed, clockText;
  if (GetPrintText(printed, nullptr) != 0) return 1;
  clock->GetPrintText(clockText, nullptr);
  const std::string text = printed.Narrow(), clockPrinted = clockText.Narrow();
  // An empty clock text would be found at position 0 and make the whole text count as the tail, so
  // it is treated as not found.
  const size_t at = clockPrinted.empty() ? std::string::npos : text.find(clockPrinted);
  if (at == std::string::npos) return 1;
  // The clock's printed text includes its own Prefix and Suffix, but those count as frame. With
  // the prefix "at ", the clock text "at 12:30" and the whole text "Packed at 12:30 today", the
  // head is "Packed at " with 10 characters and the tail " today" with 6.
  const std::string head = text.substr(0, at) + clock->Prefix.Narrow();
  const std::string tail = clock->Suffix.Narrow() + text.substr(at + clockPrinted.size());
  // Both sides are measured separately: 31 before and 31 after still fit, 32 on one side does not.
  return vartext::Length(head) > kMaxClockFrame || vartext::Length(tail) > kMaxClockFrame ? 0 : 1;
}

bool TVar::CanPrinterTakeFixedValue(const TKadroContents& value) {
  if (!IsFixedPrompt()) return false;
  const TKadroContents oldValue = Value, oldDefault = DefaultValue;
  const int32_t oldLength = Length;
  // Default and length change along with the value, because the trial below runs on sample texts
  // and placeholder widths. All three are put back before the answer is returned.
  Value = DefaultValue = value;
  Length = vartext::Length(value.Narrow());
  const int fits = CheckPrinterConcatChain();
  Value = oldValue;
  DefaultValue = oldDefault;
  Length = oldLength;
  return fits != 0;
}

bool TVar::CanPrinterClockFeedConcats() const {
  // The printer joins each text the clock feeds itself: every input of those joins must be one
  // it keeps (this clock, fixed values), and the objects that show them its own drawing.
  if (!IsPrinterClockChainValid()) return false;
  for (const TVarFunction* f : Consumers)
    if (IsConcat(f) && !f->IsPrinterComputable()) return false;
  return true;
}

// Each branch must end in a fixed prompt. A concatenation met a second time refuses the chain, and
// one without inputs passes.
bool TVar::IsFixedValueChain() const {
  std::set<const TVarFunction*> seen;
  const auto test = [&](auto& self, const TVar* v) -> bool {
    if (v->IsFixedPrompt()) return true;
    if (v->InputType != VarFunctionOutput) return false;
    TVarFunction* source = v->GetSourceFunction();
    if (!IsConcat(source) || !seen.insert(source).second) return false;
    for (TVar* input : source->InVars)
      if (!self(self, input)) return false;
    return true;
  };
  return test(test, this);
}

void TVar::NotifyFunctions(TLabelCore* label, TObject* object, int& first, int& second) {
  first = second = 0;
  if (!label) return;
  for (TVarFunction* f : varlink::Functions(label)) f->PrepareContents(label, object, this, false);
}

// count and clock start afresh for each concatenation the clock feeds. Consumers of other kinds
// are passed over, so a clock that feeds no concatenation is valid.
bool TVar::IsPrinterClockChainValid() const {
  if (InputType != VarPrinterClock) return false;
  for (TVarFunction* f : Consumers) {
    if (!IsConcat(f)) continue;
    int count = 0;
    TVar* clock = nullptr;
    if (!CheckPrinterConcatInputs(f, count, clock) || count < 1) return false;
  }
  return true;
}

// Follows concatenations with a single input back to the prompt. If prompt 5 makes variable 8 and
// that makes variable 9, asking 9 gives 5. A second input, another kind of function or a cycle
// gives -1.
int TVar::GetPromptSourceID() const {
  std::set<const TVarFunction*> seen;
  const TVar* v = this;
  while (true) {
    TVarFunction* source = v->GetSourceFunction();
    if (!source) return v->InputType == VarPrompted ? v->ID : -1;
    if (!IsConcat(source) || source->InVars.Size() != 1 || !seen.insert(source).second) return -1;
    v = source->InVars[0];
  }
}

bool TVar::MustPromptAtPrint(TLabelCore* label) const {
  if (InputType == VarFunctionOutput || InputType == VarExternalOutput || !IsUsed(false)) return false;
  const auto asked = [](int kind) { return kind == VarPrompted || kind == VarDatabaseOutput; };
  // A value given from outside hides the variable's own kind, so the kind kept in LocalKind or
  // SavedKind decides.
  const bool kindAsked = asked(InputType) || (InputType == VarGivenLocal && asked(LocalKind)) ||
                         (InputType == VarGiven && asked(SavedKind));
  if (!kindAsked) return false;
  const bool drawn = IsShownByDrawnObject(label);
  // Feeding a concatenation that the driver computes for a stored label is no reason to ask here;
  // being shown by a drawn object still is.
  const bool feeds = FeedsPrinterFunction(label) && !FeedsStoredPrinterConcat(label);
  if (!drawn && !feeds) return false;
  if (InputType == VarPrompted) {
    const auto* p = dynamic_cast<const TPromptVar*>(this);
    if (p && p->DefaultType == 2) return false;
  }
  return true;
}
