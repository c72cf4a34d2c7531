/*
 * Collects groups of identical labels into log entries and appends them to a file. Planned groups
 * wait in page_, where DropFrom can still trim them, until CommitPage passes them to Add. Add
 * either raises the quantity of the pending entry or flushes it and starts another; Written is
 * false while an entry is pending.
 */
#include "printrun/TAutoPreviewData.h"

#include "label/TLabel.h"
#include "platform/framework/TDocManager.h"

#include <algorithm>
#include <fstream>

std::string AutoPreviewDataFile;

TAutoPreviewData::TAutoPreviewData(std::string fileName, TLabel* label)
    : FileName(std::move(fileName)), Label(label) {}

TAutoPreviewData::~TAutoPreviewData() {
  // Groups still planned here are logged as printed, so a run that broke off must call DropFrom
  // first.
  CommitPage();
  if (!Written) Flush();
}

void TAutoPreviewData::AddPlanned(const std::string& labelText, const std::string& printerText,
                                  const TKadroContents& values, int n, int position, int positions) {
  page_.push_back({labelText, printerText, values, n, position, std::max(1, positions)});
}

void TAutoPreviewData::CommitPage() {
  for (const PlannedGroup& g : page_) Add(g.LabelName, g.PrinterName, g.Values, g.Quantity);
  page_.clear();
}

void TAutoPreviewData::DropFrom(int position) {
  std::vector<PlannedGroup> kept;
  for (PlannedGroup& g : page_) {
    if (g.Position >= position) continue;
    const int printed = std::min(g.Positions, position - g.Position);
    // Keeps the share of the positions printed, rounded down: 10 labels over 4 positions from
    // position 2, cut at 5, keep 10 * 3 / 4 = 7. The product is taken in 64 bits so that it cannot
    // overflow.
    if (printed < g.Positions) g.Quantity = static_cast<int>(static_cast<long long>(g.Quantity) * printed / g.Positions);
    if (g.Quantity > 0) kept.push_back(std::move(g));
  }
  page_ = std::move(kept);
}

void TAutoPreviewData::Add(const std::string& labelText, const std::string& printerText, const TKadroContents& values,
                           int n) {
  if (!Written) {
    if (labelText == LabelName && printerText == PrinterName && values.Narrow() == Values.Narrow()) {
      Quantity += n;
      return;
    }
    Flush();
  }
  LabelName = labelText;
  PrinterName = printerText;
  Values = values;
  Quantity = n;
  Written = false;
}

void TAutoPreviewData::Flush() {
  // A label without a document keeps its entry pending.
  if (Label == nullptr || Label->GetDocument() == nullptr) return;
  {
    // One write of the whole entry at the end of the file: a reader never sees half of it.
    std::string entry = "*LABEL*=" + LabelName + "\r\n*PRINTER*=" + PrinterName + "\r\n" + Values.Narrow() +
                        "*QUANTITY*=" + std::to_string(Quantity) + "\r\n";
    std::ofstream out(FileName, std::ios::binary | std::ios::app);
    if (out) out << entry;
  }
  Written = true;
  Quantity = 0;
}
