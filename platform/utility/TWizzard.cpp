#include "platform/utility/TWizzard.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"
#include "platform/gdi/WinGdi.h"

#include <algorithm>
#include <cstdint>

namespace {

std::shared_ptr<const TBitmap> LoadPicture(const TModule* own, unsigned id) {
  if (id == 0) return nullptr;
  // A language module may bring a picture of its own (one with words on it) in the program's
  // place.
  if (own)
    if (auto picture = own->LoadBitmap(id)) return picture;
  // The wizards' pictures carry no words: the program's own module holds them for every language.
  return TModule::ProgramPictures().LoadBitmap(id);
}

}  // namespace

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

void TWizzard::PageEntered(int) {
  ChangeProperty();
  // The new page may have another picture.
  if (!IsDialogMode()) InvalidateRect(PictureColumn(), true);
}

TWizzardSection TWizzard::GetV3Controls(int page) const {
  // A wizard of one section heads every page with it.
  const size_t at = sections_.size() == 1 ? 0 : static_cast<size_t>(page);
  return page >= 0 && at < sections_.size() ? sections_[at] : TWizzardSection{};
}

std::shared_ptr<const TBitmap> TWizzard::PagePicture(int page) {
  const TModule* own = GetModule();
  const unsigned id = GetV3Controls(page).picture;
  if (auto picture = LoadPicture(own, id != 0 ? id : GetBitmapID(page))) return picture;
  return LoadPicture(own, CommonBitmapId);
}

RECT TWizzard::PictureColumn() const {
  const TListBox* list = CategoryList();
  return RECT{list->Attr.X, list->Attr.Y, list->Attr.X + list->Attr.W, list->Attr.Y + list->Attr.H};
}

RECT TWizzard::FitPicture(const RECT& column, int width, int height) {
  const LONG cw = column.Width(), ch = column.Height();
  if (width <= 0 || height <= 0 || cw <= 0 || ch <= 0) return RECT{};
  // Whichever side meets the column first decides the scale; the other follows the picture's
  // proportions.
  LONG w = cw, h = ch;
  if (static_cast<int64_t>(cw) * height <= static_cast<int64_t>(ch) * width)
    h = std::max<LONG>(1, static_cast<LONG>(static_cast<int64_t>(cw) * height / width));
  else
    w = std::max<LONG>(1, static_cast<LONG>(static_cast<int64_t>(ch) * width / height));
  const LONG x = column.left + (cw - w) / 2, y = column.top + (ch - h) / 2;
  return RECT{x, y, x + w, y + h};
}

void TWizzard::Paint(TDC& dc, bool erase, const RECT& rect) {
  TPagedDialog::Paint(dc, erase, rect);
  // Shown as one dialog, the category list stands in the column.
  if (IsDialogMode() || GetCurrentPage() < 0 || GetCurrentPage() >= GetPageCount()) return;
  const std::shared_ptr<const TBitmap> picture = PagePicture(GetCurrentPage());
  if (!picture) return;
  const RECT box = FitPicture(PictureColumn(), picture->Width(), picture->Height());
  if (box.IsEmpty()) return;
  TBitmap copy = *picture;
  TMemoryDC memory(dc);
  memory.SelectObject(copy);
  const int mode = dc.SetStretchBltMode(HALFTONE);
  dc.StretchBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, memory, 0, 0, copy.Width(),
                copy.Height(), SRCCOPY);
  dc.SetStretchBltMode(mode);
  memory.RestoreBitmap();
}

unsigned TWizzard::HeaderTextId(int page) const {
  if (!IsDialogMode() && page >= 0) {
    if (const unsigned title = GetV3Controls(page).title; title != 0) return title;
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
