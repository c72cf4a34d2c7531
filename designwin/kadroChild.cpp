#include "designwin/kadroChild.h"

#include <algorithm>

#include "designwin/TDimensionsDialog.h"
#include "designwin/TKadroFrame.h"
#include "designwin/TKadroStatusBar.h"
#include "designwin/TRuler.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocument.h"
#include "objects/TObject.h"
#include "platform/framework/TApplication.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "platform/utility/TBitmapButton.h"
#include "services/JobState.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "printrun/TPrintRunner.h"
#include "services/CommandIds.h"

#include <utility>

namespace tb = kadro::platform::toolbars;

namespace {
LRESULT CloseLabelWindow(kadroChild& child);
}

DEFINE_RESPONSE_TABLE1(kadroChild, TMDIChild)
  EV_COMMAND(Cmd::TurnLabel, CmSwapOrientationCommand),
  EV_MESSAGE(WM_SIZE, EvChildSize),
  // The window's close button closes its label as File Close does (a changed label asks).
  {TResponseEntry::Message, WM_CLOSE, 0, 0,
   [](TEventHandler& h, WPARAM, LPARAM) -> LRESULT { return CloseLabelWindow(static_cast<kadroChild&>(h)); }},
  EV_MESSAGE(WM_MDIACTIVATE, EvMDIActivate),
  EV_MESSAGE(tb::KBM_PALETTECOLOUR, EvPaletteColour),
  EV_MESSAGE(tb::KBM_DEFAULTBARCODE, EvDefaultBarcode),
  EV_MESSAGE(tb::KBM_ZOOM, EvLibraryZoom),
END_RESPONSE_TABLE;

namespace {

LRESULT CloseLabelWindow(kadroChild& child) {
  auto* client = dynamic_cast<TMDIClient*>(child.GetParent());
  TApplication* app = child.GetApplication();
  TFrameWindow* frame = app != nullptr ? app->GetMainWindow() : nullptr;
  if (client == nullptr || frame == nullptr || dynamic_cast<TView*>(child.GetClientWindow()) == nullptr) {
    child.CloseWindow();
    return 0;
  }
  // File Close works on the window in front: this one comes there first.
  if (client->GetActiveMDIChild() != &child) client->ActivateChild(&child);
  frame->SendMessage(WM_COMMAND, CM_FILECLOSE, 0);
  return 0;
}

}  // namespace

namespace {

// An automation or embedding server shows no panel and ignores activation.
bool ServerMode() { return AutomationStart; }

}  // namespace

kadroChild::kadroChild(TMDIClient& parent, const std::string& title, TWindow* clientWnd, bool, TModule* module)
    : TMDIChild(parent, title, clientWnd, module) {
  HorizontalRuler = new TRuler(this, true);
  VerticalRuler = new TRuler(this, false);
  CornerButton = new TBitmapButton(this, CmSwapOrientationId, CornerBitmap, std::string(), nullptr);
  CornerButton->Attr.X = CornerButton->Attr.Y = 0;
  CornerButton->Attr.W = CornerButton->Attr.H = 10;
  // Disabled until the window has its view.
  CornerButton->ModifyStyle(WS_TABSTOP, WS_CHILD | WS_DISABLED);
  if (!ServerMode()) DimensionsPanel = new TDimensionsDialog(this, 12, nullptr);
}

namespace {

// The bars of the program's main frame let a closing window go: they would otherwise read its
// label through it until their next pass.
void LeaveFrameBars(const kadroChild* window) {
  TApplication* app = TApplication::Current();
  if (auto* frame = dynamic_cast<TKadroFrame*>(app != nullptr ? app->GetMainWindow() : nullptr))
    frame->LeaveBars(window);
}

}  // namespace

kadroChild::~kadroChild() { Destroy(0); }

void kadroChild::CleanupWindow() {
  // A closed window leaves the toolbar library's list of label windows.
  tb::KBarsRemoveWindowMenuEntry(GetHandle());
  LeaveFrameBars(this);
  TMDIChild::CleanupWindow();
}

void kadroChild::SetupWindow() { TMDIChild::SetupWindow(); }

TCommonViewData* kadroChild::ViewData() const { return dynamic_cast<TCommonViewData*>(GetClientWindow()); }

bool kadroChild::HasLabelView() const {
  // The one place that tells the view kinds apart: a stock view's label is a stock label.
  const TCommonViewData* data = ViewData();
  const TLabel* label = data != nullptr ? data->GetLabel(false) : nullptr;
  return label != nullptr && !label->IsStockLabel();
}

void kadroChild::SetLabel(TLabel* label) {
  Label = label;
  HorizontalRuler->SetLabel(label);
  VerticalRuler->SetLabel(label);
}

