#include "label/TLabel.h"
#include "label/LabelGoingAway.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/barcode/TLabelBarServer.h"
#include "services/GlobalServices.h"
#include "services/PrintRunMode.h"
#include "services/RunLog.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "variables/TVarLabelLink.h"
#include "database/TSeekOperator.h"
#include "functions/TConcOperator.h"
#include "functions/TExternalOperator.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "objects/TGroup.h"
#include "objects/TOleObject.h"
#include "objects/TUndoData.h"
#include "services/TPrintOptions.h"
#include "richobjects/TGraphics.h"
#include "variables/TVar.h"

namespace {

constexpr int kScreenDpi = 96;

// The screen scale until a device context can be asked for its pixels per inch.
void InitScreenScale(TXY& scale) { InitDeviceScale(scale, kScreenDpi, kScreenDpi); }

bool SameNameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// --- construction and teardown -------------------------------------------------------------

namespace {

// The variables ask their label about itself, its printer, its print run and its objects
// through one table; the label side fills it once, when the first label is made.
void ConnectVariablesToLabels() {
  TVarLabelLink& link = VarLabelLink();
  if (!link.Vars) link.Vars = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label ? label->GetVars() : nullptr; };
  if (!link.Formats) link.Formats = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label ? &label->GetFormats() : &FormatList(); };
  if (!link.Functions)
    link.Functions = [](TLabelCore* core) {
      const std::vector<TOperator*> all = AsLabel(core)->Functions.All();
      return std::vector<TVarFunction*>(all.begin(), all.end());
    };
  if (!link.GetProviderValue)
    link.GetProviderValue = [](TVarFunction* f, int varId, TKadroContents& out) {
      return ExternalFunctionContents(AsOperator(f), varId, out);
    };
  if (!link.Separator)
    link.Separator = [](TVarFunction* f) {
      auto* conc = dynamic_cast<TConcOperator*>(f);
      return conc ? DecodeEscapedText(conc->Separator, 10) : std::string();
    };
  if (!link.FillingPreview) link.FillingPreview = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->FillingPreview; };
  if (!link.SetFillingPreview) link.SetFillingPreview = [](TLabelCore* core, bool on) { TLabel* label = AsLabel(core); label->FillingPreview = on; };
  if (!link.Recalculating) link.Recalculating = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->Recalculating; };
  if (!link.SetRecalculating) link.SetRecalculating = [](TLabelCore* core, bool on) { TLabel* label = AsLabel(core); label->Recalculating = on; };
  if (!link.Version) link.Version = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->GetVersion(); };
  if (!link.DataGeneration) link.DataGeneration = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->DataGeneration; };
  if (!link.WriterVersion) link.WriterVersion = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->Settings.ProgramVersionText; };
  if (!link.Window) link.Window = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->Window; };
  if (!link.CollectingPrompts) link.CollectingPrompts = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->CollectingPrompts; };
  if (!link.SampleDisplayMode) link.SampleDisplayMode = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label ? label->SampleDisplayMode : 0; };
  if (!link.SetSampleDisplayMode) link.SetSampleDisplayMode = [](TLabelCore* core, int mode) { TLabel* label = AsLabel(core); label->SampleDisplayMode = mode; };
  if (!link.PrinterVarMode) link.PrinterVarMode = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->GetPrinterVarMode(); };
  if (!link.LocalActiveX) link.LocalActiveX = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->LocalActiveX; };
  // A print run attached to the label is the printer's run: values given meanwhile are queued.
  if (!link.IsPrinting) link.IsPrinting = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->Production != nullptr; };
  if (!link.HasPrintRun) link.HasPrintRun = [](TLabelCore* core) { TLabel* label = AsLabel(core); return label->Production != nullptr; };
  if (!link.RunQuantityKind) link.RunQuantityKind = [](TLabelCore* core) { TLabel* label = AsLabel(core);
    return label->Production != nullptr ? label->Production->QuantityKind() : 0;
  };
  if (!link.RunQuantity) link.RunQuantity = [](TLabelCore* core) { TLabel* label = AsLabel(core);
    return label->Production != nullptr ? label->Production->JobQuantity() : 1;
  };
  if (!link.LabelsPerPage) link.LabelsPerPage = [](TLabelCore* core) { TLabel* label = AsLabel(core);
    return std::max(label->Settings.WebX, 1) * std::max(label->Settings.WebY, 1);
  };
  if (!link.DriverFlags) link.DriverFlags = [](TLabelCore* core) -> uint32_t { TLabel* label = AsLabel(core);
    return label->Visor.HasDriverData() ? uint32_t{label->Visor.GetDriverFlags()} : 0u;
  };
  if (!link.UsePrinterSideVariables) link.UsePrinterSideVariables = [](TLabelCore* core) { TLabel* label = AsLabel(core);
    return label->Visor.HasDriverData() && label->Visor.UsePrinterSideVariables(false, std::nullopt, 0, false);
  };
  // The word at byte 2 of the driver's printer-variable record: which variables the printer keeps.
  if (!link.VariableSupport) link.VariableSupport = [](TLabelCore* core) -> uint16_t { TLabel* label = AsLabel(core);
    if (!label->Visor.HasDriverData()) return 0;
    const auto& caps = label->Visor.GetPrinterVariableCaps();
    return static_cast<uint16_t>(caps[2] | (caps[3] << 8));
  };
  if (!link.PrinterClockPictures) link.PrinterClockPictures = [](TLabelCore* core, bool datePictures) { TLabel* label = AsLabel(core);
    if (!label->Visor.HasDriverData()) return std::vector<std::string>{};
    return datePictures ? label->Visor.GetDatePictures() : label->Visor.GetTimePictures();
  };
  if (!link.Objects) link.Objects = [](TLabelCore* core) { TLabel* label = AsLabel(core);
    std::vector<TVarObjectView> views;
    for (TObject* o : label->GetObjects()) views.push_back(o->VariableView());
    return views;
  };
  if (!link.ExportingLabel) link.ExportingLabel = [](TLabelCore*) { return DeskTop.LabelExportMode; };
  // A variable that fills a block of the RFID tag is in use.
  if (!link.RFIDUses)
    link.RFIDUses = [](TLabelCore* core, const TVar* var) { TLabel* label = AsLabel(core); return label && label->GetRFIDTag().IsVariableUsed(var); };
}

