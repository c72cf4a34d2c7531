/*
 * Runs the commands that concern the whole design area, and decides which of them are enabled and
 * checked. View preferences live in the shared DeskTop, so a command changes them there, saves
 * them and then has the open windows repaint; label commands go to the active child's label
 * instead. Enabling one of the print rotation commands also brings the toolbar displays up to
 * date, from static copies of what was last sent. The client also owns the host through which
 * print runs show themselves, and passes size, colour and printer changes on to its children.
 */
#include "designwin/kadroClient.h"

#include "designwin/TKadroFrame.h"
#include "designwin/TRuler.h"
#include "designwin/TStockView.h"
#include "designwin/TWindowRunHost.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/TCommonDocData.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TClientDC.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "printer/TKadroPrinters.h"
#include "printrun/TPrintRunner.h"
#include "services/GradientFill.h"
#include "services/Help.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "services/CommandIds.h"

namespace tb = kadro::platform::toolbars;

// The values last sent to the toolbar library, shared by all instances. -999 means nothing valid
// was sent, which makes the next comparison differ; -1 could not serve, since it is sent as the
// rotation of a printer that has none.
int kadroClient::SentOrientation = -999;
int kadroClient::SentRotation = -999;
int kadroClient::SentZoom = -999;
std::string kadroClient::LastPrintFileFolder;

DEFINE_RESPONSE_TABLE1(kadroClient, TMDIClient)
  EV_COMMAND_AND_ENABLE(Cmd::SnapToGrid, CmSnapGrid, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::ShowGrid, CmGrid, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::SnapToGuideLines, CmSnapGuides, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::ShowGuideLines, CmGuides, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::PrinterElements, CmPrinterElements, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::PrinterCounters, CmPrinterCounters, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::ShowLockedGroups, CmLockedGroups, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::ShowParagraphFrames, CmParagraphFrames, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::ShowVariableNames, CmVariableMode0, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::ShowVariableValues, CmVariableMode1, CeToggle),
  EV_COMMAND_AND_ENABLE(Cmd::ViewAllPlanes, CmViewMode0, CeLabelViewMode),
  EV_COMMAND_AND_ENABLE(Cmd::ViewSecondPlane, CmViewMode1, CeLabelViewMode),
  EV_COMMAND_AND_ENABLE(Cmd::ViewThirdPlane, CmViewMode2, CeLabelViewMode),
  EV_COMMAND_AND_ENABLE(Cmd::ActiveLabelOnly, CmNothing, CeLabelWithLabel),
  EV_COMMAND_AND_ENABLE(Cmd::InsertLabelFile, CmInsertLabelFile, CeInsertLabelFile),
  EV_COMMAND_AND_ENABLE(Cmd::LabelSetup, CmLabelSetup, CeLabelSetup),
  // A double click on the status bar's page text.
  EV_COMMAND_AND_ENABLE(Cmd::PageField, CmLabelSetup, CeLabelSetup),
  EV_COMMAND_AND_ENABLE(Cmd::Properties, CmProperties, CeProperties),
  EV_COMMAND_AND_ENABLE(Cmd::ExportToPrinter, CmExportToPrinter, CeExportToPrinter),
  EV_COMMAND_ENABLE(Cmd::TurnPrintUpright, CePrintRotation),
  EV_COMMAND_ENABLE(Cmd::TurnPrintOver, CePrintRotation),
  EV_COMMAND_AND_ENABLE(Cmd::Print, CmPrint, CePrint),
  EV_COMMAND_AND_ENABLE(Cmd::PrintSimulation, CmPrintSimulate, CePrint),
  EV_COMMAND_AND_ENABLE(Cmd::PrinterSetup, CmPrinterSetup, CePrinterSetup),
  EV_COMMAND_AND_ENABLE(Cmd::PrinterProperties, CmPrinterProperties, CePrinterProperties),
  EV_COMMAND_AND_ENABLE(Cmd::PrintClearedValues, CmPrintClearedValues, CePrintClearedValues),
  EV_COMMAND_AND_ENABLE(Cmd::CascadeChildren, CmCascade, CeArrange),
  EV_COMMAND_AND_ENABLE(Cmd::TileChildren, CmTile, CeArrange),
  EV_COMMAND_AND_ENABLE(Cmd::TileChildrenStacked, CmTileStacked, CeArrange),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_MESSAGE(WM_SIZE, EvClientSize),
  EV_MESSAGE(WM_SYSCOLORCHANGE, EvSysColorChange),
  EV_MESSAGE(WM_ERASEBKGND, EvClientEraseBkgnd),
  EV_MESSAGE(WM_TIMER, EvTimer),
