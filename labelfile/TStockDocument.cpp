#include "labelfile/TStockDocument.h"

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "platform/core/FileAttributes.h"
#include "platform/framework/TXOwl.h"
#include "services/ErrorReport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr int kStockWithoutPrinter = 1261;
constexpr int kStockFileUnavailable = 1017;
constexpr unsigned kNoPrinterForLabel = 4104;

}  // namespace

TStockDocument::TStockDocument(TDocument*, kadroDocManager* manager) : TCommonDocData(true), manager_(manager) {
  Label->Document = this;
}

bool TStockDocument::InitDoc() {
  const std::string& path = GetDocPath();
  if (Label != nullptr && path.empty() && Label->GetPrinter().GetErrorCode() == static_cast<int>(kNoPrinterForLabel)) {
    ReportError(nullptr, kStockWithoutPrinter);
    return false;
  }
  bool readOnlyFile = false;
  if (!path.empty()) {
    const DWORD attributes = GetFileAttributes(path);
    readOnlyFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  }
  readOnly_ = readOnlyFile || (manager_ != nullptr && manager_->bReadOnlyOpen);
  return true;
}

bool TStockDocument::Open(int, const std::string& path) {
  std::ifstream file(path.empty() ? GetDocPath() : path, std::ios::binary);
  if (!file) {
    ReportError(nullptr, kStockFileUnavailable);
    return false;
  }
  std::stringstream in;
  in << file.rdbuf();
  Label->AttachInStream(&in, 0);
  bool ok = false;
  try {
    ok = Label->Read();
  } catch (const TXOwl& e) {
    ReportError(nullptr, static_cast<int>(e.GetErrorCode()));
  }
  Label->AttachInStream(nullptr, 0);
  open_ = ok;
  dirty_ = false;
  return ok;
}

bool TStockDocument::Commit(bool) {
  std::stringstream out;
  Label->AttachOutStream(&out, 0);
  bool ok = false;
  try {
    ok = Label->Write();
  } catch (const TXOwl& e) {
    ReportError(nullptr, static_cast<int>(e.GetErrorCode()));
  }
  Label->AttachOutStream(nullptr, 0);
  // A stock that could not be written stays modified, so that closing it still asks.
  if (!ok) return false;
  const std::string& path = GetDocPath();
  const std::string temporary = path + ".saving";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file || !(file << out.rdbuf()) || !file.flush()) {
      ReportError(nullptr, kStockFileUnavailable);
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    ReportError(nullptr, kStockFileUnavailable);
    return false;
  }
  dirty_ = false;
  return true;
}
