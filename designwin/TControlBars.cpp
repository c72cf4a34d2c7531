/*
 * Runs the alignment and database toolbars of the label design window. Idle passes ask for the
 * state of the buttons, and a click acts on the label in CurrentView, the child window the bar
 * last took up. In both bars CeRefresh is what moves CurrentView to another window; the other
 * handlers only read it. Commands check for a label and for editing again themselves, because the
 * window's state may have changed since the buttons were enabled.
 */
#include "designwin/TControlBars.h"

#include "designwin/TExBarEnabler.h"
#include "designwin/TKadroFrame.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "wizards/TDBSelDialog.h"
#include "functions/TOperator.h"
#include "label/TLabel.h"
#include "labelfile/TCommonDocData.h"
#include "labelfile/kadroDocument.h"
#include "services/ErrorReport.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TExtKadroError.h"
#include "services/TDeskTop.h"
#include "variables/TVar.h"
#include "services/MessageIds.h"
#include "services/CommandIds.h"

namespace tb = kadro::platform::toolbars;

// ---------------------------------------------------------------------------------------------

bool NoUserInterface() { return SilentSwitch || DeskTop.AutomationLaunch; }

TExBarWindow::TExBarWindow(TWindow* frame, int id, const std::string& title, std::vector<int> buttonIds)
    : TWindow(frame, title), ButtonIds(std::move(buttonIds)) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.Id = id;
  Attr.W = Attr.H = 1;
  // Reads the member, since the parameter has already been moved from. The states keep the order
  // of the ids.
  for (int bid : ButtonIds) ButtonStates.push_back(tb::ButtonState{bid, 0, 0, 1});
}

void TExBarWindow::IdleAction(long idleCount) {
  if (idleCount != 0 || NoUserInterface() || !IsWindow()) return;
  // Flips on each call that gets past the checks, so only every second one runs the button pass.
  PassToggle = !PassToggle;
  if (PassToggle) ButtonPass();
}

void TExBarWindow::ButtonPass() {
  if (IsWindow()) RunButtonPass(*this, ButtonStates);
}

// The bar's own response table is asked first. A command it does not handle is passed to the
// frame, which then decides the button's state.
void TExBarWindow::EvCommandEnable(TCommandEnabler& ce) {
  if (DispatchCommandEnable(ce)) return;
  if (TWindow* frame = GetParent()) frame->EvCommandEnable(ce);
}

// ---------------------------------------------------------------------------------------------

TKadroControlBar::TKadroControlBar(TWindow* frame, int id, const std::string& title, std::vector<int> buttonIds)
    : TExBarWindow(frame, id, title, std::move(buttonIds)), Frame(dynamic_cast<TKadroFrame*>(frame)) {}

namespace {
// Each bar's caption is the language module's text numbered this much below the bar's id.
constexpr int kBarCaptionTextOffset = 3150;
}  // namespace

void TKadroControlBar::SetupWindow() {
  TExBarWindow::SetupWindow();
  // An id of 3200 would take text 50. When the text is empty, the title given to the constructor
  // stays.
  const std::string caption = LoadResString(static_cast<unsigned>(GetId() - kBarCaptionTextOffset));
  if (!caption.empty()) SetCaption(caption);
}

// Goes from the bar's parent frame through its client window to the active label child. Null as
// soon as one of these links is absent or of another type, so callers must test the result.
kadroChild* TKadroControlBar::Candidate() const {
  auto* frame = dynamic_cast<TFrameWindow*>(GetParent());
  auto* client = frame != nullptr ? dynamic_cast<kadroClient*>(frame->GetClientWindow()) : nullptr;
  return client != nullptr ? client->ActiveLabelChild() : nullptr;
}

TLabel* TKadroControlBar::CurrentLabel() const {
  return CurrentView != nullptr && CurrentView->HasLabelView() ? CurrentView->ViewData()->GetLabel(false) : nullptr;
}

namespace {

kadroView* LabelViewOf(const kadroChild* child) {
  return child != nullptr ? dynamic_cast<kadroView*>(child->GetClientWindow()) : nullptr;
}

}  // namespace

// Judges the active child, which the bar may not have taken up yet; CurrentViewEditable judges the
// one it already holds.
kadroChild* TKadroControlBar::EditableCandidate(bool force) const {
  kadroChild* child = Candidate();
  const kadroView* view = LabelViewOf(child);
  return view != nullptr && !view->LabelFailed && view->CanEdit(force, false) ? child : nullptr;
}

bool TKadroControlBar::CurrentViewEditable(bool force) const {
  const kadroView* view = LabelViewOf(CurrentView);
  return view != nullptr && view->CanEdit(force, false);
}