void kadroChild::AttachLabelView(kadroView& view) {
  if (GetClientWindow() != &view) SetClientWindow(&view);
  CornerButton->EnableWindow(true);
  view.Child = this;
  TLabel* label = view.Label();
  SetLabel(label);
  Layout(true);
  if (label == nullptr) return;
  // The label was bound to its printer before it had a window: its first zoom follows now. A
  // label without a page yet (read from a file, not yet bound) is fitted by its binding.
  const bool hasPage = label->GetSettings().PhysPageSizeX > 0 && label->GetSettings().PhysPageSizeY > 0;
  if (!label->ZoomInitialised && hasPage) {
    label->ZoomInitialised = true;
    label->SetZoomMode(DeskTop.DefaultZoom);
    label->RecalcViewExtent(DeskTop.DefaultZoom);
  }
  SetUnit(label->GetUnit());
}

void kadroChild::SetUnit(int unit) {
  HorizontalRuler->SetUnit(unit);
  VerticalRuler->SetUnit(unit);
  if (auto* view = dynamic_cast<kadroView*>(GetClientWindow())) view->SetUnit(unit);
  UpdateDimensions();
}

void kadroChild::SetDimensionsLabel(TLabel* label) {
  if (ServerMode() || DimensionsPanel == nullptr) return;
  DimensionsPanel->SetLabel(label);
  DimensionsPanel->Refresh();
  DimensionsPanel->EnableWindow(true);
  DimensionsPanel->ShowWindow(SW_SHOW);
  PanelAwayWhileInactive = false;
  Layout(false);
  // The panel lies over the view's top-left corner: a fitted sheet moves right of it, where
  // its markers can be pressed.
  if (label != nullptr) {
    const TWindow* view = GetClientWindow();
    const int viewLeft = view != nullptr ? view->Attr.X : 0;
    label->CoveredViewLeft = std::max(DimensionsPanel->Attr.X + DimensionsPanel->Attr.W - viewLeft, 0);
    RefitSheet(*label);
  }
}

void kadroChild::HideDimensions() {
  if (ServerMode() || DimensionsPanel == nullptr) return;
  PanelAwayWhileInactive = false;
  DimensionsPanel->ShowWindow(SW_HIDE);
  DimensionsPanel->EnableWindow(false);
  if (Label != nullptr) Label->CoveredViewLeft = 0;
}

void kadroChild::RefitSheet(TLabel& label) {
  // Only a sheet fitted to the window moves; a zoom the user chose stays where it is.
  if (label.ZoomMode != 1 && label.ZoomMode != 2) return;
  if (!label.IsStock && !label.PageView) return;
  if (label.GetSettings().PhysPageSizeX <= 0 || label.GetSettings().PhysPageSizeY <= 0) return;
  label.SetZoomMode(label.ZoomMode);
  label.RecalcViewExtent(label.ZoomMode);
}

void kadroChild::UpdateDimensions() {
  if (DimensionsPanel != nullptr) DimensionsPanel->Refresh();
}

void kadroChild::Layout(bool show) {
  TWindow* view = GetClientWindow();
  if (view == nullptr) return;
  const RECT client = GetClientRect();
  const int w = client.Width(), h = client.Height();
  view->MoveWindow(RECT{20, 20, w, h}, true);
  CornerButton->MoveWindow(RECT{0, 0, 19, 19}, true);
  HorizontalRuler->MoveWindow(RECT{19, 0, w, 20}, true);
  VerticalRuler->MoveWindow(RECT{0, 19, 20, h}, true);
  if (ServerMode() || DimensionsPanel == nullptr) return;
  DimensionsPanel->MoveWindow(20, 20, DimensionsPanel->Attr.W, DimensionsPanel->Attr.H, true);
  if (show) {
    if (HasLabelView()) return;
    DimensionsPanel->EnableWindow(true);
    DimensionsPanel->ShowWindow(SW_SHOW);
  } else {
    if (TCommonViewData* data = ViewData())
      if (TLabel* label = data->GetLabel(false)) label->RecalcViewExtent(0);
    view->Invalidate(true);
    DimensionsPanel->EnableWindow(false);
  }
}

void kadroChild::ReportPrinter() {
  // The active label window's printer; any missing link ends the report.
  auto* client = dynamic_cast<TMDIClient*>(GetParent());
  auto* active = client != nullptr ? dynamic_cast<kadroChild*>(client->GetActiveMDIChild()) : nullptr;
  if (active == nullptr || !active->HasLabelView()) return;
  TLabel* label = active->ViewData()->GetLabel(false);
  active->ShowPrinterText(label->ShowPrinterName());
  TellBarsPrinter(*label);
}