// The default printer of the start-up check: the system's own when the check listed it as
// usable, else the one the check chose instead, so that a printer it left out is never bound.
// Before any check, and when the chosen one is gone since, the system's.
std::string ProgramDefaultPrinter() {
  const std::string system = kadro::platform::GetDefaultPrinter();
  if (GetInstalledPrinterCount() == 0) return system;
  if (const TCXPrinterInfo* listed = FindPrinterInfo(system); listed != nullptr && listed->Status != 3) return system;
  std::string chosen;
  GetDefaultLabelPrinter(chosen);
  return !chosen.empty() && kadro::platform::FindPrinter(chosen) ? chosen : system;
}

}  // namespace

TLabel::TLabel(bool isStock)
    : IsStock(isStock), Functions(this), RFIDTag(this) {
  ConnectVariablesToLabels();
  // The label reader makes every kind of function, the database lookup among them.
  RegisterLookupFunction();
  // The settings know their label; flags and counters start as declared.
  Settings.Owner = this;
  // The preferences give a new label its unit, colour and the defaults of its settings.
  CurrUnit = DeskTop.CurrentUnit;
  LabelColor = DeskTop.LabelColor;
  Settings.LabelDimensionsUnit = DeskTop.CurrentUnit;
  Settings.DriverOption = DeskTop.EnableCopies;
  Settings.VariableSizing = DeskTop.VariableLabelSizingEnabled;
  if (!DeskTop.UseFormOnLabelCreate.empty()) Settings.FormFileName = DeskTop.UseFormOnLabelCreate;
  // A stock label takes the default printer's orientation (portrait without a DEVMODE).
  Orientation = 0;
  if (IsStock) {
    const TKadroPrinter defaultPrinter(ProgramDefaultPrinter());
    const short o = defaultPrinter.IsValid() ? defaultPrinter.GetDevMode().dmOrientation() : 0;
    Orientation = o > 0 ? o : 1;
  }
  // The label's instance of the global barcode engine, when start-up built one.
  if (TBarServerBase* engine = GlobalBarServer()) BarServer = std::make_unique<TLabelBarServer>(engine);
  // The driver hands the label its value formats whenever it is read.
  Visor.SetLabelDevice(&Printer, &PrintDC);
  Visor.SetFormatsHandler([this](const std::vector<DriverValueFormat>& f) { ReplaceDriverFormats(f); });
  IsNew = true;
  Binding.NoPrinter = false;
  Zoom = 100;
  ZoomMode = 0;
  LastId = 1;
  // Screen and preview scales; no printer device context yet.
  InitScreenScale(ScreenScale);
  ScreenScale.zoom = Zoom;
  InitScreenScale(PreviewScale);
  PrintDC.reset();
  // The label defaults of the INI file.
  ReadLabelDefaults();
  CurrentScale = &ScreenScale;
  BackgroundPictureFlag = true;
  BackgroundPictureMode = 0;
  BackgroundPicturePath.clear();
  if (IsStock) {
    Settings.WebX = -1;
    Settings.WebY = -1;
  }
  // The default printer; a printer that cannot be bound leaves the label's printer as it was.
  const std::string defaultPrinter = ProgramDefaultPrinter();
  if (!defaultPrinter.empty()) {
    TKadroPrinter printer(defaultPrinter);
    if (printer.IsValid()) Printer = std::move(printer);
  }
  Binding.BindPrinterDevice();
  PropagationMode = -1;
  // Every provider that keeps data with a label has its record from the start: a new label's
  // functions hand it over before the label is ever saved.
  Registry.MakeProviderStorages();
  WriteRunLog("TLabel Constructor \r\n");
  OriginalPrintId.clear();
  OriginalPrintJobOwner.clear();
  OriginalPrintJobWorkstation.clear();
  OriginalPrinterName.clear();
  SetStoreMode(0);
  SetStoreRecallMode(0);
  SetStoreLocationId(-1);
  CurrentStoreLocation = SavedStoreLocation;
  CurrentStoreMode = SavedStoreMode;
  SavedStoreLocationName.clear();
  CurrentStoreLocationName.clear();
  ChangeBounds = RECT{};
}