// ---------------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TAlignControlBar, TWindow)
  EV_COMMAND_AND_ENABLE(Cmd::AlignTops, Cm170, CeRefresh),
  EV_COMMAND_AND_ENABLE(Cmd::AlignBottoms, Cm171, CeSelection),
  EV_COMMAND_AND_ENABLE(Cmd::AlignMiddles, Cm172, CeSelection),
  EV_COMMAND_AND_ENABLE(Cmd::AlignLefts, Cm173, CeSelection),
  EV_COMMAND_AND_ENABLE(Cmd::AlignRights, Cm174, CeSelection),
  EV_COMMAND_AND_ENABLE(Cmd::AlignCentres, Cm175, CeSelection),
  EV_COMMAND_AND_ENABLE(Cmd::SpreadAcross, Cm176, CeSelection),
  EV_COMMAND_AND_ENABLE(Cmd::SpreadDown, Cm177, CeSelection),
END_RESPONSE_TABLE;

TAlignControlBar::TAlignControlBar(int id, const std::string& title, TWindow* frame)
    : TKadroControlBar(frame, id, title, {170, 171, 172, 173, 174, 175, 176, 177}) {}

// Takes up the active child before answering for its own button. A child without a label view
// counts as none, which makes CurrentLabel null and disables the button.
void TAlignControlBar::CeRefresh(TCommandEnabler& ce) {
  CurrentView = LabelViewOf(Candidate()) != nullptr ? Candidate() : nullptr;
  CeSelection(ce);
}

void TAlignControlBar::CeSelection(TCommandEnabler& ce) {
  // Nothing lines up in layout mode, on an edit-locked label or during a print run.
  TLabel* label = CurrentLabel();
  ce.Enable(label != nullptr && !label->GetSelection().Empty() && CurrentViewEditable(false));
}

// Maps a button id to its alignment flag and adds 0x1000 while Ctrl is down: 173 with Ctrl gives
// 0x10 | 0x1000 = 0x1010. The range check must stay ahead of the table access, and an id outside
// 170 to 177 gives 0.
unsigned TAlignControlBar::AlignFlags(UINT id, bool control) {
  static constexpr unsigned kFlags[8] = {0x1, 0x4, 0x2, 0x10, 0x40, 0x20, 0x80, 0x8};
  if (id < 170 || id > 177) return 0;
  return kFlags[id - 170] | (control ? 0x1000u : 0u);
}

