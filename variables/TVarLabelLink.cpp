#include "variables/TVarLabelLink.h"

TVarLabelLink& VarLabelLink() {
  static TVarLabelLink link;
  return link;
}

namespace varlink {

namespace {
// Calls the entry when both it and the label are there, else answers the fallback.
template <typename R, typename F, typename... A>
R Ask(const F& fn, R fallback, TLabel* label, A&&... args) {
  if (!label || !fn) return fallback;
  return fn(label, std::forward<A>(args)...);
}
template <typename R, typename F, typename... A>
R AskOp(const F& fn, R fallback, TOperator* op, A&&... args) {
  if (!op || !fn) return fallback;
  return fn(op, std::forward<A>(args)...);
}
}  // namespace

TFormats& Formats(TLabel* label) {
  if (label && VarLabelLink().Formats) {
    TFormats* formats = VarLabelLink().Formats(label);
    // A label's list starts as a copy of the global one; an empty one has not been filled yet.
    if (formats && !formats->empty()) return *formats;
  }
  return FormatList();
}
TVars* Vars(TLabel* label) { return Ask<TVars*>(VarLabelLink().Vars, nullptr, label); }
bool FillingPreview(TLabel* label) { return Ask(VarLabelLink().FillingPreview, false, label); }
int SampleDisplayMode(TLabel* label) {
  const auto& fn = VarLabelLink().SampleDisplayMode;
  return fn ? fn(label) : 0;
}
int PrinterVarMode(TLabel* label) { return Ask(VarLabelLink().PrinterVarMode, 0, label); }
bool LocalActiveX(TLabel* label) { return Ask(VarLabelLink().LocalActiveX, false, label); }
bool IsPrinting(TLabel* label) { return Ask(VarLabelLink().IsPrinting, false, label); }
uint32_t DriverFlags(TLabel* label) { return Ask<uint32_t>(VarLabelLink().DriverFlags, 0u, label); }
bool UsePrinterSideVariables(TLabel* label) {
  return Ask(VarLabelLink().UsePrinterSideVariables, false, label);
}
std::vector<std::string> PrinterClockPictures(TLabel* label, bool datePictures) {
  return Ask(VarLabelLink().PrinterClockPictures, std::vector<std::string>{}, label, datePictures);
}
bool HasPrintRun(TLabel* label) { return Ask(VarLabelLink().HasPrintRun, false, label); }
int LabelsPerPage(TLabel* label) { return Ask(VarLabelLink().LabelsPerPage, 0, label); }
std::vector<TVarObjectView> Objects(TLabel* label) {
  return Ask(VarLabelLink().Objects, std::vector<TVarObjectView>{}, label);
}
bool RFIDUses(TLabel* label, const TVar* var) { return Ask(VarLabelLink().RFIDUses, false, label, var); }
std::vector<TOperator*> Functions(TLabel* label) {
  return Ask(VarLabelLink().Functions, std::vector<TOperator*>{}, label);
}
int FunctionKind(TOperator* op) { return AskOp(VarLabelLink().FunctionKind, 0, op); }
bool HasOutput(TOperator* op, int varId) { return AskOp(VarLabelLink().HasOutput, false, op, varId); }
std::vector<int> InputIds(TOperator* op) {
  return AskOp(VarLabelLink().InputIds, std::vector<int>{}, op);
}
bool FunctionIsUsed(TOperator* op, bool flag) {
  return AskOp(VarLabelLink().FunctionIsUsed, false, op, flag);
}
bool GetOutputText(TOperator* op, int varId, TKadroContents& out) {
  return AskOp(VarLabelLink().GetOutputText, false, op, varId, out);
}
bool GetProviderValue(TOperator* op, int varId, TKadroContents& out) {
  return AskOp(VarLabelLink().GetProviderValue, false, op, varId, out);
}
bool IsPrinterComputed(TOperator* op) { return AskOp(VarLabelLink().IsPrinterComputed, false, op); }
std::string Separator(TOperator* op) {
  return AskOp(VarLabelLink().Separator, std::string{}, op);
}

}  // namespace varlink