void kadroChild::TellBarsPrinter(TLabel& label) {
  long language = 0;
  switch (label.GetVisor().GetPrinterLanguage()) {
    case 201: language = 1; break;
    case 203: language = 2; break;
    case 231: language = 3; break;
    default: break;
  }
  tb::KBarsSetPrinterSafe(label.GetPrinter().GetDevice(), language);
}

LRESULT kadroChild::EvChildSize(WPARAM wParam, LPARAM lParam) {
  EvSize(wParam, lParam);
  Layout(false);
  tb::BarsSetActiveMDIChild(GetHandle());
  ReportPrinter();
  return 0;
}

LRESULT kadroChild::EvMDIActivate(WPARAM wParam, LPARAM lParam) {
  const HWND going = static_cast<HWND>(wParam);
  const HWND coming = static_cast<HWND>(lParam);
  // The panel's fields are windows of the display of their own, which a window in front does
  // not cover: the panel steps back while another window is active and comes back with this one.
  if (DimensionsPanel != nullptr && DimensionsPanel->IsWindow()) {
    if (going == GetHandle() && coming != GetHandle() && DimensionsPanel->IsWindowVisible()) {
      DimensionsPanel->ShowWindow(SW_HIDE);
      PanelAwayWhileInactive = true;
    } else if (coming == GetHandle() && PanelAwayWhileInactive) {
      DimensionsPanel->ShowWindow(SW_SHOW);
      PanelAwayWhileInactive = false;
    }
  }
  if (ServerMode() || JobFileRunning) return 0;
  // The hot keys Ctrl+1 and Ctrl+Shift+1 are not taken: nothing answers them, and they would be
  // taken from every other program while a label window is active.
  TKadroStatusBar* bar = TKadroStatusBar::Instance;
  // A label window that steps back takes its texts with it: the window coming (it hears of the
  // change after this one) shows its own, or nothing while it has no label yet.
  if (going == GetHandle() && coming != GetHandle() && bar != nullptr && bar->GetOwner() == this) {
    bar->SetActiveView(nullptr);
    bar->ClearAll();
  }
  if (coming == 0 && going == GetHandle()) {
    tb::BarsSetActiveMDIChild(0);
    ReportPrinter();
    if (bar != nullptr) {
      bar->SetActiveView(nullptr);
      bar->ClearAll();
    }
  }
  if (coming == GetHandle() && TPrintRunner::PrintRuns == 0) {
    tb::BarsSetActiveMDIChild(GetHandle());
    ReportPrinter();
    if (bar != nullptr) {
      bar->SetActiveView(this);
      ReportPrinter();
    }
    if (Label != nullptr) {
      ShowPrinterText(Label->ShowPrinterName());
      ShowPageText(Label->ShowPageStatus());
      ShowMessageText(Label->MessagePaneText);
      const auto* doc = dynamic_cast<const kadroDocument*>(Label->GetDocument());
      ShowModifiedMark(this, doc != nullptr && doc->IsDirty());
    }
  }
  return 0;
}

LRESULT kadroChild::EvPaletteColour(WPARAM wParam, LPARAM lParam) {
  auto* view = dynamic_cast<kadroView*>(GetClientWindow());
  return view != nullptr ? view->EvPaletteColour(wParam, lParam) : 0;
}

LRESULT kadroChild::EvDefaultBarcode(WPARAM wParam, LPARAM lParam) {
  auto* view = dynamic_cast<kadroView*>(GetClientWindow());
  return view != nullptr ? view->EvDefaultBarcode(wParam, lParam) : 0;
}

LRESULT kadroChild::EvLibraryZoom(WPARAM wParam, LPARAM) {
  if (Label == nullptr) return 0;
  // The percent chosen in the library's display ends any fitting to the window.
  Label->SetZoomMode(0);
  Label->SetZoom(static_cast<int>(wParam));
  HorizontalRuler->MarkVisible = false;
  VerticalRuler->MarkVisible = false;
  return 0;
}

void kadroChild::ShowDimensions(double x, double y, int unitKind, double width, double height, int axes) {
  if (TKadroStatusBar* bar = TKadroStatusBar::Instance) bar->ShowPosition(this, x, y, unitKind, width, height, axes);
}

void kadroChild::ShowPrinterText(const std::string& text) {
  if (TKadroStatusBar* bar = TKadroStatusBar::Instance) bar->ShowPrinterText(this, text);
}

void kadroChild::ShowPageText(const std::string& text) {
  if (TKadroStatusBar* bar = TKadroStatusBar::Instance) bar->ShowPageText(this, text);
}

