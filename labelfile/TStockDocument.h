// The document of a stock file (".stk"): a sheet of label stock held in a label marked as a
// stock, stored as the one plain stream the label writer writes.
//
// A save builds the whole stream first and then writes the file beside the old one and renames
// it over, so a writer that fails leaves the old file as it was (and the stock modified).
#pragma once

#include "labelfile/TCommonDocData.h"
#include "platform/framework/TDocManager.h"

class kadroDocManager;

class TStockDocument : public TDocument, public TCommonDocData {
 public:
  explicit TStockDocument(TDocument* parent = nullptr, kadroDocManager* manager = nullptr);

  // A new stock without a path fails while its label has no printer (message 1261); the open
  // mode is read-only while the manager opens read-only or the file is read-only.
  bool InitDoc() override;
  bool Open(int mode, const std::string& path = std::string()) override;
  bool Commit(bool force) override;
  bool IsOpen() const override { return open_; }
  bool Close() override {
    open_ = false;
    return true;
  }
  bool IsDirty() const override { return dirty_; }
  void SetDirty(bool dirty) { dirty_ = dirty; }
  bool IsReadOnly() const { return readOnly_; }

 private:
  kadroDocManager* manager_;
  bool open_ = false;
  bool dirty_ = false;
  bool readOnly_ = false;
};
