#include "platform/dbengine/TRecordSelectDialog.h"

#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/servers/ServerDialogTemplates.h"
#include "platform/utility/TMultiListBox.h"

#include <algorithm>
#include <cstdlib>

namespace kadro::platform::dbengine {

using kadro::platform::DialogControlResource;
using kadro::platform::DialogResource;
using kadro::platform::FindDialogControl;
using kadro::platform::RemoveDialogRows;
using kadro::platform::ShiftDialogRows;

namespace {

constexpr const char* kColumnGap = "  |  ";
// Controls the template places without the dialog binding them.
constexpr int QuantityCaptionId = 109;
// A character of the dialog's font is about four dialog units wide on average.
constexpr int kUnitsPerChar = 4;

}  // namespace

TRecordSelectDialog::TRecordSelectDialog(TWindow* parent, std::vector<std::string> columns, RecordSource source,
                                         bool quantityPerRecord, DbRecordSelection initial)
    : TDialog(parent, RecordSelectTemplate, ServerDialogModule(RecordSelectTemplate)),
      columns_(std::move(columns)),
      source_(std::move(source)),
      perRecord_(quantityPerRecord),
      selection_(std::move(initial)) {
  std::string header = perRecord_ ? std::string("Labels") + kColumnGap : std::string();
  for (size_t i = 0; i < columns_.size(); ++i) header += (i ? kColumnGap : "") + columns_[i];
  // Texts and places come from the template.
  header_ = new TStatic(this, HeaderId, header);
  list_ = new TMultiListBox(this, ListId);
  if (perRecord_) {
    quantity_ = new TEdit(this, QuantityId, "1");
    setQuantity_ = new TButton(this, SetQuantityId);
  }
  new TButton(this, CheckId);
  more_ = new TButton(this, MoreId);
  new TButton(this, AllId);
  new TButton(this, NoneId);
  new TButton(this, IDOK, std::string(), true);
  new TButton(this, IDCANCEL);
}

void TRecordSelectDialog::AdaptTemplate(DialogResource& res) {
  // Without labels counted per record the row of a record's number goes, and what is below it
  // moves up.
  if (!perRecord_) {
    int top = res.cy, bottom = 0;
    for (const int id : {QuantityCaptionId, int(QuantityId), int(SetQuantityId)})
      if (const DialogControlResource* c = FindDialogControl(res, id)) {
        top = std::min(top, c->y);
        bottom = std::max(bottom, c->y + c->cy);
      }
    if (top < bottom) RemoveDialogRows(res, top, bottom);
  }
  // Many columns: their names wrap over more lines rather than widen the dialog past the screen.
  // A text the template gives two lines or more wraps in its width, and its row grows as far as
  // the display's font needs; this only gives it the lines it will likely take.
  DialogControlResource* header = FindDialogControl(res, HeaderId);
  if (header == nullptr) return;
  const int perLine = std::max(1, header->cx / kUnitsPerChar);
  const std::string& names = header_->GetCaption();
  // Characters, not bytes.
  const int length = static_cast<int>(Utf8ToUtf16(names).size());
  const int lines = std::max(1, (length + perLine - 1) / perLine);
  if (lines == 1) return;
  const int grow = header->cy * (lines - 1);
  ShiftDialogRows(res, header->y + header->cy, grow);
  header->cy += grow;
}

void TRecordSelectDialog::SetupWindow() {
  TDialog::SetupWindow();
  // The first page, and as far as the last record checked before.
  const int32_t last = selection_.Empty() ? 0 : selection_.Items().back().Row;
  do {
    if (!LoadMore()) break;
  } while (LoadedRecords() < last);
  // Records of the previous selection that the result no longer holds are dropped.
  DbRecordSelection kept;
  for (const auto& item : selection_.Items())
    if (item.Row <= LoadedRecords()) kept.Set(item.Row, item.Quantity);
  selection_ = kept;
  if (LoadedRecords() > 0) list_->SetSelIndex(0);
  for (const auto& item : selection_.Items()) ShowRow(item.Row - 1);
  ShowCurrentQuantity();
}

bool TRecordSelectDialog::LoadMore() {
  if (exhausted_) return false;
  const int before = LoadedRecords();
  for (int i = 0; i < PageSize; ++i) {
    std::vector<std::string> values;
    if (!source_ || !source_(static_cast<long>(records_.size()), values)) {
      exhausted_ = true;
      break;
    }
    values.resize(columns_.size());
    records_.push_back(std::move(values));
    if (list_ && list_->GetHandle()) list_->Add(RowText(LoadedRecords() - 1));
  }
  if (more_ && more_->GetHandle()) more_->EnableWindow(!exhausted_);
  return LoadedRecords() > before;
}

std::string TRecordSelectDialog::RowText(int row) const {
  std::string text = selection_.Has(row + 1) ? "[x] " : "[ ] ";
  if (perRecord_) {
    const int32_t q = selection_.QuantityOf(row + 1);
    text += (q > 0 ? std::to_string(q) : std::string("-")) + kColumnGap;
  }
  const auto& values = records_[static_cast<size_t>(row)];
  for (size_t i = 0; i < values.size(); ++i) text += (i ? kColumnGap : "") + values[i];
  return text;
}

void TRecordSelectDialog::ShowRow(int row) {
  if (row < 0 || row >= list_->GetCount()) return;
  const int current = list_->GetSelIndex();
  // The row's text carries its check mark and quantity.
  list_->DeleteString(row);
  list_->InsertString(RowText(row), row);
  // The row's check mark is the list's selection of it.
  list_->SetSel(row, selection_.Has(row + 1));
  list_->SetSelIndex(current);
}

void TRecordSelectDialog::Check(int row, bool on) {
  if (row < 0 || row >= LoadedRecords()) return;
  if (on)
    selection_.Set(row + 1, std::max<int32_t>(1, selection_.QuantityOf(row + 1)));
  else
    selection_.Remove(row + 1);
  ShowRow(row);
}

bool TRecordSelectDialog::IsChecked(int row) const { return selection_.Has(row + 1); }

void TRecordSelectDialog::SetQuantity(int row, int quantity) {
  if (row < 0 || row >= LoadedRecords()) return;
  if (!quantity_) return;
  list_->SetSelIndex(row);
  quantity_->Type(std::to_string(quantity));
  TakeQuantity();
}

int TRecordSelectDialog::Quantity(int row) const { return selection_.QuantityOf(row + 1); }

void TRecordSelectDialog::CheckAll(bool on) {
  if (on)
    while (LoadMore()) {
    }
  for (int row = 0; row < LoadedRecords(); ++row) {
    if (on && !selection_.Has(row + 1)) selection_.Set(row + 1, 1);
    if (!on) selection_.Remove(row + 1);
  }
  for (int row = 0; row < LoadedRecords(); ++row) ShowRow(row);
  ShowCurrentQuantity();
}

DbRecordSelection TRecordSelectDialog::Selection() const { return selection_; }

void TRecordSelectDialog::ShowCurrentQuantity() {
  if (!quantity_) return;
  const int row = list_->GetSelIndex();
  const int32_t q = row >= 0 ? selection_.QuantityOf(row + 1) : 0;
  quantity_->SetText(std::to_string(q > 0 ? q : 1));
}

void TRecordSelectDialog::TakeQuantity() {
  const int row = list_->GetSelIndex();
  if (row < 0) return;
  const long q = std::strtol(quantity_->GetText().c_str(), nullptr, 10);
  if (q < 1) {
    ShowCurrentQuantity();
    return;
  }
  selection_.Set(row + 1, static_cast<int32_t>(std::min<long>(q, DbRecordSelection::MaxQuantity)));
  ShowRow(row);
  ShowCurrentQuantity();
}

void TRecordSelectDialog::EvCommand(UINT id, HWND control, UINT notifyCode) {
  switch (id) {
    case ListId:
      if (notifyCode == LBN_SELCHANGE) {
        // A click flips a row's check mark; the quantity edit follows the current row.
        for (int row = 0; row < list_->GetCount() && row < LoadedRecords(); ++row) {
          if (list_->GetSel(row) == selection_.Has(row + 1)) continue;
          if (list_->GetSel(row))
            selection_.Set(row + 1, 1);
          else
            selection_.Remove(row + 1);
          ShowRow(row);
        }
        ShowCurrentQuantity();
        // At the end of what was read, the next page comes.
        if (list_->GetSelIndex() >= LoadedRecords() - 1) LoadMore();
      }
      return;
    case CheckId:
      if (notifyCode == BN_CLICKED && list_->GetSelIndex() >= 0)
        Check(list_->GetSelIndex(), !IsChecked(list_->GetSelIndex()));
      return;
    case SetQuantityId:
      if (notifyCode == BN_CLICKED && quantity_) TakeQuantity();
      return;
    case MoreId:
      if (notifyCode == BN_CLICKED) LoadMore();
      return;
    case AllId:
      if (notifyCode == BN_CLICKED) CheckAll(true);
      return;
    case NoneId:
      if (notifyCode == BN_CLICKED) CheckAll(false);
      return;
    default: TDialog::EvCommand(id, control, notifyCode);
  }
}

}  // namespace kadro::platform::dbengine