void kadroChild::ShowMessageText(const std::string& text) {
  if (TKadroStatusBar* bar = TKadroStatusBar::Instance) bar->ShowMessage(this, text);
}

void kadroChild::ShowModifiedMark(TWindow* window, bool modified) {
  if (TKadroStatusBar* bar = TKadroStatusBar::Instance) bar->ShowModified(window, modified);
}

void kadroChild::CmSwapOrientation() {
  if (Label == nullptr) return;
  TLabel& label = *Label;
  TWindow* view = GetClientWindow();
  TKadroPrinter& printer = label.GetPrinter();
  // Nothing changes for a printer without a DEVMODE: the turn would leave the label and its
  // printer disagreeing about the paper.
  std::optional<DEVMODE> devMode = CopyPrinterDevMode(printer);
  if (!devMode) return;
  TSVisor& visor = label.GetVisor();

  const int option = visor.GetDriverOptionWord();
  const bool inverted = ((option & 0x4) != 0) != ((option & 0x8) != 0);
  const bool landscape = printer.GetDevMode().dmOrientation() == DMORIENT_LANDSCAPE;
  const bool toggleRotation = visor.HasPrintRotation() && landscape != inverted;

  // One undo step for the whole turn: the objects as they lie now and the page they lie on, so
  // that undo gives back the label as it was, not its objects on the turned page.
  {
    TObjects all(false);
    for (TObject* o : label.GetObjects()) all.Add(o);
    label.UndoSnapshotPageTurn(all);
  }

  // Anchors are put aside while the objects turn, and come back with their axes exchanged.
  for (TObject* o : label.GetObjects()) {
    if (!o->Anchor.IsActive()) continue;
    o->ExtraAnchor = std::make_unique<TObjectAnchor>(&label, o);
    *o->ExtraAnchor = o->Anchor;
    o->Anchor = TObjectAnchor(&label, o);
  }
  const int quarterTurns = !visor.HasPrintRotation() && landscape ? 1 : 3;

  devMode->SetOrientation(static_cast<int16_t>(landscape ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE));
  const short newOrientation = devMode->dmOrientation();
  printer.SetDevMode(std::move(*devMode));

  if (toggleRotation) {
    const int r = visor.GetQueryValue();
    if (r == 0) visor.SetPrintRotation(&printer, 1);
    else if (r == 1) visor.SetPrintRotation(&printer, 0);
  }

  TLabelSettings& s = label.GetSettings();
  std::swap(s.PhysPageSizeX, s.PhysPageSizeY);
  std::swap(s.PageSizeX, s.PageSizeY);
  std::swap(s.LabelSizeX, s.LabelSizeY);
  std::swap(s.LabelOffsetX, s.LabelOffsetY);
  std::swap(s.GapX, s.GapY);
  std::swap(s.WebX, s.WebY);
  std::swap(s.PaperSizeX, s.PaperSizeY);
  s.SetupUnitValues(&label);
  label.Orientation = newOrientation;

  const int32_t X = static_cast<int32_t>(s.LabelSizeX), Y = static_cast<int32_t>(s.LabelSizeY);
  const auto turn = [&](TObject* o) {
    if (quarterTurns == 3) {
      o->NoSizeClamp = true;
      o->Rotate90(0, 0, Y, Y);
      o->Rotate90(0, 0, X, X);
      o->Rotate90(0, 0, Y, Y);
      o->NoSizeClamp = false;
    } else {
      o->Rotate90(0, 0, Y, Y);
    }
  };
  if (!label.GetObjects().Empty()) {
    for (TObject* o : label.GetObjects()) turn(o);
    label.UpdateObjects();
  }
  if (label.BackgroundPictureHas) {
    // The stored turn counts degrees.
    label.BackgroundPictureRotation = ((label.BackgroundPictureRotation + 90 * quarterTurns) % 360 + 360) % 360;
    label.RebuildBackgroundPicture(false);
  }

  for (TObject* o : label.GetObjects()) {
    o->NoSizeClamp = false;
    if (o->ExtraAnchor) {
      o->Anchor = *o->ExtraAnchor;
      o->ExtraAnchor.reset();
      if (o->Anchor.IsActive()) {
        o->Anchor.SwapAxes(quarterTurns);
        o->Anchor.Update();
      }
    }
  }

  label.SetZoomInitialised(false);
  label.Binding.ChangePrinter(false, false, false);

  if (auto* client = dynamic_cast<kadroClient*>(GetParent())) {
    TCommandEnabler ce(650, client->GetHandle());
    client->EvCommandEnable(ce);
  }
  if (view != nullptr) view->SetFocus();
}
