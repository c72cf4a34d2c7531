/*
 * Shows which labels the simulated sheet holds and turns a button press or the timer into a result
 * id and a SimulationState. The constructor sets the state to 1, and Leave replaces it with 0 for
 * a step to another sheet, 2 for the print dialog or 3 for printing. A step closes the dialog, so
 * one instance serves one sheet. The auto-advance flag and the window corner are references to the
 * caller's variables, which lets them carry over to the next instance.
 */
#include "designwin/TSimulateDialog.h"

#include "label/TLabel.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TControl.h"
#include "services/TPrintOptions.h"
#include "printrun/TPrintRunner.h"
#include "printrun/TProduction.h"
#include "services/StringResources.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr unsigned kStopCaption = 7829;
constexpr unsigned kCloseCaption = 7848;

// The sides of a sheet are the label's pages (front and back), the ones the run walks; its two
// colours print together on each side and are no side of their own.
int SidesOf(const TLabel& label) { return std::max(1, label.Settings.PlaneCount); }
bool HasSeparatorOption(const TLabel& label) { return label.Batch.Leading || label.Batch.Trailing; }

// Formats with fewer placeholders ignore the surplus numbers, and text beyond 63 characters is
// cut.
std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

TSimulateDialog::TSimulateDialog(TWindow* parent, TLabel* label, int last, int previousShown, int positions,
                                 TPrintOptions* options, TProduction* production, bool& autoAdvance, POINT& corner,
                                 int runMode)
    : TDialog(parent, ResourceId),
      label_(label),
      last_(last),
      previousShown_(previousShown),
      positions_(positions),
      options_(options),
      production_(production),
      autoAdvance_(autoAdvance),
      corner_(corner),
      runMode_(runMode) {
  options_->SimulationState = 1;
  // The template of the language module places them; these are their texts without one.
  new TStatic(this, IdLabels);
  new TStatic(this, IdQuantity);
  new TStatic(this, IdSpare);
  new TButton(this, IdPrevious, "< Previous");
  new TButton(this, IdNext, "Next >", true);
  new TButton(this, IdAutoAdvance, "Auto");
  new TButton(this, IdBackToPrint, "Print dialog");
  new TButton(this, IdPrint, "Print");
  new TButton(this, IDCANCEL, "Cancel");
}

TSimulateDialog::~TSimulateDialog() {
  // Leaving by a button while the pages advance does not stop the timer, so it is stopped here.
  // The flag is read through the reference, so the caller's variable must still exist.
  if (autoAdvance_ && timerId_ != 0) KillTimer(timerId_);
}

bool TSimulateDialog::IsFirstPage() const {
  // The first sheet of a run: nothing shown before it, on the first side.
  return previousShown_ < 1 && label_->GetSettings().CurrentPlane <= 1;
}

int TSimulateDialog::SideOfPositionZero() const {
  // With a leading separator, states 1 and 3 move up by one, from 1 and 2 to 2 and 3, while state
  // 2 gives 1 either way. Other states give 255.
  const bool leading = label_->Batch.Leading;
  switch (production_->GetPositionState(0)) {
    case 1: return leading ? 2 : 1;
    case 2: return 1;
    case 3: return leading ? 3 : 2;
    default: return 255;
  }
}

std::string TSimulateDialog::LabelsText() const {
  const int side = label_->GetSettings().CurrentPlane;
  // With a single position the text is one number, followed by the side in brackets when there are
  // several sides or a separator option.
  if (positions_ < 2) {
    if (SidesOf(*label_) > 1 && !HasSeparatorOption(*label_)) return Format("%d (%d)", last_, side);
    if (HasSeparatorOption(*label_)) return Format("%d (%d)", last_, SideOfPositionZero());
    return Format("%d", last_);
  }
  // The range starts after the labels already shown: previousShown_ 4 and last_ 8 give "5 - 8".
  // The corrections keep the start at 1 or more and not beyond a positive last_, so 0 and 0 give
  // "1 - 1", and 5 with a last_ of 3 gives "3 - 3".
  int first = previousShown_ + 1;
  if (last_ < 1 && previousShown_ < 1) first = last_;
  if (first < 1) first = 1;
  if (last_ > 0 && last_ < first) first = last_;
  return Format("%d - %d", first, last_ == 0 ? first : last_);
}