void (*LabelGoingAwayHook)(TLabel&) = nullptr;

TLabel::~TLabel() {
  if (LabelGoingAwayHook != nullptr) LabelGoingAwayHook(*this);
  // The editor ends while the text it types into is still on the label.
  CloseInPlaceEditor();
  // A fetch's temporary files never outlive the label that holds them.
  DeleteStockTempFiles();
  ExtraRFIDTag.reset();
  WriteRunLog("TLabel Destructor \r\n");
  Metafile.reset();
  BackgroundPicture.reset();
  PrintDC.reset();
  ExportDef.reset();
  DropContents();
  UndoHistory.Clear();
  BarServer.reset();
}

void TLabel::OpenInPlaceEditor(std::unique_ptr<TInPlaceEditor> editor) {
  CloseInPlaceEditor();
  OpenEditor = std::move(editor);
}

void TLabel::CloseInPlaceEditor() {
  // Taken out first: what the editor does as it ends sees the label with no editor open.
  std::unique_ptr<TInPlaceEditor> ending = std::move(OpenEditor);
}

namespace {
TLabel::TAutomationObjectMaker LabelAutomationObjectMaker = nullptr;
}

std::shared_ptr<TAutoDispatch> TLabel::GetAutomationObject() {
  return LabelAutomationObjectMaker ? LabelAutomationObjectMaker(*this) : nullptr;
}

void TLabel::SetAutomationObjectMaker(TAutomationObjectMaker maker) { LabelAutomationObjectMaker = maker; }

void TLabel::ClearForStock() {
  IsStock = true;
  DropContents();
}

void TLabel::DropContents() {
  Registry.DropParked();
  Functions.Flush();
  Vars.DeleteAll();
  Databases.clear();
  // Formats are shared with the global list; the label deletes none of them.
  Formats.clear();
  Selection.Flush();
  ZOrder.clear();
  Objects.Flush();
}

// --- object list and z-order -----------------------------------------------------------------

TObject* TLabel::AddObject(std::unique_ptr<TObject> owned, bool byZOrder) {
  TObject* object = Objects.Add(std::move(owned));
  if (object == nullptr) return nullptr;
  if (object->IsSelected()) Selection.Add(object);
  if (object->MarkerLine) HasMarkerLine = true;
  InsertZOrder(object, byZOrder);
  return object;
}

void TLabel::InsertZOrder(TObject* object, bool byZOrder) {
  if (byZOrder) {
    auto at = std::find_if(ZOrder.begin(), ZOrder.end(),
                           [object](const TObject* o) { return o->ZOrder >= object->ZOrder; });
    ZOrder.insert(at, object);
    return;
  }
  const auto n = static_cast<int32_t>(ZOrder.size());
  if (object->ZOrder < 0 || object->ZOrder > n) {
    object->ZOrder = n;
    ZOrder.push_back(object);
    RenumberZOrder();
  } else {
    ZOrder.insert(ZOrder.begin() + object->ZOrder, object);
  }
}

