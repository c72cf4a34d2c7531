// The print-job log: when the application names a log file, every print run appends one entry
// per group of identical labels (the label, the printer, the values of the label's variables and
// how many labels), merging consecutive groups that are alike into one entry.
#pragma once

#include "platform/utility/TKadroContents.h"

#include <string>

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

  std::string LabelName;
  std::string PrinterName;
  TKadroContents Values;
  int Quantity = 0;
  bool Written = true;
  std::string FileName;
  TLabel* Label = nullptr;
};
