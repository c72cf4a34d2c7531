// What a variable asks of the label it belongs to, and of the label's objects, functions,
// printer and print run.
//
// The variables are built before the label, the objects and the function engine can answer them
// directly, so the label side fills this table once it exists (each entry takes the label the
// variable names). An empty entry answers as a label without that part would: no formats of its
// own (the global list serves), no objects, no functions, no print run, no printer driver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/utility/TKadroContents.h"
#include "variables/TFormat.h"

class TLabel;
class TWindow;
class TVar;
class TVars;
class TOperator;

// What the variable reads of one label object.
struct TVarObjectView {
  const TVar* FirstVariable = nullptr;
  const TVar* SecondVariable = nullptr;
  int Kind = 0;                 // object kind code (301 text, 304 barcode ...)
  int Status = 0;               // 2: kept by other code
  bool PrinterNative = false;   // drawn by the printer with its own fonts or elements
  bool VariableOption = false;  // the object's variable option
  int AnchorPoint = 0;          // 0 to 8
};

struct TVarLabelLink {
  // --- the label
  std::function<TFormats*(TLabel*)> Formats;
  std::function<TVars*(TLabel*)> Vars;
  std::function<bool(TLabel*)> FillingPreview;
  std::function<void(TLabel*, bool)> SetFillingPreview;
  // The label is recalculating its values while designing: lookups read a sample record.
  std::function<bool(TLabel*)> Recalculating;
  std::function<void(TLabel*, bool)> SetRecalculating;
  std::function<int(TLabel*)> Version;         // the label file's version (29 without a label)
  std::function<int(TLabel*)> DataGeneration;  // the data generation the label was written with
  std::function<TWindow*(TLabel*)> Window;     // the label's window, the owner of its messages
  std::function<bool(TLabel*)> CollectingPrompts;  // the print command collects what to ask
  std::function<int(TLabel*)> SampleDisplayMode;
  std::function<int(TLabel*)> PrinterVarMode;
  std::function<bool(TLabel*)> LocalActiveX;  // the label's local automation mode
  // --- the printer and its driver
  std::function<bool(TLabel*)> IsPrinting;
  std::function<uint32_t(TLabel*)> DriverFlags;  // flags word of the driver information
  // The driver's variable-support word (bits 0x1, 0x2, 0x8, 0x10: variables it keeps; 0x4,
  // 0x20: function outputs it computes).
  std::function<uint16_t(TLabel*)> VariableSupport;
  std::function<bool(TLabel*)> UsePrinterSideVariables;
  std::function<std::vector<std::string>(TLabel*, bool datePictures)> PrinterClockPictures;
  // --- the print run
  std::function<bool(TLabel*)> HasPrintRun;
  std::function<int(TLabel*)> LabelsPerPage;
  // --- objects and the RFID tag
  std::function<std::vector<TVarObjectView>(TLabel*)> Objects;
  std::function<bool(TLabel*, const TVar*)> RFIDUses;
  // --- functions, in the label's list order
  std::function<std::vector<TOperator*>(TLabel*)> Functions;
  // An external function's value for an output; false when it has none.
  std::function<bool(TOperator*, int varId, TKadroContents&)> GetProviderValue;
  std::function<std::string(TOperator*)> Separator;   // decoded separator of a concatenation
};

// The one table; the label side fills it at start-up.
TVarLabelLink& VarLabelLink();

// Convenience readers (the questions about one function go to the function itself) that apply the "no such part" answers.
namespace varlink {
TFormats& Formats(TLabel* label);
TVars* Vars(TLabel* label);
bool FillingPreview(TLabel* label);
void SetFillingPreview(TLabel* label, bool on);
bool Recalculating(TLabel* label);
void SetRecalculating(TLabel* label, bool on);
int Version(TLabel* label);
int DataGeneration(TLabel* label);
TWindow* Window(TLabel* label);
bool CollectingPrompts(TLabel* label);
int SampleDisplayMode(TLabel* label);
int PrinterVarMode(TLabel* label);
bool LocalActiveX(TLabel* label);
bool IsPrinting(TLabel* label);
uint32_t DriverFlags(TLabel* label);
uint16_t VariableSupport(TLabel* label);
bool UsePrinterSideVariables(TLabel* label);
std::vector<std::string> PrinterClockPictures(TLabel* label, bool datePictures);
bool HasPrintRun(TLabel* label);
int LabelsPerPage(TLabel* label);
std::vector<TVarObjectView> Objects(TLabel* label);
bool RFIDUses(TLabel* label, const TVar* var);
std::vector<TOperator*> Functions(TLabel* label);
int FunctionKind(TOperator* op);
bool HasOutput(TOperator* op, int varId);
std::vector<int> InputIds(TOperator* op);
bool FunctionIsUsed(TOperator* op, bool flag);
bool GetOutputText(TOperator* op, int varId, TKadroContents& out);
bool GetProviderValue(TOperator* op, int varId, TKadroContents& out);
bool IsPrinterComputed(TOperator* op);
std::string Separator(TOperator* op);
}  // namespace varlink
