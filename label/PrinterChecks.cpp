/*
 * Decides for each object whether the printer can compute its variable or the program must supply
 * the value, and lists the layout features a label uses. The label pass marks an object that asks
 * for printer-side computing, tests it against the driver's capability bits and limits, and takes
 * the mark back when a test fails. Reasons go into the shared pending error details, which each
 * object check clears first.
 */
#include "label/PrinterChecks.h"

#include <algorithm>
#include <span>

#include "label/TLabel.h"
#include "objects/ObjectKind.h"
#include "objects/TObject.h"
#include "objects/TText.h"
#include "richobjects/TBarcode.h"
#include "platform/print/RecordBytes.h"
#include "platform/utility/TKadroContents.h"
#include "printer/TSVisor.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "variables/TFormat.h"
#include "variables/TVar.h"
#include "variables/TVarLabelLink.h"
#include "variables/TVars.h"
#include "services/MessageIds.h"

namespace {

constexpr unsigned CapPrinterSide = 0x1;
constexpr unsigned CapPrefixSuffix = 0x2;
// Works the other way round from the two bits above: when set, it refuses a variable whose
// IncrementType is 2.
constexpr unsigned CapNoProgramClock = 0x4;
constexpr unsigned CapAnyFormat = 0x8;
constexpr unsigned CapStopCheck = 0x20;

// The capability word of an object: the driver's barcode word for barcodes, else the driver
// value of the object's printer font.
unsigned CapabilityOf(TSVisor& visor, TObject& o) {
  if (o.Kind == KindBarcode) return visor.GetVariableCapabilities().second;
  if (auto* t = dynamic_cast<TText*>(&o)) return static_cast<uint16_t>(t->DriverFontFlags);
  // No bits at all, so other kinds of objects fail the CapPrinterSide test and stay with the
  // program.
  return 0;
}

int LimitAt(const TSVisor& visor, size_t offset) {
  const auto& b = visor.GetVariableLimits();
  return kadro::platform::GetU16(std::span<const uint8_t>(b.data(), b.size()), offset);
}

}  // namespace

bool CheckObjectForPrinter(TSVisor& visor, TObject& object, TVar& variable, bool explain, bool newlyMarked,
                           int extraUses) {
  TExtKadroError& details = ExtKadroError();
  details.Clear();
  auto Explain = [&](long id) {
    if (explain) details.AddEntry(id, TKadroContents(""));
    return false;
  };
  TLabel* label = visor.GetLabel();
  const unsigned caps = CapabilityOf(visor, object);
  if (!(caps & CapPrinterSide)) {
    details.AddEntry(1336, TKadroContents(""));
    return false;
  }
  const int mode = LimitAt(visor, 2);
  if (mode == 0) return Explain(1336);
  if (label != nullptr && (label->GetSettings().WebX > 1 || label->GetSettings().WebY > 1)) return Explain(1342);
  if (object.PrepareDriverData(false) == 0) return Explain(1347);
  // A value the RFID tag encodes must be known to the program for every label.
  if (label != nullptr && varlink::RFIDUses(label, &variable)) return Explain(1667);
  if (LimitAt(visor, 10) < variable.Length) return Explain(1338);
  if (mode == 1 && variable.Justification != 0) return Explain(1344);
  if (variable.Format == nullptr) return Explain(1345);
  // Format id 1 passes without the extra bit; other ids need CapAnyFormat.
  if (FormatIdOf(variable.Format) != 1 && !(caps & CapAnyFormat)) return Explain(1345);
  const TVarIncrement& step = variable.VarIncrement;
  if (step.StepKind != 0) return false;
  if (LimitAt(visor, 4) < step.StepInt) return Explain(1340);
  if (LimitAt(visor, 6) < variable.Count) return Explain(1339);
  if (step.IncrementType == 2 && (caps & CapNoProgramClock)) return Explain(15040);
  if ((!variable.Prefix.IsEmpty() || !variable.Suffix.IsEmpty()) && !(caps & CapPrefixSuffix)) return Explain(1346);
  // Only a new mark is measured against the limit at byte 8; an object that already carried its
  // mark passes here.
  if (!newlyMarked) return true;
  int marked = 0;
  if (label != nullptr)
    for (const auto& o : label->GetObjects()) marked += o->PrinterCounter ? 1 : 0;
  // A stock label starts with WebX and WebY at -1; counting at least 1 keeps such values out of
  // the product.
  const int across = label ? std::max(1, label->GetSettings().WebX) : 1;
  const int down = label ? std::max(1, label->GetSettings().WebY) : 1;
  // The new mark is already counted, because the label pass sets it before calling. With a limit
  // of 4, extraUses 0 and one label across and down, four marked objects pass; a fifth gives 5 and
  // is refused.
  if (LimitAt(visor, 8) >= (extraUses + marked) * across * down) return true;
  return Explain(1341);
}

