#include "labelfile/TStockDocument.h"

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "platform/core/FileAttributes.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TWindowView.h"
#include "platform/framework/TXOwl.h"
#include "services/ErrorReport.h"
#include "services/StringResources.h"
#include "services/TNTSecurity.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kStockWithoutPrinter = 1261;
constexpr unsigned kStockFileUnavailable = 1017;
constexpr int kNoPrinterForLabel = 4104;
constexpr unsigned kUntitledText = 32503;

// The file a save writes first: beside the target, so that the rename stays on one file system.
std::string StockSavingPath(const std::string& target) {
  const std::filesystem::path p(target);
  return (p.parent_path() / ("." + p.filename().string() + ".saving")).string();
}

int ReportedId(const TXOwl& e) { return e.ResId() != 0 ? static_cast<int>(e.ResId()) : -2; }

}  // namespace

TStockStreamBase::TStockStreamBase(TStockDocument& doc, const std::string& path, int mode) : doc_(doc) {
  std::ios::openmode how = std::ios::binary;
  if (mode & 1) how |= std::ios::in;
  if (mode & 2) how |= std::ios::out | std::ios::trunc;
  opened_ = !path.empty() && buffer_.open(path, how) != nullptr;
  ++doc_.attached_;
}

TStockStreamBase::~TStockStreamBase() {
  buffer_.close();
  --doc_.attached_;
}

bool TStockOutStream::Finish() {
  flush();
  const bool written = good();
  return buffer_.close() != nullptr && written;
}

TStockDocument::TStockDocument(TDocument*, kadroDocManager* manager) : TCommonDocData(true), manager_(manager) {
  Label->Document = this;
  SetDocPath(std::string());
}

std::unique_ptr<TStockInStream> TStockDocument::InStream(int mode, const std::string& path) {
  if (mode == 0) mode = openMode_;
  if ((mode & 1) == 0) return nullptr;
  auto stream = std::make_unique<TStockInStream>(*this, path, mode);
  if (!stream->IsGood()) return nullptr;
  return stream;
}

std::unique_ptr<TStockOutStream> TStockDocument::OutStream(int mode, const std::string& path) {
  if (mode == 0) mode = openMode_;
  if ((mode & 2) == 0) return nullptr;
  auto stream = std::make_unique<TStockOutStream>(*this, path, mode);
  if (!stream->IsGood()) return nullptr;
  dirty_ = true;
  return stream;
}

bool TStockDocument::InitDoc() {
  const std::string& path = GetDocPath();
  if (Label != nullptr && path.empty() && Label->GetPrinter().GetErrorCode() == kNoPrinterForLabel) {
    ReportError(nullptr, kStockWithoutPrinter);
    return false;
  }
  bool readOnly = false;
  if (!path.empty()) {
    const DWORD attributes = GetFileAttributes(path);
    readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // What counts is what this user may do with the file.
    DWORD rights = 0;
    if (!readOnly && TNTSecurity().GetEffectiveRights(path, rights)) readOnly = (rights & TNTSecurity::WriteRight) == 0;
  }
  openMode_ = (manager_ != nullptr && manager_->bReadOnlyOpen) || readOnly ? ReadOnlyOpenMode : ReadWriteOpenMode;
  openedPath_ = path;
  return true;
}

bool TStockDocument::Open(int, const std::string& path) {
  std::unique_ptr<TStockInStream> in = InStream(ReadMode, path.empty() ? GetDocPath() : path);
  if (!in) throw TXOwl(kStockFileUnavailable);
  Label->AttachInStream(in.get(), 0);
  bool ok = false;
  try {
    ok = Label->Read();
  } catch (const TXOwl& e) {
    ReportError(nullptr, ReportedId(e));
    ok = false;
  }
  Label->AttachInStream(nullptr, 0);
  in.reset();
  dirty_ = false;
  return ok;
}

bool TStockDocument::Commit(bool) {
  const std::string& target = GetDocPath();
  if (target.empty()) return false;
  // A stock opened read-only never writes over its own file (Save As gives it another).
  if (IsReadOnly() && target == openedPath_) return false;
  const std::string saving = StockSavingPath(target);
  std::unique_ptr<TStockOutStream> out = OutStream(WriteMode, saving);
  if (!out) {
    // Nothing was written: the old file stands and the changes are still only here.
    ReportError(nullptr, static_cast<int>(kStockFileUnavailable));
    dirty_ = true;
    return false;
  }
  Label->AttachOutStream(out.get(), 0);
  bool ok = false;
  try {
    ok = Label->Write();
  } catch (const TXOwl& e) {
    ReportError(nullptr, ReportedId(e));
    ok = false;
  }
  Label->AttachOutStream(nullptr, 0);
  const bool written = out->Finish() && !(WriteFault && WriteFault());
  out.reset();
  std::error_code ec;
  if (ok && !written) ReportError(nullptr, static_cast<int>(kStockFileUnavailable));
  if (ok && written) {
    std::filesystem::rename(saving, target, ec);
    if (ec) ReportError(nullptr, static_cast<int>(kStockFileUnavailable));
  }
  const bool saved = ok && written && !ec;
  if (!saved) std::filesystem::remove(saving, ec);
  // Only a save that reached the disk clears the modified flag: otherwise closing would lose the
  // changes unasked.
  dirty_ = !saved;
  if (saved) NotifyCommitted();
  return saved;
}

bool TStockDocument::Revert(bool) {
  dirty_ = false;
  return true;
}

bool TStockDocument::SetDocPath(const std::string& path) {
  // An untitled stock given back its empty path (a cancelled Save As) keeps the name it shows.
  const bool keepUntitledName = path.empty() && GetDocPath().empty() && !title_.empty();
  TDocument::SetDocPath(path);
  if (keepUntitledName) return true;
  if (!path.empty()) {
    title_ = GetFileTitle(path).substr(0, 260);
  } else {
    // Untitled documents count on, labels and stocks alike: no two windows show the same name.
    title_ = LoadResString(kUntitledText);
    if (manager_ != nullptr && (manager_->GetMode() & dmMDI) != 0) title_ += std::to_string(++manager_->UntitledIndex);
  }
  // The window that shows the stock takes its new name (Save As names a new stock).
  for (TView* view : GetViews()) {
    auto* window = dynamic_cast<TWindowView*>(view);
    if (window == nullptr) continue;
    window->SetCaption(title_);
    if (auto* frame = dynamic_cast<TMDIChild*>(window->GetParent())) frame->SetCaption(title_);
  }
  return true;
}
