// The label brought back into a consistent state after every change: layouts, anchored objects,
// the length of a label that follows its content, the objects' validity; and variable values
// carried through the functions to the objects that show them.
#include <algorithm>
#include "services/PrintRunMode.h"
#include <cctype>
#include <string>
#include <vector>

#include "database/TSeekOperator.h"
#include "functions/FunctionKinds.h"
#include "functions/FunctionRun.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "label/PrinterChecks.h"
#include "objects/TObject.h"
#include "platform/framework/TXOwl.h"
#include "richobjects/TGraphics.h"
#include "richobjects/TRTFText.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "variables/TFormat.h"
#include "variables/TPicture.h"
#include "variables/TVar.h"

namespace {

constexpr int kRefreshOutsideLabel = 7575;
constexpr int kRefreshBadPicture = 9205;
constexpr int kRefreshTooLong = 1594;
constexpr int kRefreshAbandon = 8;
constexpr int kRefreshNoSuchVariable = 1140;
constexpr int kRefreshDisabled = 1355;
constexpr int kRefreshVariableDetail = 1095;
constexpr size_t kRefreshDetailRoom = 10240;

std::string RefreshNameKey(const std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = name.find_last_not_of(' ');
  std::string key = name.substr(first, last - first + 1);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

void RefreshAddVariableDetail(const TVar* v) {
  std::string text = v->DescriptionText();
  if (text.size() > kRefreshDetailRoom) {
    size_t n = kRefreshDetailRoom;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
  }
  ExtKadroError().AddEntry(kRefreshVariableDetail, TKadroContents(text));
}

bool RefreshUnitsDrifted(long unitValue, long position) {
  const double q = static_cast<double>(unitValue) / position;
  return q < 0.95 || q > 1.05;
}

}  // namespace

void TLabel::InvalidateObject(TObject* object) {
  if (object != nullptr) InvalidateArea(object->Rect);
}

void TLabel::UpdateObjects() {
  for (TObject* o : Objects)
    if (o->NeedsLayout) o->RecalcLayout();
  ResolveAnchorsAndSize(true);
  for (TObject* o : Objects)
    if (o->GetLeft() != 0 && o->GetTop() != 0 &&
        (RefreshUnitsDrifted(o->XUnit.GetIntValue(), o->GetLeft()) || RefreshUnitsDrifted(o->YUnit.GetIntValue(), o->GetTop())))
      o->SetupUnits();
  UpdateObjectStates();
  // Which values the printer computes itself follows the objects as they are now: an edit may
  // have given a printer-kept counter something the printer cannot keep.
  CheckLabelForPrinter(Visor, false, false);
  UnresolvedVarLinks = false;
}

void TLabel::UpdateObjectStates() {
  const RECT label{0, 0, static_cast<LONG>(Settings.LabelSizeX), static_cast<LONG>(Settings.LabelSizeY)};
  for (TObject* o : Objects) {
    // Phantoms and graphics the printer does not keep stay as they were given.
    if (o->Status == StatusHidden || o->Status == StatusLoadFailed) continue;
    const int before = o->Status;
    if (o->UpdateHint()) {
      if (before != StatusWarning) InvalidateObject(o);
      o->Status = StatusWarning;
      continue;
    }
    const RECT& r = o->Rect;
    const bool inside = r.left >= label.left && r.top >= label.top && r.right <= label.right && r.bottom <= label.bottom;
    if (inside || o->Kind == KindCurvedText) {
      o->Status = StatusNormal;
      o->HintText.clear();
    } else {
      o->Status = StatusWarning;
      o->HintText = LoadResString(kRefreshOutsideLabel);
    }
    // A picture kept after its file failed to load is invalid: it prints only when the user lets
    // invalid elements print.
    if (auto* picture = dynamic_cast<TGraphics*>(o); picture != nullptr && picture->Missing) {
      o->Status = StatusWarning;
      o->HintText = LoadResString(kRefreshBadPicture);
    }
    if (o->Status != before) InvalidateObject(o);
  }
}

void TLabel::ResolveAnchorsAndSize(bool view) {
  ResolveAnchors(view);
  if (ApplyVariableLabelSize(view)) ResolveAnchors(view);
}

TObject* TLabel::FindLastObject(bool landscape) const {
  TObject* last = nullptr;
  for (TObject* o : Objects) {
    if (o->Anchor.IsAnchoredToLabelEnd() || o->IsEmpty()) continue;
    const long edge = landscape ? o->Rect.right : o->Rect.bottom;
    if (last == nullptr || edge > (landscape ? last->Rect.right : last->Rect.bottom)) last = o;
  }
  return last;
}

TObject* TLabel::FindFirstEndAnchoredObject(bool landscape) const {
  TObject* first = nullptr;
  for (TObject* o : Objects) {
    if (!o->Anchor.IsAnchoredToLabelEnd()) continue;
    const long edge = landscape ? o->Rect.left : o->Rect.top;
    if (first == nullptr || edge < (landscape ? first->Rect.left : first->Rect.top)) first = o;
  }
  return first;
}

bool TLabel::ApplyVariableLabelSize(bool view) {
  if (!Settings.VariableSizing) return false;
  TLabelSettings& s = Settings;
  const bool landscape = GetOrientation() == 2;
  const TObject* last = FindLastObject(landscape);
  if (last == nullptr) return false;
  const long margin = s.VariableSizingMargin;
  long& labelSize = landscape ? s.LabelSizeX : s.LabelSizeY;
  const long current = labelSize;
  long wanted = (landscape ? last->Rect.right : last->Rect.bottom) + margin;
  if (const TObject* end = FindFirstEndAnchoredObject(landscape)) {
    // Objects that keep to the label end keep their distance from it.
    const long e = current - ((landscape ? end->Rect.left : end->Rect.top) - margin);
    if (e > wanted) wanted = e;
  }
  wanted = std::max(1L, wanted);
  long d = wanted - current;
  long& phys = landscape ? s.PhysPageSizeX : s.PhysPageSizeY;
  const long minPaper = landscape ? s.MinPaperX : s.MinPaperY;
  if (phys + d < minPaper) d += minPaper - (phys + d);
  const long maxPaper = landscape ? s.MaxPaperX : s.MaxPaperY;
  const long offset = landscape ? s.LabelOffsetX : s.LabelOffsetY;
  // A printer that names no maximum (0) sets no limit.
  if (maxPaper > 0 && wanted + offset > maxPaper) {
    if (view) return false;
    int answer = 0;
    ReportError(Window, kRefreshTooLong, &answer);
    if (answer == kRefreshAbandon) throw TXOwl(static_cast<unsigned>(kRefreshTooLong));
  }
  if (wanted == current) return false;
  labelSize = maxPaper > 0 ? std::min(wanted, maxPaper - offset) : wanted;
  (landscape ? s.PageSizeX : s.PageSizeY) += d;
  long& paper = landscape ? s.PaperSizeX : s.PaperSizeY;
  paper += d;
  phys = paper;
  long& radius = landscape ? s.RadiusX : s.RadiusY;
  if (labelSize < radius) radius = labelSize;
  s.SetupUnitValues(this);
  if (std::optional<DEVMODE> copy = CopyPrinterDevMode(Printer)) {
    const long across = landscape ? s.PaperSizeY : s.PaperSizeX;
    const long along = landscape ? s.PaperSizeX : s.PaperSizeY;
    copy->SetPaperWidth(static_cast<int16_t>(across / 10));
    copy->SetPaperLength(static_cast<int16_t>(along / 10));
    Printer.SetDevMode(std::move(*copy));
  }
  s.LengthChanged = true;
  const bool simulating = Production != nullptr && IsSimulation(Production->GetRunMode());
  if (!view && !simulating) return true;
  if (ZoomMode != 0 && !simulating) RecalcViewExtent(0);
  InvalidateArea(RECT{0, 0, static_cast<LONG>(s.PhysPageSizeX), static_cast<LONG>(s.PhysPageSizeY)});
  return true;
}

// --- propagation -----------------------------------------------------------------------------------

void TLabel::ReleaseDatabaseConnections() {
  for (TOperator* f : Functions.All()) {
    auto* seek = f->OperatorKind == OpDatabaseLookup ? dynamic_cast<TSeekOperator*>(f) : nullptr;
    bool dbase = false;
    if (seek != nullptr && seek->Cursor && seek->Database) {
      std::string connection = seek->Database->GetConnection();
      std::transform(connection.begin(), connection.end(), connection.begin(), ::toupper);
      dbase = connection.find("DRIVER=DBASE") != std::string::npos;
    }
    // While a preview bitmap is made only file databases let go; the others stay connected.
    if (MakingPreviewDib && !dbase) continue;
    if (DeskTop.VariableViewMode == 0 && seek != nullptr && seek->Cursor) {
      seek->KeepCursor = false;
      seek->ReuseCursor = false;
    }
    f->EndRun();
  }
}

void TLabel::ShowVariable(TVar* variable) {
  TKadroContents text;
  // Live values show what the variables hold for the design view; otherwise their placeholders.
  if (variable->Length != 0) variable->ComputeValue(text, 0, PropagationMode == 1);
  const bool filling = FillingPreview;
  FillingPreview = true;
  for (TObject* o : Objects) {
    if (o->Variable != variable) continue;
    const RECT before = o->Rect;
    if (o->Format != nullptr) {
      TPicture picture;
      if (!o->Format->IsValidValue(text, &picture)) {
        const bool multi = variable->MultiLine;
        o->Format->MakeSampleText(text, multi ? variable->LineLength : variable->Length, multi ? variable->nLines : 1, false);
      }
    }
    // A rich text shows its variable's value only with live values on, and only when a function
    // makes that value: the variable the label's reader gives it to carry its own words has none,
    // and its empty value would blank the view and every print made after it.
    const auto* rich = o->Kind == KindRichText ? dynamic_cast<const TRTFText*>(o) : nullptr;
    const bool keepsOwnWords = rich != nullptr && (PropagationMode != 1 || rich->HasOwnWords());
    if (!keepsOwnWords) o->SetContents(text, -1, -1);
    InvalidateArea(before);
    InvalidateObject(o);
  }
  FillingPreview = filling;
}

// While the label fills the shown values (FillingPreview), variables take and give their shown
// value instead of their value: the design view's evaluation never touches what prints.
void TLabel::PropagateVariable(TOperator* f, bool evaluate, bool refresh) {
  if (UpdatesStopped) return;
  if (f != nullptr && std::find(PropagationChain.begin(), PropagationChain.end(), f) != PropagationChain.end()) return;
  const int m = DeskTop.VariableViewMode;
  const int p = PropagationMode;
  if ((p == 0 && m == 0) || (p == 1 && m != 1)) ReleaseDatabaseConnections();
  const bool filling = FillingPreview;
  const int sampleMode = SampleDisplayMode;
  // Live values: inputs without a value of their own take part with their sample values.
  auto live = [&](bool on) {
    FillingPreview = on ? true : filling;
    SampleDisplayMode = on ? 1 : sampleMode;
  };
  if (p != 1 && m == 1) {
    live(true);
    EvaluateAllFunctions();
    live(false);
  }
  PropagationMode = m;
  if (m == 1 && f != nullptr) {
    PropagationChain.push_back(f);
    live(true);
    if (evaluate) {
      f->EndRun();
      for (TVar* out : f->OutVars) out->PreviewValue = TKadroContents(std::string());
      const bool ok = f->StartLifetime(1, false) == 0 && EvaluateFunction(*f) == 0;
      for (TVar* out : f->OutVars) {
        if (!ok) out->PreviewValue = TKadroContents(std::string());
        else if (out->PreviewValue.IsEmpty()) out->PreviewValue = out->Value;
      }
      ExtKadroError().Clear();
    }
    live(false);
    // The chain of consumers, depth first; each step refreshes the label.
    for (TVar* out : f->OutVars) {
      const std::vector<TVarFunction*> consumers = out->Consumers;
      for (TVarFunction* next : consumers) PropagateVariable(AsOperator(next), true, true);
    }
    PropagationChain.pop_back();
  }
  if (f != nullptr) {
    for (TVar* v : f->OutVars) ShowVariable(v);
  } else {
    for (TVar* v : Vars) ShowVariable(v);
  }
  if (refresh) UpdateObjects();
}

// --- label-wide operations on variables and objects ------------------------------------------------

int TLabel::SetVariableValue(const std::string& name, const std::string& value, int step, int count) {
  const std::string key = RefreshNameKey(name);
  TVar* found = nullptr;
  for (TVar* v : Vars)
    if (RefreshNameKey(v->LongName) == key) {
      found = v;
      break;
    }
  if (found == nullptr) return kRefreshNoSuchVariable;
  if (found->Disabled) {
    RefreshAddVariableDetail(found);
    return kRefreshDisabled;
  }
  TVarIncrement increment = found->VarIncrement;
  increment.StepInt = step;
  const int id = found->SetValueFromCommand(TKadroContents(value), &increment, &count);
  if (id != 0) RefreshAddVariableDetail(found);
  return id;
}

bool TLabel::ResetVariableValues() {
  for (TVar* v : Vars) {
    const int kind = v->InputType;
    if (v->Disabled || kind == 2 || kind == 3 || kind == 5 || kind == 7 || kind == 8) continue;
    TVarIncrement none = v->VarIncrement;
    none.StepInt = 0;
    v->SetValueFromCommand(v->DefaultValue, &none, nullptr);
    v->ReplaceLastQueued = true;
  }
  return true;
}

int TLabel::CheckExportSupport(int exportVariant) {
  for (TObject* o : Objects)
    if (const uint32_t id = o->CheckVariableLink(exportVariant)) return static_cast<int>(id);
  return static_cast<int>(RFIDTag.CheckExportSupport(exportVariant));
}

void TLabel::ClearUnlinkedGraphics() {
  for (TObject* o : Objects)
    if (o->Kind == KindPicture && o->Variable == nullptr) static_cast<TGraphics*>(o)->FileName.clear();
  // A linked background picture is taken into the label as it is shown now: a bitmap as a
  // packed DIB, a drawing as its bytes.
  if (BackgroundPictureHas && !BackgroundPictureEmbedded && BackgroundPicture) {
    const TGraphics& g = *BackgroundPicture;
    if (const TDib* dib = g.GetDib()) {
      BackgroundPictureKind = 1;
      BackgroundPictureData.assign(dib->Packed().begin(), dib->Packed().end());
    } else if (const std::vector<uint8_t>* bits = g.GetMetafile()) {
      BackgroundPictureKind = 2;
      BackgroundPictureData.assign(bits->begin(), bits->end());
    } else {
      return;
    }
    BackgroundPictureEmbedded = true;
    BackgroundPictureWidth = g.PictureSize.cx;
    BackgroundPictureHeight = g.PictureSize.cy;
    BackgroundPicturePng = false;
    BackgroundPicture->FileName.clear();
  }
}
