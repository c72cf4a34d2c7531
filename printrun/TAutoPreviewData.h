// The print-job log: when the application names a log file, every print run appends one entry
// per group of identical labels (the label, the printer, the values of the label's variables and
// how many labels), merging consecutive groups that are alike into one entry.
#pragma once

#include "platform/utility/TKadroContents.h"

#include <string>
#include <vector>

class TLabel;

// The application's automation setting that names the log file; empty: no log is written.
extern std::string AutoPreviewDataFile;

class TAutoPreviewData {
 public:
  TAutoPreviewData(std::string fileName, TLabel* label);
  // Writes the pending entry.
  ~TAutoPreviewData();
  TAutoPreviewData(const TAutoPreviewData&) = delete;
  TAutoPreviewData& operator=(const TAutoPreviewData&) = delete;

  // A group of n labels: added to the pending entry when everything else is equal, else the
  // pending entry is written and this one becomes pending.
  void Add(const std::string& labelText, const std::string& printerText, const TKadroContents& values, int n);
  void Flush();

  // A run's groups wait with the other groups of their page until the page is printed, so that
  // a run that ends in the middle of a page logs only the labels it printed. A group of n labels
  // planned from a position of the page over a number of positions (its copies are spread over
  // them).
  void AddPlanned(const std::string& labelText, const std::string& printerText, const TKadroContents& values, int n,
                  int position, int positions);
  // The page planned so far was printed: its groups are added, in order.
  void CommitPage();
  // The labels of the page from this position on were not printed: their groups are dropped, a
  // group that began before it keeps the labels of its positions before it.
  void DropFrom(int position);

  std::string LabelName;
  std::string PrinterName;
  TKadroContents Values;
  int Quantity = 0;
  bool Written = true;
  std::string FileName;
  TLabel* Label = nullptr;

 private:
  struct PlannedGroup {
    std::string LabelName, PrinterName;
    TKadroContents Values;
    int Quantity = 0, Position = 0, Positions = 1;
  };
  std::vector<PlannedGroup> page_;
};