void TSimulateDialog::SetupWindow() {
  TDialog::SetupWindow();
  // The dialog's bottom-right corner where the last one was left.
  const RECT r = GetWindowRect();
  // The corner is the bottom right, so the size is subtracted: a corner of (1000, 700) and a 300
  // by 200 window put the top left at (700, 500). Dialogs of different sizes thus still share that
  // corner.
  MoveWindow(corner_.x - r.Width(), corner_.y - r.Height(), r.Width(), r.Height());
  if (TWindow* labels = ChildWithId(IdLabels)) labels->SetCaption(LabelsText());
  // The end state: the run's last labels are on this sheet.
  if (options_->ProdKind != 0) {
    if (TWindow* w = ChildWithId(IdQuantity)) w->EnableWindow(false);
    if (TWindow* w = ChildWithId(IdSpare)) w->EnableWindow(false);
    // Run mode 3 rules out the end state in this branch and in the other one.
    endState_ = runMode_ != 3 && production_->DataEnded && options_->ProdKind == 2;
  } else {
    if (TWindow* w = ChildWithId(IdQuantity)) w->SetCaption(Format("%d", options_->Quantity));
    const int counted = production_->SeparatorCounted, added = production_->AddedLabels;
    endState_ = SimulationPageIsLast(*label_) && runMode_ != 3 &&
                ((last_ == options_->Quantity && counted >= added) || counted == added);
  }
  // Nothing follows the last sheet, so both ways forward are disabled and the auto-advance below
  // is not started. The caller's flag stays as it was.
  if (endState_) {
    if (TWindow* w = ChildWithId(IDCANCEL)) w->SetCaption(LoadResString(kCloseCaption));
    if (TWindow* w = ChildWithId(IdNext)) w->EnableWindow(false);
    if (TWindow* w = ChildWithId(IdAutoAdvance)) w->EnableWindow(false);
  }
  if (IsFirstPage())
    if (TWindow* w = ChildWithId(IdPrevious)) w->EnableWindow(false);
  // The template's caption must be read before SetAutoAdvance(true) overwrites it, because it is
  // put back when the advance stops.
  if (TWindow* w = ChildWithId(IdAutoAdvance)) advanceCaption_ = w->GetCaption().substr(0, 32);
  stopCaption_ = LoadResString(kStopCaption).substr(0, 32);
  if (stopCaption_.empty()) stopCaption_ = advanceCaption_;
  if (autoAdvance_ && !endState_) SetAutoAdvance(true);
}

void TSimulateDialog::SetAutoAdvance(bool on) {
  TWindow* button = ChildWithId(IdAutoAdvance);
  if (on) {
    timerId_ = SetTimer(ResourceId, AdvanceMs);
    // SetTimer returns 0 on failure. The flag then drops to false and the button keeps its
    // caption.
    autoAdvance_ = timerId_ != 0;
    if (autoAdvance_ && button != nullptr) {
      button->SetCaption(stopCaption_);
      button->SetFocus();
    }
    return;
  }
  autoAdvance_ = false;
  if (timerId_ != 0) KillTimer(timerId_);
  timerId_ = 0;
  if (button != nullptr) button->SetCaption(advanceCaption_);
}

void TSimulateDialog::Leave(int id, int state) {
  // The rectangle has to be read while the window still exists, so this comes before Destroy.
  // SetupWindow of the next dialog uses the corner.
  const RECT r = GetWindowRect();
  corner_ = POINT{r.right, r.bottom};
  options_->SimulationState = state;
  Destroy(id);
}

void TSimulateDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  switch (id) {
    case IdAutoAdvance: SetAutoAdvance(!autoAdvance_); return;
    case IdNext: Leave(IdNext, 0); return;
    case IdPrevious: Leave(IdPrevious, 0); return;
    case IdBackToPrint: Leave(IdBackToPrint, 2); return;
    case IdPrint: Leave(IdPrint, 3); return;
    // Cancel bypasses Leave, so SimulationState keeps the constructor's 1 and the corner is not
    // stored.
    case IDCANCEL: Destroy(IDCANCEL); return;
    default: TDialog::EvCommand(id, control, notifyCode);
  }
}

LRESULT TSimulateDialog::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // KillTimer does not remove a WM_TIMER that is already queued. The test for a non-zero id keeps
  // such a late message from turning the page after the user pressed stop.
  if (msg == WM_TIMER && timerId_ != 0 && wParam == timerId_) {
    // Auto-advance: the next sheet, as if the user pressed next.
    if (autoAdvance_) KillTimer(timerId_);
    // Only the id is cleared, so the destructor does not stop the timer again. autoAdvance_ stays
    // true, and the next dialog given the same flag goes on advancing.
    timerId_ = 0;
    Leave(IdNext, 0);
    return 0;
  }
  return TDialog::HandleMessage(msg, wParam, lParam);
}