std::unique_ptr<TObject> TLabel::RemoveObject(TObject* object, bool destroy) {
  if (object == nullptr) return nullptr;
  if (object->IsSelected()) Selection.Detach(object);
  std::unique_ptr<TObject> owned = Objects.Detach(object);
  auto at = std::find(ZOrder.begin(), ZOrder.end(), object);
  if (at != ZOrder.end()) {
    object->ZOrder = static_cast<int32_t>(at - ZOrder.begin());
    ZOrder.erase(at);
  }
  if (destroy) {
    if (object->MarkerLine) HasMarkerLine = false;
    owned.reset();
    RenumberZOrder();
  }
  return owned;
}

void TLabel::RenumberZOrder() {
  for (size_t i = 0; i < ZOrder.size(); ++i) ZOrder[i]->ZOrder = static_cast<int32_t>(i);
}

void TLabel::BringSelectionToFront() {
  // Walk from the bottom; each selected object found goes to the top. The walk takes the list
  // as it was before the moves, so every selected object reaches the top in its old order.
  std::vector<TObject*> rest, selected;
  for (TObject* o : ZOrder) (o->IsSelected() ? selected : rest).push_back(o);
  rest.insert(rest.end(), selected.begin(), selected.end());
  ZOrder = std::move(rest);
  RenumberZOrder();
}

TObject* TLabel::FindObjectByName(const std::string& name) const {
  for (TObject* o : Objects)
    if (SameNameNoCase(o->Name, name)) return o;
  if (LabelAnchor != nullptr && SameNameNoCase(LabelAnchor->Name, name)) return LabelAnchor;
  if (BackgroundPicture && SameNameNoCase(BackgroundPicture->Name, name)) return BackgroundPicture.get();
  return nullptr;
}

bool TLabel::HasObjectOfKind(int kind) const {
  for (const TObject* o : Objects)
    if (o->Kind == static_cast<uint32_t>(kind)) return true;
  return false;
}

int TLabel::CountSelectedOfKind(int kind) const {
  int n = 0;
  for (const TObject* o : Selection)
    if (o->Kind == static_cast<uint32_t>(kind)) ++n;
  return n;
}

bool TLabel::UsesAnchoring() const {
  for (const TObject* o : Objects)
    if (o->Anchor.IsActive()) return true;
  return LabelAnchor != nullptr && LabelAnchor->Anchor.IsActive();
}

void TLabel::DeselectAll() {
  // Plain objects first, then groups, so that a member's deselection does not re-select its group.
  std::vector<TObject*> selected(Selection.begin(), Selection.end());
  for (TObject* o : selected)
    if (o->Kind != KindGroup) o->Select(false);
  for (TObject* o : selected)
    if (o->Kind == KindGroup) o->Select(false);
  Selection.Flush();
}

void TLabel::ApplyAnchors(bool repaint) {
  for (TObject* o : Objects) o->AnchorPlaced = !o->Anchor.IsActive();
  for (;;) {
    bool placedAny = false;
    bool waiting = false;
    for (TObject* o : Objects) {
      if (o->AnchorPlaced) continue;
      if (!o->Anchor.CheckTarget()) {
        waiting = true;
        continue;
      }
      if (repaint) o->Invalidate();
      o->Anchor.Reposition();
      if (repaint) o->Invalidate();
      o->AnchorPlaced = true;
      placedAny = true;
    }
    // Objects anchored to each other in a cycle never become placeable: they keep their places.
    if (!waiting || !placedAny) break;
  }
  for (TObject* o : Objects) o->AnchorPlaced = true;
}

// --- OLE parts -----------------------------------------------------------------------------

void TLabel::ConnectOleParts(TOcPartCollection& parts, int mode) {
  std::vector<TOleObject*> oles;
  for (TObject* o : Objects)
    if (o->Kind == KindOle) oles.push_back(static_cast<TOleObject*>(o));
  for (TOleObject* o : oles) o->PartFound = 0;
  for (int i = 0; i < parts.Count(); ++i) {
    const std::string partName = parts.PartName(i);
    bool matched = false;
    for (TOleObject* o : oles) {
      if (o->PartName != partName) continue;
      matched = true;
      o->PartFound = 1;
      if (mode == 0) {
        o->AttachPart(parts.Part(i));
        o->GivePartRect();
      }
    }
    if (!matched && mode == 1) {
      SaveUndo(UndoSelection);
      TOleObject* added = AddOlePartAsObject(parts.Part(i), partName);
      oles.push_back(added);
      UndoSnapshotObjects(UndoInserted, Selection);
    }
  }
  if (mode == 1) return;
  for (TOleObject* o : oles)
    if (o->PartFound == 0) RemoveObject(o, true);
}