END_RESPONSE_TABLE;

namespace {

// A command run while F1 armed context help shows its help topic instead.
bool HelpInstead(UINT id) { return ShowContextHelpInstead(0, id); }

}  // namespace

kadroClient::kadroClient(TModule* module) : TMDIClient(module), runHost_(std::make_unique<TWindowRunHost>(*this)) {
  // Runs whose caller names no host show themselves in the program's window.
  TPrintRunner::InstallHost(runHost_.get());
}

// The runner was given a bare pointer, so it must give the host up here, before the member
// runHost_ is destroyed after this body.
kadroClient::~kadroClient() { TPrintRunner::UninstallHost(runHost_.get()); }

void kadroClient::SetupWindow() {
  TMDIClient::SetupWindow();
  DragAcceptFiles(true);
}

// Null when no child is active and also when the active one shows a stock, so a caller that must
// serve stocks too has to ask the active child itself.
kadroChild* kadroClient::ActiveLabelChild() const {
  auto* child = dynamic_cast<kadroChild*>(GetActiveMDIChild());
  return child != nullptr && child->HasLabelView() ? child : nullptr;
}


void kadroClient::TakeViewsInvalidAreas() {
  for (TMDIChild* c : GetMDIChildren()) {
    auto* child = dynamic_cast<kadroChild*>(c);
    auto* view = child != nullptr ? dynamic_cast<kadroView*>(child->GetClientWindow()) : nullptr;
    // A view whose window does not exist yet, or no longer exists, is passed over.
    if (view != nullptr && view->IsWindow()) view->TakeInvalidAreas();
  }
}

// Marks the contents of all children for repainting. With update they paint before this returns;
// without it they wait for their next paint message.
void kadroClient::InvalidateChildren(bool update) {
  for (TMDIChild* c : GetMDIChildren()) {
    std::vector<TWindow*> windows;
    if (auto* child = dynamic_cast<kadroChild*>(c)) {
      // In a label or stock window the rulers and the client view cover the area, and each is a
      // window of its own, so they are invalidated one by one. The client window may be absent and
      // is then left out.
      windows = {child->HorizontalRuler, child->VerticalRuler};
      if (child->GetClientWindow() != nullptr) windows.push_back(child->GetClientWindow());
    } else {
      windows = {c};
    }
    for (TWindow* w : windows) {
      if (!w->IsWindow()) continue;
      w->Invalidate(true);
      if (update) w->UpdateWindow();
    }
  }
}

TMDIChild* kadroClient::ChildFromPoint(POINT screen) const {
  // The lookup needs client coordinates. It may also return a window that is not an MDI child,
  // hence the comparison of handles with the list; a point over the bare background gives null.
  TWindow* under = ChildWindowFromPoint(ScreenToClient(screen));
  if (under == nullptr) return nullptr;
  for (TMDIChild* c : GetMDIChildren())
    if (c->GetHandle() == under->GetHandle()) return c;
  return nullptr;
}

