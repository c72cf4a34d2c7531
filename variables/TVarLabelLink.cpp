/*
 * Answers a variable's questions about its label by passing each one to a callback in a single
 * shared table. A reader fetches the table anew on each call, checks that the label and the
 * callback are there, and otherwise returns a neutral value, so callers need no checks of their
 * own. Questions about one function mostly go straight to the function object; only the provider
 * value and the separator pass through the table.
 */
#include "variables/TVarLabelLink.h"

#include "variables/TVarFunction.h"
#include "variables/TVar.h"
#include "variables/TVars.h"

// Built on the first call, so code that runs during static initialisation can already fill it. The
// reference is to the one shared instance: an entry set through it serves the next reader call.
TVarLabelLink& VarLabelLink() {
  static TVarLabelLink link;
  return link;
}

namespace varlink {

namespace {
// Calls the entry when both it and the label are there, else answers the fallback.
template <typename R, typename F, typename... A>
R Ask(const F& fn, R fallback, TLabelCore* label, A&&... args) {
  // Calling an empty std::function would throw std::bad_function_call, hence the test before the
  // call.
  if (!label || !fn) return fallback;
  return fn(label, std::forward<A>(args)...);
}
// The same guard for entries that take a function instead of a label.
template <typename R, typename F, typename... A>
R AskOp(const F& fn, R fallback, TVarFunction* op, A&&... args) {
  if (!op || !fn) return fallback;
  return fn(op, std::forward<A>(args)...);
}
}  // namespace

// The result is a reference, so when the global list stands in, a change made through it reaches
// everyone who uses that list.
TFormats& Formats(TLabelCore* label) {
  if (label && VarLabelLink().Formats) {
    TFormats* formats = VarLabelLink().Formats(label);
    // A label's list starts as a copy of the global one; an empty one has not been filled yet.
    if (formats && !formats->empty()) return *formats;
  }
  return FormatList();
}
// R is deduced from the fallback alone, and a bare nullptr would give the wrong type, so it is
// named here.
TVars* Vars(TLabelCore* label) { return Ask<TVars*>(VarLabelLink().Vars, nullptr, label); }
bool FillingPreview(TLabelCore* label) { return Ask(VarLabelLink().FillingPreview, false, label); }
// Without an entry the setting is dropped and FillingPreview keeps answering false, so saving,
// setting and restoring the flag around an evaluation does no harm.
void SetFillingPreview(TLabelCore* label, bool on) {
  if (label && VarLabelLink().SetFillingPreview) VarLabelLink().SetFillingPreview(label, on);
}
bool Recalculating(TLabelCore* label) { return Ask(VarLabelLink().Recalculating, false, label); }
void SetRecalculating(TLabelCore* label, bool on) {
  if (label && VarLabelLink().SetRecalculating) VarLabelLink().SetRecalculating(label, on);
}
int Version(TLabelCore* label) { return Ask(VarLabelLink().Version, 29, label); }
int DataGeneration(TLabelCore* label) { return Ask(VarLabelLink().DataGeneration, 0, label); }
std::string WriterVersion(TLabelCore* label) { return Ask(VarLabelLink().WriterVersion, std::string(), label); }
TWindow* Window(TLabelCore* label) { return Ask<TWindow*>(VarLabelLink().Window, nullptr, label); }
bool CollectingPrompts(TLabelCore* label) { return Ask(VarLabelLink().CollectingPrompts, false, label); }
// Only the entry is tested here: a null label is passed on, and the entry must cope with it.
int SampleDisplayMode(TLabelCore* label) {
  const auto& fn = VarLabelLink().SampleDisplayMode;
  return fn ? fn(label) : 0;
}
void SetSampleDisplayMode(TLabelCore* label, int mode) {
  if (label && VarLabelLink().SetSampleDisplayMode) VarLabelLink().SetSampleDisplayMode(label, mode);
}
int PrinterVarMode(TLabelCore* label) { return Ask(VarLabelLink().PrinterVarMode, 0, label); }
bool LocalActiveX(TLabelCore* label) { return Ask(VarLabelLink().LocalActiveX, false, label); }
bool IsPrinting(TLabelCore* label) { return Ask(VarLabelLink().IsPrinting, false, label); }
bool ExportingLabel(TLabelCore* label) { return Ask(VarLabelLink().ExportingLabel, false, label); }
uint32_t DriverFlags(TLabelCore* label) { return Ask<uint32_t>(VarLabelLink().DriverFlags, 0u, label); }
uint16_t VariableSupport(TLabelCore* label) {
  return Ask<uint16_t>(VarLabelLink().VariableSupport, uint16_t{0}, label);
}
bool UsePrinterSideVariables(TLabelCore* label) {
  return Ask(VarLabelLink().UsePrinterSideVariables, false, label);
}
std::vector<std::string> PrinterClockPictures(TLabelCore* label, bool datePictures) {
  return Ask(VarLabelLink().PrinterClockPictures, std::vector<std::string>{}, label, datePictures);
}
bool HasPrintRun(TLabelCore* label) { return Ask(VarLabelLink().HasPrintRun, false, label); }
int RunQuantityKind(TLabelCore* label) { return Ask(VarLabelLink().RunQuantityKind, 0, label); }
// Without a run the quantity counts as 1, so TVar::IsValueReady judges the variable as for a
// single label.
int RunQuantity(TLabelCore* label) { return Ask(VarLabelLink().RunQuantity, 1, label); }
int LabelsPerPage(TLabelCore* label) { return Ask(VarLabelLink().LabelsPerPage, 0, label); }
// The list is returned by value, but its views point at the variables themselves and must not
// outlive them.
std::vector<TVarObjectView> Objects(TLabelCore* label) {
  return Ask(VarLabelLink().Objects, std::vector<TVarObjectView>{}, label);
}
bool RFIDUses(TLabelCore* label, const TVar* var) { return Ask(VarLabelLink().RFIDUses, false, label, var); }
std::vector<TVarFunction*> Functions(TLabelCore* label) {
  return Ask(VarLabelLink().Functions, std::vector<TVarFunction*>{}, label);
}
// 0 matches no OperatorKindCode, as those start at 1.
int FunctionKind(TVarFunction* op) { return op ? op->OperatorKind : 0; }
bool HasOutput(TVarFunction* op, int varId) { return op && op->HasOutput(varId); }
// Follows the order of InVars and keeps repeats: inputs 7, 3, 7 give 7, 3, 7.
std::vector<int> InputIds(TVarFunction* op) {
  std::vector<int> ids;
  if (op)
    for (TVar* v : op->InVars) ids.push_back(v->ID);
  return ids;
}
bool FunctionIsUsed(TVarFunction* op, bool flag) { return op && op->IsUsed(flag); }
// With a null function the answer is false and out is left as it was.
bool GetOutputText(TVarFunction* op, int varId, TKadroContents& out) { return op && op->GetOutputText(varId, out); }
bool GetProviderValue(TVarFunction* op, int varId, TKadroContents& out) {
  return AskOp(VarLabelLink().GetProviderValue, false, op, varId, out);
}
bool IsPrinterComputed(TVarFunction* op) { return op && op->IsPrinterComputable(); }
std::string Separator(TVarFunction* op) {
  return AskOp(VarLabelLink().Separator, std::string{}, op);
}

}  // namespace varlink