TOleObject* TLabel::AddOlePartAsObject(TOcPart* part, const std::string& name) {
  DeselectAll();
  auto owned = std::make_unique<TOleObject>(this, NewObjectId());
  TOleObject* o = owned.get();
  o->PartName = name;
  o->RecalcContents();
  o->AttachPart(part);
  o->Rect.right = o->Rect.left;
  o->Rect.bottom = o->Rect.top;
  o->SaveTrackRects();
  o->PartFound = 1;
  o->Select(true);
  AddObject(std::move(owned), false);
  return o;
}

TOleObject* TLabel::OleObjectAtPoint(POINT devicePoint) {
  const POINT p = ToLogicalPoint(ScreenScale, devicePoint.x, devicePoint.y);
  for (TObject* o : Objects)
    if (o->HitTest(p)) return o->Kind == KindOle ? static_cast<TOleObject*>(o) : nullptr;
  return nullptr;
}

TOcPart* TLabel::GetSelectedOlePart() const {
  for (TObject* o : Selection)
    if (o->Kind == KindOle) return static_cast<TOleObject*>(o)->GetPart();
  return nullptr;
}

TOleObject* TLabel::FindOleObjectOfPart(const std::string& partName) const {
  for (TObject* o : Objects)
    if (o->Kind == KindOle && static_cast<TOleObject*>(o)->PartName == partName)
      return static_cast<TOleObject*>(o);
  return nullptr;
}

int TLabel::RemoveEmptyOleObjects() {
  int removed = 0;
  for (;;) {
    TObject* empty = nullptr;
    for (TObject* o : Objects)
      if (o->Kind == KindOle && static_cast<TOleObject*>(o)->EmptyPart) {
        empty = o;
        break;
      }
    if (empty == nullptr) return removed;
    empty->Invalidate();
    RemoveObject(empty, true);
    ++removed;
  }
}

bool TLabel::IsOleObjectSelected() const {
  return Selection.Size() == 1 && Selection[0]->Kind == KindOle;
}

// --- store / recall --------------------------------------------------------------------------

void TLabel::SetStoreMode(unsigned mode) {
  if (mode > 1) return;
  SavedStoreMode = static_cast<int>(mode);
  CurrentStoreMode = static_cast<int>(mode);
}

namespace {

std::string CutName(const char* name) {
  if (name == nullptr) return {};
  return std::string(name, strnlen(name, 260));
}

}  // namespace

void TLabel::SetStoreLocation(const char* name) { SavedStoreLocationName = CutName(name); }
void TLabel::SetCurrentStoreLocation(const char* name) { CurrentStoreLocationName = CutName(name); }

std::string TLabel::GetCurrentStoreLocation() const {
  return CurrentStoreLocationName.empty() ? SavedStoreLocationName : CurrentStoreLocationName;
}

bool TLabel::IsStoreRecallPrint() const {
  return CurrentStoreMode == 1 && (StoreRecallPhase == 1 || StoreRecallPhase == 2);
}

// --- geometry --------------------------------------------------------------------------------

POINT TLabel::GetOrigin() const {
  if (CurrentScale == &PrinterScale)
    return POINT{-PrintOrigin.x - PrintExtent.x, -PrintOrigin.y - PrintExtent.y};
  const TXY& s = CurrentScale ? *CurrentScale : ScreenScale;
  if ((s.ppmX == 1.0 && s.ppmY == 1.0) || CurrentScale == &PreviewScale)
    return POINT{-DrawOrigin.x, -DrawOrigin.y};
  // The scroll position of the label's window: the design view keeps it.
  return POINT{ScrollPosition.x - DrawOrigin.x, ScrollPosition.y - DrawOrigin.y};
}

POINT TLabel::GetDrawOrigin() const {
  if (CurrentScale == &PrinterScale) return POINT{0, 0};
  return DrawOrigin;
}

void TLabel::RecalcViewExtent(int mode) {
  ViewExtentMode = mode;
  // A label shown in a window lays its canvas out at once; without one there is nothing to scroll.
  if (Window != nullptr) UpdateViewExtent(mode);
}

void TLabel::ShowValueInObjects(int variableId, const TKadroContents& text) {
  for (TObject* object : GetObjects()) {
    if (!object->Variable || object->Variable->ID != variableId) continue;
    InvalidateObject(object);
    object->SetContents(text, 0, 0);
    InvalidateObject(object);
  }
}