// Switches one view preference. The two variable commands set a fixed mode instead of flipping it,
// so choosing the same one twice changes nothing.
void kadroClient::CmToggle(UINT id) {
  // Must come before the switch: asking for help on a command may not change its setting.
  if (HelpInstead(id)) return;
  TDeskTop& d = DeskTop;
  switch (id) {
    case Cmd::ShowGrid: d.GridVisible = !d.GridVisible; break;
    case Cmd::SnapToGrid: d.SnapToGrid = !d.SnapToGrid; break;
    case Cmd::ShowGuideLines: d.GuidelinesVisible = !d.GuidelinesVisible; break;
    case Cmd::SnapToGuideLines: d.SnapToGuidelines = !d.SnapToGuidelines; break;
    case Cmd::PrinterElements: d.ViewPrinterElements = !d.ViewPrinterElements; break;
    case Cmd::PrinterCounters: d.ViewPrinterCounters = !d.ViewPrinterCounters; break;
    case Cmd::ShowLockedGroups: d.ViewLocked = !d.ViewLocked; break;
    case Cmd::ShowParagraphFrames: d.ViewParagraphs = !d.ViewParagraphs; break;
    case Cmd::ShowVariableNames: d.VariableViewMode = 0; break;
    case Cmd::ShowVariableValues: d.VariableViewMode = 1; break;
    // An id not handled above leaves before the preferences are saved or anything is repainted.
    default: return;
  }
  d.Save(false);
  // These ids change what is drawn. An id that is neither here nor in the next test is saved
  // without a repaint, so a new visible preference has to be added here as well.
  if (id == 123 || id == 813 || id == 162 || id == 163 || id == Cmd::ShowLockedGroups || id == Cmd::ShowParagraphFrames)
    InvalidateChildren(false);
  if (id == 165 || id == 166) {
    // Every label shows its variables anew in the chosen mode.
    for (TMDIChild* c : GetMDIChildren()) {
      auto* child = dynamic_cast<kadroChild*>(c);
      // HasLabelView has already found both the view data and its label, so neither pointer needs
      // a test here.
      if (child != nullptr && child->HasLabelView()) child->ViewData()->GetLabel(false)->PropagateVariable(nullptr, false, true);
    }
    // The texts change all over the labels, and the command came to the client, not to a view
    // that would take the label's changed areas: the views draw again at once.
    InvalidateChildren(false);
  }
}

void kadroClient::CeToggle(TCommandEnabler& ce) {
  const TDeskTop& d = DeskTop;
  bool on = false;
  switch (ce.GetId()) {
    case Cmd::ShowGrid: on = d.GridVisible; break;
    case Cmd::SnapToGrid: on = d.SnapToGrid; break;
    case Cmd::ShowGuideLines: on = d.GuidelinesVisible; break;
    // Snapping to guide lines shows only while they show.
    case Cmd::SnapToGuideLines: on = d.SnapToGuidelines && d.GuidelinesVisible; break;
    case Cmd::PrinterElements: on = d.ViewPrinterElements; break;
    case Cmd::PrinterCounters: on = d.ViewPrinterCounters; break;
    case Cmd::ShowLockedGroups: on = d.ViewLocked; break;
    case Cmd::ShowParagraphFrames: on = d.ViewParagraphs; break;
    case Cmd::ShowVariableNames: on = d.VariableViewMode == 0; break;
    case Cmd::ShowVariableValues: on = d.VariableViewMode == 1; break;
    default: break;
  }
  // These commands work on preferences, not on a label, and so stay enabled with no window open.
  ce.Enable(true);
  ce.SetCheck(on ? 1 : 0);
}

void kadroClient::CmLabelViewMode(UINT id) {
  TLabel* label = ActiveLabel();
  if (label == nullptr) return;
  // Id 702 gives mode 1, 703 gives mode 2 and any other id mode 0. Planes count from 1, so 703
  // leads to mode 2 and plane 3.
  const int mode = id == 702 ? 1 : id == 703 ? 2 : 0;
  const int side = mode + 1;
  TLabelSettings& s = label->GetSettings();
  // The mode is shared by all labels, the current plane belongs to each label. With mode 2 set by
  // another label and this one still on plane 1, 703 must go on and set plane 3. For 719 the mode
  // alone decides, whichever plane is current.
  if (id == 719 ? DeskTop.LabelViewMode == 0 : (DeskTop.LabelViewMode == mode && s.CurrentPlane == side)) return;
  label->DeselectAll();
  DeskTop.LabelViewMode = mode;
  s.CurrentPlane = side;
  Invalidate(true);
  if (kadroChild* child = ActiveLabelChild()) child->ShowPageText(label->ShowPageStatus());
  DeskTop.Save(false);
  // The new mode applies to every open label, not just to the active one.
  InvalidateChildren(false);
}