void TAlignControlBar::CmAlign(UINT id) {
  TLabel* label = CurrentLabel();
  if (label == nullptr || !CurrentViewEditable(false)) return;
  // A negative key state means that the key is held down.
  const unsigned flags = AlignFlags(id, kadro::platform::GetKeyState(VK_CONTROL) < 0);
  // CurrentView cannot be null here, because CurrentLabel returned a label through it.
  TWindow* view = CurrentView->GetClientWindow();
  // The selection's area in the window: the label measures it on its whole canvas.
  const auto shown = [&] {
    RECT r = label->GetSelectionRect(true);
    if (auto* labelView = dynamic_cast<kadroView*>(view)) {
      const POINT o = labelView->GetScrollOffset();
      // Canvas to window coordinates: a left edge at 500 with the view scrolled by 200 is drawn at
      // 300.
      r = RECT{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
    }
    return r;
  };
  // Invalidated both before and after the move, with the area measured anew each time. Without the
  // first call the objects' old places would not be marked for repainting, without the second
  // their new ones.
  if (view != nullptr) view->InvalidateRect(shown(), true);
  label->AlignSelectedObjects(flags);
  label->UpdateObjects();
  if (view != nullptr) view->InvalidateRect(shown(), true);
  if (auto* doc = dynamic_cast<kadroDocument*>(label->GetDocument())) doc->SetDirty(true);
  kadroChild::ShowModifiedMark(CurrentView, true);
}

// ---------------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TDBControlBar, TWindow)
  EV_COMMAND_ENABLE(Cmd::NewConnection, CeRefresh),
  EV_COMMAND_AND_ENABLE(Cmd::RemoveConnection, CmRemoveConnection, CeRemoveConnection),
  EV_COMMAND(Cmd::NewConnection, CmNewConnection),
END_RESPONSE_TABLE;

namespace {

// The first database function of a label (a database look-up is of kind 4).
TOperator* FirstDatabaseFunction(TLabel& label) {
  // With several look-ups on the label, the bar shows and removes only the first in list order.
  for (TOperator* op : label.Functions.All())
    if (op->OperatorKind == 4) return op;
  return nullptr;
}

}  // namespace

TDBControlBar::TDBControlBar(int id, const std::string& title, TWindow* frame)
    : TKadroControlBar(frame, id, title, {507, 506, 512, 502, 513, 504, 503, 184, 717, 180, 181, 182, 183}) {}

// Besides letting go of the window, empties the list and forgets the function, as ShownDatabase is
// a plain pointer into the label being left.
void TDBControlBar::DetachView() {
  TKadroControlBar::DetachView();
  tb::KBarsDBBarClearList();
  ShownDatabase = nullptr;
}

void TDBControlBar::FillDatabaseList() {
  tb::KBarsDBBarClearList();
  ShownDatabase = nullptr;
  TLabel* label = CurrentLabel();
  if (label != nullptr) ShownDatabase = FirstDatabaseFunction(*label);
  if (ShownDatabase != nullptr) {
    tb::KBarsDBBarAddDB(ShownDatabase->GetName(), 0);
    tb::KBarsDBBarSetSelString(ShownDatabase->GetName());
  } else {
    tb::KBarsDBBarSetSelIndex(-1);
  }
}

void TDBControlBar::CeRefresh(TCommandEnabler& ce) {
  kadroChild* candidate = EditableCandidate(false);
  if (candidate == nullptr) {
    // Detaches once; later passes without an editable window find CurrentView null and leave the
    // list alone.
    if (CurrentView != nullptr) DetachView();
    ce.Enable(false);
    return;
  }
  ce.Enable(true);
  // The list is refilled only for another window or on request, not at every pass.
  if (candidate == CurrentView && !RefreshRequested) return;
  CurrentView = candidate;
  FillDatabaseList();
  RefreshRequested = false;
}

void TDBControlBar::CeRemoveConnection(TCommandEnabler& ce) {
  // A window that refuses editing (an edit-locked label, layout mode, a print run) keeps its
  // connection, whether or not the bar has looked at it since.
  ce.Enable(CurrentView != nullptr && ShownDatabase != nullptr && CurrentViewEditable(false));
}

void TDBControlBar::CmRemoveConnection() {
  TLabel* label = CurrentLabel();
  if (label == nullptr || label->IsEditingInPlace() || !CurrentViewEditable(false)) return;
  // Looked up afresh instead of using ShownDatabase, which dates from the last time the list was
  // filled.
  TOperator* function = FirstDatabaseFunction(*label);
  if (function == nullptr) {
    label->ShowSelectionStatus(true);
    return;
  }
  // A function still in use is reported and kept whole: this test comes before anything is taken
  // apart.
  if (function->IsUsed(false)) {
    ExtKadroError().Clear();
    ReportError(this, Msg::ConnectionInUse);
    return;
  }
  // The outputs leave the label's variable list first, so that it does not hold pointers to them
  // once they are deleted below.
  for (TVar* out : function->OutVars) label->GetVars()->Remove(out, false);
  // The loop runs over a copy, so it does not depend on InVars staying unchanged while inputs are
  // removed.
  std::vector<TVar*> inputs(function->InVars.begin(), function->InVars.end());
  for (TVar* in : inputs) function->RemoveInput(in);
  function->InVars.Flush();
  // Copied before the flush, which would otherwise lose the pointers still to be deleted. Flushing
  // before deleting leaves the function without pointers to dead variables when it is destroyed
  // itself.
  std::vector<TVar*> outputs(function->OutVars.begin(), function->OutVars.end());
  function->OutVars.Flush();
  for (TVar* out : outputs) delete out;
  // Detach hands over ownership and the reset destroys the function at once, so the pointer must
  // not be used after this.
  std::unique_ptr<TOperator> gone = label->Functions.Detach(function);
  gone.reset();
  // Until this call ShownDatabase may still point to the destroyed function. If the label has
  // another look-up, that one is shown next.
  FillDatabaseList();
  if (auto* doc = dynamic_cast<kadroDocument*>(label->GetDocument())) doc->SetDirty(true);
  kadroChild::ShowModifiedMark(CurrentView, true);
  label->ShowSelectionStatus(true);
}

void TDBControlBar::CmNewConnection() {
  TLabel* label = CurrentLabel();
  if (label == nullptr || label->IsEditingInPlace() || !CurrentViewEditable(false)) return;
  // The dialog is only the set-up's context: it is never shown.
  TDBSelDialog dialog(this, label);
  dialog.CreateDatabaseConnection();
  // Filled from what the label holds now, so the list is right whether or not the set-up added a
  // function.
  FillDatabaseList();
  // The connection's windows took the activation: the label window takes it back.
  ActivateLabelWindow(CurrentView->GetHandle());
  if (auto* doc = dynamic_cast<kadroDocument*>(label->GetDocument())) doc->SetDirty(true);
  kadroChild::ShowModifiedMark(CurrentView, true);
  label->ShowSelectionStatus(true);
}
