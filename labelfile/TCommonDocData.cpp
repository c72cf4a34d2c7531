/*
 * Gives each document its label, either the one waiting in the slot for its kind or a new one, and
 * deletes it with the document. Taking a label empties the slot, so the next document does not get
 * the same one.
 */
#include "labelfile/TCommonDocData.h"

#include "label/TLabel.h"

namespace {
TLabel* pendingLabel = nullptr;
TLabel* pendingStockLabel = nullptr;
}  // namespace

TCommonDocData::TCommonDocData(bool stock) {
  TLabel*& slot = stock ? pendingStockLabel : pendingLabel;
  if (slot != nullptr) {
    Label = slot;
    slot = nullptr;
  } else {
    Label = new TLabel(stock);
  }
}

TCommonDocData::~TCommonDocData() { delete Label; }

void TCommonDocData::SetPendingLabel(TLabel* label) { pendingLabel = label; }
void TCommonDocData::SetPendingStockLabel(TLabel* label) { pendingStockLabel = label; }
TLabel* TCommonDocData::PendingLabel() { return pendingLabel; }
TLabel* TCommonDocData::PendingStockLabel() { return pendingStockLabel; }

TLabel* TCommonViewData::GetLabel(bool refresh) const {
  TLabel* label = DocData != nullptr ? DocData->GetLabel() : nullptr;
  // Called for the pane text it renews in the label; the returned copy is not needed.
  if (label != nullptr && refresh) label->ShowPrinterName();
  return label;
}
