#include "platform/utility/TWizzard.h"

#include "platform/framework/Messages.h"

DEFINE_RESPONSE_TABLE1(TWizzard, TPagedDialog)
EV_CHILD_NOTIFY(TWizzard::ShowModeId, BN_CLICKED, EvShowModeClicked),
EV_CHILD_NOTIFY(TWizzard::OpenDialogId, BN_CLICKED, EvOpenDialogClicked),
EV_COMMAND(TWizzard::BackId, EvBack),
EV_COMMAND(TWizzard::NextId, EvNext),
EV_COMMAND(TWizzard::FinishId, EvFinish),
EV_COMMAND(IDCANCEL, EvCancel),
END_RESPONSE_TABLE;

TWizzard::TWizzard(TWindow* parent, std::vector<TWizzardCategory> pages, std::vector<TWizzardSection> sections,
                   unsigned resId, TModule* module, int classNumber)
    : TPagedDialog(parent, std::move(pages), resId, module), sections_(std::move(sections)), classNumber_(classNumber) {
  Build();
}

TWizzard::TWizzard(TWindow* parent, const TWizzardCategory& category, const TWizzardSection& section,
                   unsigned bitmapId, unsigned resId, TModule* module, int classNumber)
    : TPagedDialog(parent, {category}, resId, module), sections_{section}, bitmapId_(bitmapId),
      classNumber_(classNumber) {
  Build();
}

void TWizzard::Build() {
  if (sections_.empty()) sections_.emplace_back();
  showMode_ = new TCheckBox(this, ShowModeId);
  openDialog_ = new TCheckBox(this, OpenDialogId);
  back_ = new TButton(this, BackId);
  next_ = new TButton(this, NextId);
  finish_ = new TButton(this, FinishId);
}

void TWizzard::SetupWindow() {
  TPagedDialog::SetupWindow();
  // The box says "show as a wizard": checked while the pages come one by one.
  showMode_->SetCheck(IsDialogMode() ? BF_UNCHECKED : BF_CHECKED);
  back_->ShowWindow(IsDialogMode() ? SW_HIDE : SW_SHOW);
  next_->ShowWindow(IsDialogMode() ? SW_HIDE : SW_SHOW);
  // The frame's second box is the welcome wizard's "show at start"; a wizard that gives it a
  // meaning (its CBOpenDialogClicked) shows it again, the others would offer a box that does
  // nothing.
  openDialog_->ShowWindow(SW_HIDE);
  ChangeProperty();
}

void TWizzard::HideCheckBoxes(bool showMode, bool openDialog) {
  if (showMode) showMode_->ShowWindow(SW_HIDE);
  if (openDialog) openDialog_->ShowWindow(SW_HIDE);
}

void TWizzard::DisableCheckBoxes(bool showMode, bool openDialog) {
  if (showMode) showMode_->EnableWindow(false);
  if (openDialog) openDialog_->EnableWindow(false);
}

bool TWizzard::CanClose() { return TPagedDialog::CanClose(); }

void TWizzard::ChangeProperty() {
  back_->EnableWindow(!IsDialogMode() && CanGoBack());
  next_->EnableWindow(!IsDialogMode() && CanGoNext());
  finish_->EnableWindow(CanFinish());
}

void TWizzard::PageEntered(int) { ChangeProperty(); }

unsigned TWizzard::HeaderTextId(int page) const {
  if (!IsDialogMode() && page >= 0) {
    // A wizard of one section heads every page with it.
    const size_t at = sections_.size() == 1 ? 0 : static_cast<size_t>(page);
    if (at < sections_.size() && sections_[at].title != 0) return sections_[at].title;
  }
  return TPagedDialog::HeaderTextId(page);
}

void TWizzard::NextClicked() {
  if (!CanGoNext()) return;
  const int from = GetCurrentPage();
  const int to = GetNextPage(from);
  if (to < 0 || to >= GetPageCount() || to == from) return;
  history_.push_back(from);
  SelectPage(to);
}

void TWizzard::PrevClicked() {
  if (!CanGoBack()) return;
  int to = GetCurrentPage() - 1;
  if (!history_.empty()) {
    to = history_.back();
    history_.pop_back();
  }
  SelectPage(to);
}

void TWizzard::FinishClicked() {
  // CloseWindow asks CanClose: a refusing wizard stays open on its page.
  if (CanFinish()) CloseWindow(IDOK);
}
