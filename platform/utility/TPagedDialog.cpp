/*
 * Runs a dialog whose pages all exist at once and are switched by showing and hiding their
 * controls. Create loads each page's block into controls_, which runs parallel to pages_, and
 * SetupWindow then fills the category list and shows the current page. A picked row goes through
 * CategoryNotify to SelectPage, which moves current_ and has ShowCurrentPage bring controls,
 * header and list selection in line.
 */
#include "platform/utility/TPagedDialog.h"

#include "platform/framework/Messages.h"
#include "platform/framework/TModule.h"

#include <algorithm>
#include <optional>

DEFINE_RESPONSE_TABLE1(TPagedDialog, THelpDialog)
EV_CHILD_NOTIFY(TPagedDialog::CategoryListId, LBN_SELCHANGE, EvCategoryChange),
END_RESPONSE_TABLE;

// pages_ is declared before controls_, so it already holds the moved table when controls_ is sized
// from it.
TPagedDialog::TPagedDialog(TWindow* parent, std::vector<TWizzardCategory> pages, unsigned resId, TModule* module)
    : THelpDialog(parent, resId, module), pages_(std::move(pages)), controls_(pages_.size()) {
  categoryList_ = new TListBox(this, CategoryListId);
  header_ = new TStatic(this, HeaderId);
}

bool TPagedDialog::Create() {
  if (IsWindow()) return true;
  // The pages first: a control bound by the derived dialog takes its page block's place before
  // the frame is laid out, and every page's controls exist when the transfer runs.
  if (TModule* module = GetModule()) {
    for (size_t p = 0; p < pages_.size(); ++p) {
      const kadro::platform::DialogResource* block = module->LoadNamedDialog(pages_[p].name);
      // A page whose block is not found keeps an empty control list, so page indexes still match.
      if (block) controls_[p] = ApplyControls(*block, PageLeft, PageTop);
    }
  }
  return THelpDialog::Create();
}

int TPagedDialog::PageOf(const TWindow* control) const {
  for (size_t p = 0; p < controls_.size(); ++p)
    if (std::find(controls_[p].begin(), controls_[p].end(), control) != controls_[p].end()) return static_cast<int>(p);
  return -1;
}

unsigned TPagedDialog::GetHelpTopic() const {
  // A page with help topic 0 falls back to the dialog's own topic.
  if (current_ >= 0 && current_ < GetPageCount() && pages_[static_cast<size_t>(current_)].help != 0)
    return pages_[static_cast<size_t>(current_)].help;
  return THelpDialog::GetHelpTopic();
}

void TPagedDialog::SetupWindow() {
  THelpDialog::SetupWindow();
  categoryList_->ClearList();
  TModule* module = GetModule();
  for (size_t p = 0; p < pages_.size(); ++p) {
    std::optional<std::string> text = module ? module->LoadString(pages_[p].number) : std::nullopt;
    const int row = categoryList_->AddString(text ? *text : pages_[p].name);
    // Each row carries its page index, and both CategoryNotify and ShowCurrentPage go by it, so
    // neither depends on rows standing in page order.
    categoryList_->SetItemData(row, static_cast<uint32_t>(p));
  }
  categoryList_->ShowWindow(ShowsCategories() ? SW_SHOW : SW_HIDE);
  ShowCurrentPage();
}

void TPagedDialog::SelectPage(int page) {
  // Asking for the current page ends here, so the PageLeaving and PageEntered hooks run only on a
  // real change. PageLeaving still sees the old page in current_, PageEntered the new one.
  if (page < 0 || page >= GetPageCount() || page == current_) return;
  PageLeaving(current_);
  current_ = page;
  ShowCurrentPage();
  PageEntered(current_);
}

void TPagedDialog::ShowCurrentPage() {
  for (size_t p = 0; p < controls_.size(); ++p)
    for (TWindow* c : controls_[p]) c->ShowWindow(static_cast<int>(p) == current_ ? SW_SHOW : SW_HIDE);
  ShowHeader();
  for (int row = 0; row < categoryList_->GetCount(); ++row)
    if (categoryList_->GetItemData(row) == static_cast<uint32_t>(current_)) categoryList_->SetSelIndex(row);
}

void TPagedDialog::ShowHeader() {
  if (current_ < 0 || current_ >= GetPageCount()) return;
  TModule* module = GetModule();
  const unsigned id = HeaderTextId(current_);
  std::optional<std::string> text = module && id != 0 ? module->LoadString(id) : std::nullopt;
  header_->SetText(text ? *text : std::string());
}

void TPagedDialog::TakePlaceOf(TWindow* control, int blockId) {
  TWindow* stand = ChildWithId(blockId);
  if (control == nullptr || stand == nullptr || stand == control) return;
  for (std::vector<TWindow*>& page : controls_)
    std::replace(page.begin(), page.end(), stand, control);
  TakeTemplatePlace(control, stand);
  stand->ShowWindow(SW_HIDE);
}

void TPagedDialog::CategoryNotify() {
  const int row = categoryList_->GetSelIndex();
  if (row >= 0) SelectPage(static_cast<int>(categoryList_->GetItemData(row)));
}

void TPagedDialog::SelectCatWithFocus() {
  TWindow* focus = TWindow::GetFocus();
  // Climbs from the focused window towards the dialog, because the focus may sit in a child of a
  // page's control. With no focus, or focus on a frame control, the page stays.
  for (TWindow* w = focus; w && w != this; w = w->GetParent()) {
    const int page = PageOf(w);
    if (page >= 0) {
      SelectPage(page);
      return;
    }
  }
}