bool CheckLabelForPrinter(TSVisor& visor, bool countOnly, bool stopOn0x20, bool tell) {
  TLabel* label = visor.GetLabel();
  if (label == nullptr) return true;
  // Cleared before the walk, since several objects can share one variable and each adds one.
  for (const auto& v : *label->GetVars()) v->UseCount = 0;
  bool result = true;
  for (const auto& owned : label->GetObjects()) {
    TObject& o = *owned;
    o.PrinterSideState[0] = o.PrinterSideState[1] = o.PrinterSideState[2] = 0;
    if (o.Variable == nullptr) continue;
    TVar& v = *o.Variable;
    ++v.UseCount;
    if (countOnly) continue;
    const int increment = v.VarIncrement.IncrementType;
    bool newlyMarked = false;
    if (o.PrinterSideVariable && !o.PrinterCounter) {
      o.PrinterCounter = true;
      newlyMarked = true;
    }
    if (!o.PrinterCounter) {
      // Types 0 and 3 may stay unmarked; with another type an unmarked object makes the whole
      // result false, yet the walk goes on.
      if (increment != 0 && increment != 3) result = false;
      continue;
    }
    if (CheckObjectForPrinter(visor, o, v, false, newlyMarked, 0)) continue;
    if (increment != 0 && increment != 3) result = false;
    // The mark comes off before the next object is checked, so a refused object does not use up
    // the printer's limit.
    o.PrinterCounter = false;
    if (auto* barcode = dynamic_cast<TBarcode*>(&o)) barcode->Description.RequestBits &= ~uint32_t{BarRequestPrinterValue};
    // An object that asked for the mark itself loses it silently; the message is for a mark
    // carried over from before.
    if (!o.PrinterSideVariable && tell) ReportError(nullptr, Msg::PrinterCannotKeepCounter);
    if (stopOn0x20 && (o.Kind == KindText || o.Kind == KindBarcode) && (CapabilityOf(visor, o) & CapStopCheck)) {
      // Replaces the reason the failed check left, so 1531 is the one detail pending when the walk
      // ends early.
      ExtKadroError().Clear();
      ExtKadroError().AddEntry(1531, TKadroContents(""));
      return false;
    }
  }
  return result;
}

bool TLabel::UsesNoAdvancedFeatures() const {
  return ListUnsupportedFeatureIds().empty();
}

std::vector<int> TLabel::ListUnsupportedFeatureIds() const {
  std::vector<int> ids;
  if (Settings.TwoSided || Settings.Plane2 || Settings.Plane3) ids.push_back(9238);
  if (Settings.WebX > 1 || Settings.WebY > 1) ids.push_back(9239);
  if (Settings.IsMultiband) ids.push_back(9240);
  if (Settings.VariableSizing) ids.push_back(9241);
  if (UsesAnchoring()) ids.push_back(9242);
  return ids;
}

void TLabel::ListUnsupportedFeatures(std::string& text) const {
  for (const int id : ListUnsupportedFeatureIds()) {
    if (!text.empty()) text += ", ";
    text += LoadResString(static_cast<unsigned>(id));
  }
}

void TLabel::ReportUnsupportedFeatures() {
  if (UsesNoAdvancedFeatures()) return;
  std::string list;
  ListUnsupportedFeatures(list);
  ExtKadroError().Add(TKadroContents("ErrorFeatures=" + list), TKadroContents(""));
  ReportError(nullptr, Msg::LabelUsesStoreRecallFeatures);
}

int TLabel::CountUsedVars() {
  int n = 0;
  for (const auto& v : *GetVars()) n += v->IsUsed(false) ? 1 : 0;
  return n;
}
