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

class TLabelCore;
class TWindow;
class TVar;
class TVars;
class TVarFunction;

// What the variable reads of one label object.
struct TVarObjectView {
  const TVar* FirstVariable = nullptr;
  const TVar* SecondVariable = nullptr;
  int Kind = 0;                 // object kind code (301 text, 304 barcode ...)
  int Status = 0;               // 2: kept by other code
  bool PrinterNative = false;   // drawn by the printer with its own fonts or elements
  bool VariableOption = false;  // the object's variable option
  int AnchorPoint = 0;          // 0 to 8
  std::string Name = {};        // the object's name
  bool PrinterCounterMark = false;  // the last label check left the printer counting its value
};

struct TVarLabelLink {
  // --- the label
  std::function<TFormats*(TLabelCore*)> Formats;
  std::function<TVars*(TLabelCore*)> Vars;
  std::function<bool(TLabelCore*)> FillingPreview;
  std::function<void(TLabelCore*, bool)> SetFillingPreview;
  // The label is recalculating its values while designing: lookups read a sample record.
  std::function<bool(TLabelCore*)> Recalculating;
  std::function<void(TLabelCore*, bool)> SetRecalculating;
  std::function<int(TLabelCore*)> Version;         // the label file's version (29 without a label)
  std::function<int(TLabelCore*)> DataGeneration;  // the data generation the label was written with
  std::function<std::string(TLabelCore*)> WriterVersion;  // the version text of the program that wrote the file
  std::function<TWindow*(TLabelCore*)> Window;     // the label's window, the owner of its messages
  std::function<bool(TLabelCore*)> CollectingPrompts;  // the print command collects what to ask
  std::function<int(TLabelCore*)> SampleDisplayMode;
  std::function<void(TLabelCore*, int)> SetSampleDisplayMode;
  std::function<int(TLabelCore*)> PrinterVarMode;
  std::function<bool(TLabelCore*)> LocalActiveX;  // the label's local automation mode
  // --- the printer and its driver
  std::function<bool(TLabelCore*)> IsPrinting;
  std::function<bool(TLabelCore*)> ExportingLabel;  // the label is being stored in its printer
  std::function<uint32_t(TLabelCore*)> DriverFlags;  // flags word of the driver information
  // The driver's variable-support word (bits 0x1, 0x2, 0x8, 0x10: variables it keeps; 0x4,
  // 0x20: function outputs it computes).
  std::function<uint16_t(TLabelCore*)> VariableSupport;
  std::function<bool(TLabelCore*)> UsePrinterSideVariables;
  std::function<std::vector<std::string>(TLabelCore*, bool datePictures)> PrinterClockPictures;
  // --- the print run
  std::function<bool(TLabelCore*)> HasPrintRun;
  // How the run's job settings give the quantity (2: a variable gives it), and the quantity.
  std::function<int(TLabelCore*)> RunQuantityKind;
  std::function<int(TLabelCore*)> RunQuantity;
  std::function<int(TLabelCore*)> LabelsPerPage;
  // --- objects and the RFID tag
  std::function<std::vector<TVarObjectView>(TLabelCore*)> Objects;
  std::function<bool(TLabelCore*, const TVar*)> RFIDUses;
  // --- functions, in the label's list order
  std::function<std::vector<TVarFunction*>(TLabelCore*)> Functions;
  // An external function's value for an output; false when it has none.
  std::function<bool(TVarFunction*, int varId, TKadroContents&)> GetProviderValue;
  std::function<std::string(TVarFunction*)> Separator;   // decoded separator of a concatenation
};

// The one table; the label side fills it at start-up.
TVarLabelLink& VarLabelLink();

// Convenience readers (the questions about one function go to the function itself) that apply the "no such part" answers.
namespace varlink {
TFormats& Formats(TLabelCore* label);
TVars* Vars(TLabelCore* label);
bool FillingPreview(TLabelCore* label);
void SetFillingPreview(TLabelCore* label, bool on);
bool Recalculating(TLabelCore* label);
void SetRecalculating(TLabelCore* label, bool on);
int Version(TLabelCore* label);
int DataGeneration(TLabelCore* label);
std::string WriterVersion(TLabelCore* label);
TWindow* Window(TLabelCore* label);
bool CollectingPrompts(TLabelCore* label);
int SampleDisplayMode(TLabelCore* label);
void SetSampleDisplayMode(TLabelCore* label, int mode);
int PrinterVarMode(TLabelCore* label);
bool LocalActiveX(TLabelCore* label);
bool IsPrinting(TLabelCore* label);
bool ExportingLabel(TLabelCore* label);
uint32_t DriverFlags(TLabelCore* label);
uint16_t VariableSupport(TLabelCore* label);
bool UsePrinterSideVariables(TLabelCore* label);
std::vector<std::string> PrinterClockPictures(TLabelCore* label, bool datePictures);
bool HasPrintRun(TLabelCore* label);
int RunQuantityKind(TLabelCore* label);
int RunQuantity(TLabelCore* label);
int LabelsPerPage(TLabelCore* label);
std::vector<TVarObjectView> Objects(TLabelCore* label);
bool RFIDUses(TLabelCore* label, const TVar* var);
std::vector<TVarFunction*> Functions(TLabelCore* label);
int FunctionKind(TVarFunction* op);
bool HasOutput(TVarFunction* op, int varId);
std::vector<int> InputIds(TVarFunction* op);
bool FunctionIsUsed(TVarFunction* op, bool flag);
bool GetOutputText(TVarFunction* op, int varId, TKadroContents& out);
bool GetProviderValue(TVarFunction* op, int varId, TKadroContents& out);
bool IsPrinterComputed(TVarFunction* op);
std::string Separator(TVarFunction* op);
}  // namespace varlink
