/*
 * Offers up to eight fixed-size texts in a list and returns the index of the chosen entry, not of
 * its row. SetChoices has to run before the window is set up, because that is when the entries are
 * copied into the list.
 */
#include "labelsetup/TAdvancedExport.h"

#include "platform/framework/Messages.h"

#include <algorithm>
#include <cstring>

DEFINE_RESPONSE_TABLE1(TAdvancedExport, THelpDialog)
EV_CHILD_NOTIFY(TAdvancedExport::ChoiceListId, LBN_DBLCLK, EvChoiceDblClk),
END_RESPONSE_TABLE;

TListBoxData& AdvancedExportXfer() {
  static TListBoxData record;
  return record;
}

TAdvancedExport::TAdvancedExport(TWindow* parent, unsigned resId, TModule* module) : THelpDialog(parent, resId, module) {
  list_ = new TListBox(this, ChoiceListId);
  caption_ = new TStatic(this, CaptionId);
  list_->SetTransferBuffer(&AdvancedExportXfer());
}

void TAdvancedExport::SetChoices(const Choice* choices, int count) {
  for (Choice& c : choices_) c.fill('\0');
  const int n = std::clamp(count, 0, MaxChoices);
  for (int i = 0; i < n && choices; ++i) choices_[static_cast<size_t>(i)] = choices[i];
}

void TAdvancedExport::SetupWindow() {
  THelpDialog::SetupWindow();
  list_->ClearList();
  for (size_t i = 0; i < choices_.size(); ++i) {
    const Choice& c = choices_[i];
    if (c[0] == '\0') continue;
    // An entry filled to the last byte has no terminator of its own.
    const int row = list_->AddString(std::string(c.data(), strnlen(c.data(), c.size())));
    // Empty entries get no row, so rows and entries can differ: with entries 0 and 2 filled, row 1
    // carries 2.
    list_->SetItemData(row, static_cast<uint32_t>(i));
  }
}

bool TAdvancedExport::CanClose() {
  if (!THelpDialog::CanClose()) return false;
  const int row = list_->GetSelIndex();
  if (row < 0) {
    // Without a chosen row OK is refused and the list gets the focus.
    list_->SetFocus();
    return false;
  }
  selection_ = static_cast<int>(list_->GetItemData(row));
  return true;
}
