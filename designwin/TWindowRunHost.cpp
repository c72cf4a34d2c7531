/*
 * Lets a print run show itself in the design window. Each call of the run is turned into a change
 * of the client's status text, of a label view's state or of a modal dialog whose answer goes back
 * to the run. The view calls find their view through one lookup and do nothing when there is none,
 * so a run also works for a label without a label view.
 */
#include "designwin/TWindowRunHost.h"

#include "designwin/TPrintFileDialog.h"
#include "designwin/TSimulateDialog.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "platform/framework/Messages.h"

// A view given at construction wins for whatever label is passed. Otherwise the cast yields null
// for a label with no view or another kind of view, so callers must test the result.
kadroView* TWindowRunHost::View(TLabel& label) const { return view_ != nullptr ? view_ : dynamic_cast<kadroView*>(label.View); }

void TWindowRunHost::ShowProgress(const std::string& text) { client_.ShowStatusText(text); }

std::string TWindowRunHost::AskPrintFile(TLabel&, const std::string& folder, const std::string& name,
                                         const char* extension) {
  // The dialog starts where the last print file went.
  const std::string start = kadroClient::LastPrintFileFolder.empty() ? folder : kadroClient::LastPrintFileFolder;
  TPrintFileDialog dialog(&client_, start, name, extension);
  // Cancel gives an empty path and leaves the remembered folder as it was.
  if (dialog.Execute() != IDOK) return {};
  const std::string path = dialog.GetPath();
  // Keeps the part before the last slash: "/out/run/a.prn" is remembered as "/out/run".
  kadroClient::LastPrintFileFolder = path.substr(0, path.find_last_of('/'));
  return path;
}

void TWindowRunHost::ShowProduction(TLabel& label, TProduction* production) {
  if (kadroView* view = View(label)) view->SetProduction(production);
}

void TWindowRunHost::ShowSimulationCount(TLabel& label, int positions) {
  if (kadroView* view = View(label)) view->SimulationCount = positions;
}

void TWindowRunHost::SimulationAdvances(TLabel& label) {
  if (kadroView* view = View(label)) view->SimulationByte = true;
}

void TWindowRunHost::SetLook(TLabel& label, TRunLook look) {
  kadroView* view = View(label);
  if (view == nullptr) return;
  // Goes back to the tool stored by an earlier call with another look. One tool is stored, so a
  // second such call in between overwrites it.
  if (look == TRunLook::Resumed) {
    view->Tool = view->PreviousTool;
    return;
  }
  // The view keeps the tool it had, to go back to; after a run it selects again, with the
  // label's selection still there as selected.
  view->PreviousTool = view->Tool;
  if (look == TRunLook::Simulating) view->Tool = ToolSimulation;
  else view->Tool = label.GetSelectionRect(false).IsEmpty() ? ToolSelect : ToolSelected;
}

void TWindowRunHost::RunEnded(TLabel& label) {
  // The progress of the run is over: the bar no longer says that it prints.
  label.MessagePaneText.clear();
  client_.ShowStatusText(std::string());
  // WM_MDIACTIVATE applies to a direct child of the MDI client, so the label's window must sit in
  // a window whose parent is this client.
  TWindow* child = label.Window != nullptr ? label.Window->GetParent() : nullptr;
  if (child != nullptr && child->GetParent() == &client_)
    client_.SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
}

TSimulationStep TWindowRunHost::AskSimulationStep(TSimulationQuestion& q) {
  TSimulateDialog dialog(q.Label.Window, &q.Label, q.Last, q.PreviousShown, q.Positions, &q.Options, &q.Production,
                         q.AutoAdvance, q.Corner, q.RunMode);
  const int code = dialog.Execute();
  if (code == TSimulateDialog::IdPrevious) return TSimulationStep::Previous;
  if (code == TSimulateDialog::IdNext) return TSimulationStep::Next;
  // Every other way out of the dialog, Cancel included, ends the stepping.
  return TSimulationStep::Leave;
}