void kadroClient::CeLabelViewMode(TCommandEnabler& ce) {
  TLabel* label = ActiveLabel();
  if (label == nullptr) {
    ce.Enable(false);
    return;
  }
  const TLabelSettings& s = label->GetSettings();
  const int mode = DeskTop.LabelViewMode;
  switch (ce.GetId()) {
    case Cmd::ViewSecondPlane:
      // A plane's view can be chosen only if the label has that plane. The check mark also needs
      // the label's current plane to agree with the shared mode, so a mode set from another label
      // does not mark it here.
      ce.Enable(s.Plane2);
      ce.SetCheck(s.Plane2 && mode == 1 && s.CurrentPlane == 2 ? 1 : 0);
      break;
    case Cmd::ViewThirdPlane:
      ce.Enable(s.Plane3);
      ce.SetCheck(s.Plane3 && mode == 2 && s.CurrentPlane == 3 ? 1 : 0);
      break;
    default:
      // Seeing all planes is a choice only when the label has a second or third one.
      ce.Enable(s.Plane2 || s.Plane3);
      ce.SetCheck(mode == 0 ? 1 : 0);
      break;
  }
}

void kadroClient::CmLabelSetup() {
  // Two command ids lead to this handler, which is not told which one ran, so both show the help
  // topic of 113.
  if (HelpInstead(113)) return;
  // The label of a label view or of a stock view.
  auto* child = dynamic_cast<kadroChild*>(GetActiveMDIChild());
  TCommonViewData* data = child != nullptr ? child->ViewData() : nullptr;
  // The enabler asks only for view data, so the label may still be missing here; the command then
  // does nothing.
  if (TLabel* label = data != nullptr ? data->GetLabel(false) : nullptr) {
    label->RunLabelSetupWizard();
    if (auto* view = dynamic_cast<kadroView*>(child->GetClientWindow())) view->AfterLabelSetup();
    else ShowLabelState(*label);
  }
}

void kadroClient::CeLabelSetup(TCommandEnabler& ce) {
  auto* child = dynamic_cast<kadroChild*>(GetActiveMDIChild());
  ce.Enable(child != nullptr && child->ViewData() != nullptr);
}

void kadroClient::CmInsertLabelFile() {
  if (TLabel* label = ActiveLabel()) label->InsertLabelFile(label->GetSettings().CurrentPlane);
}

void kadroClient::CeInsertLabelFile(TCommandEnabler& ce) {
  TLabel* label = ActiveLabel();
  ce.Enable(label != nullptr && !label->GetSettings().Locked);
}

void kadroClient::CeLabelWithLabel(TCommandEnabler& ce) { ce.Enable(ActiveLabel() != nullptr); }

// Sends the toolbar displays the active label's print layout and zoom, but only what differs from
// the last sent values. It is called at every enabling pass, so an unchanged state must cost no
// call to the library.
void kadroClient::UpdateBarDisplays() {
  if (SilentSwitch) return;
  TLabel* label = ActiveLabel();
  if (label == nullptr || !label->GetPrinter().GetDevMode().IsValid()) {
    // Forgetting these makes the next label with a valid DEVMODE send its layout even if it equals
    // the former one.
    SentOrientation = SentRotation = -999;
    // Without a label the displays show nothing (not the last label's zoom).
    if (label == nullptr && SentZoom != 0) {
      // Zero records that the displays are already blank. After a label at zoom 100 closes, the
      // first pass finds 100, blanks both displays and stores 0; later passes find 0 and send
      // nothing.
      SentZoom = 0;
      tb::KBarsUpdatePrintLayout(0, -1);
      tb::KBarsUpdateZoom(0);
    }
    return;
  }
  const int orientation = label->GetPrinter().GetDevMode().dmOrientation();
  const int rotation = label->GetVisor().HasPrintRotation() ? label->GetVisor().GetQueryValue() : -1;
  if (orientation != SentOrientation || rotation != SentRotation) {
    SentOrientation = orientation;
    SentRotation = rotation;
    tb::KBarsUpdatePrintLayout(orientation, rotation);
  }
  const int zoom = label->Zoom;
  if (zoom != SentZoom) {
    SentZoom = zoom;
    tb::KBarsUpdateZoom(zoom);
  }
}

void kadroClient::CePrintRotation(TCommandEnabler& ce) {
  // Tied to one of the two ids that share this enabler, so the displays are compared once per pass
  // and not twice.
  if (ce.GetId() == Cmd::TurnPrintUpright) UpdateBarDisplays();
  kadroChild* child = ActiveLabelChild();
  TLabel* label = child != nullptr && child->HasLabelView() ? ActiveLabel() : nullptr;
  const bool rotates = label != nullptr && label->GetPrinter().IsKadroDriver() && label->GetVisor().HasPrintRotation();
  const int rotation = rotates ? label->GetVisor().GetQueryValue() : -1;
  // Only 0 and 1 can be switched by these commands. The -1 of a label that cannot rotate, or of no
  // label, disables both and checks neither.
  ce.Enable(rotation == 0 || rotation == 1);
  ce.SetCheck(rotation == (ce.GetId() == Cmd::TurnPrintUpright ? 0 : 1) ? BF_CHECKED : BF_UNCHECKED);
}

LRESULT kadroClient::EvDropFiles(WPARAM wParam, LPARAM lParam) {
  // The main frame handles dropped files; the client is merely where they land.
  return GetParent() != nullptr ? GetParent()->SendMessage(WM_DROPFILES, wParam, lParam) : 0;
}

LRESULT kadroClient::EvClientSize(WPARAM wParam, LPARAM lParam) {
  EvMDIClientSize(wParam, lParam);
  // The background gradient spans the whole client area, so a new size changes it everywhere, not
  // just in the uncovered strip.
  Invalidate(true);
  return 0;
}

LRESULT kadroClient::EvSysColorChange(WPARAM, LPARAM) {
  BackgroundColor = COLOR_APPWORKSPACE;
  // The label windows paint their workspace in the preference's colour, which may be a system
  // colour that has just changed.
  for (TMDIChild* child : GetMDIChildren()) {
    if (auto* view = dynamic_cast<kadroView*>(child->GetClientWindow())) view->SetBackground(DeskTop.BackgroundColor);
    if (auto* stock = dynamic_cast<TStockView*>(child->GetClientWindow())) stock->SetBackground(DeskTop.BackgroundColor);
  }
  Invalidate(true);
  return 0;
}

void kadroClient::CascadeChildren() {
  TMDIClient::CascadeChildren();
  // Arranging gives the children new sizes, so their sheets are fitted anew, replacing whatever
  // zoom each had.
  FitEachChild();
}

void kadroClient::TileChildren(bool sideBySide) {
  TMDIClient::TileChildren(sideBySide);
  FitEachChild();
}

void kadroClient::FitEachChild() {
  // A default zoom of 1 fits the label; every other value fits the page.
  const bool label = DeskTop.DefaultZoom == 1;
  for (TMDIChild* child : GetMDIChildren()) {
    TWindow* inside = child->GetClientWindow();
    if (auto* view = dynamic_cast<kadroView*>(inside)) {
      // A view still without a label has nothing to fit.
      if (view->Label() == nullptr) continue;
      if (label) view->CmFitLabel();
      else view->CmFitPage();
    } else if (auto* stock = dynamic_cast<TStockView*>(inside)) {
      if (label) stock->FitLabel();
      else stock->FitPage();
    }
  }
}

void kadroClient::CeArrange(TCommandEnabler& ce) { ce.Enable(!GetMDIChildren().empty()); }

LRESULT kadroClient::EvClientEraseBkgnd(WPARAM wParam, LPARAM) {
  // In this framework wParam carries a pointer to the TDC object. Returning 1 reports the
  // background as erased, 0 that it was not.
  TDC* dc = reinterpret_cast<TDC*>(wParam);
  if (dc == nullptr) return 0;
  FillGradient(*dc, GetClientRect(), RGB(255, 255, 255), GetSysColor(COLOR_3DFACE));
  return 1;
}

LRESULT kadroClient::EvTimer(WPARAM wParam, LPARAM) {
  if (wParam != PrinterRefreshTimer) return 0;
  // A Windows timer repeats until it is killed; stopping it first makes this a single refresh,
  // even if the work below takes longer than the interval.
  KillTimer(PrinterRefreshTimer);
  // The printers are checked before the views hear of the change, so that they react to the
  // refreshed state. The pending mark stays set until both steps are done.
  VerifyPrinters(nullptr, false);
  // Labels that follow the default printer take the new one.
  NotifySettingChanged("devices");
  PrinterRefreshPending = false;
  return 0;
}

void kadroClient::NotifySettingChanged(const std::string& section) {
  // A view may close its program (no printer left): walk a copy of the list.
  const auto children = GetMDIChildren();
  // Only label views are told; a stock view fails the cast and is skipped.
  for (TMDIChild* child : children)
    if (auto* view = dynamic_cast<kadroView*>(child->GetClientWindow())) view->SettingChanged(section);
}
