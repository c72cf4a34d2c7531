// The document of a stock file (".stk"): a sheet of label stock held in a label marked as a
// stock, stored as the one plain stream the label writer writes to its first sub-stream.
//
// A save writes the stream into a file beside the old one and renames it over the old one only
// after a good write: a writer or a disk that fails leaves the old file as it was, and the stock
// modified.
#pragma once

#include "labelfile/TCommonDocData.h"
#include "platform/framework/TDocManager.h"

#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>

class kadroDocManager;
class TStockDocument;

// One file opened for one read or one write; attached to its document while it lives.
class TStockStreamBase {
 public:
  TStockStreamBase(TStockDocument& doc, const std::string& path, int mode);
  virtual ~TStockStreamBase();
  TStockStreamBase(const TStockStreamBase&) = delete;
  TStockStreamBase& operator=(const TStockStreamBase&) = delete;
  bool IsGood() const { return opened_; }

 protected:
  std::filebuf buffer_;

 private:
  TStockDocument& doc_;
  bool opened_ = false;
};

class TStockInStream : public TStockStreamBase, public std::istream {
 public:
  TStockInStream(TStockDocument& doc, const std::string& path, int mode)
      : TStockStreamBase(doc, path, mode), std::istream(&buffer_) {}
};

class TStockOutStream : public TStockStreamBase, public std::ostream {
 public:
  TStockOutStream(TStockDocument& doc, const std::string& path, int mode)
      : TStockStreamBase(doc, path, mode), std::ostream(&buffer_) {}
  // Flushes and closes the file; false when anything of the write failed.
  bool Finish();
};

class TStockDocument : public TDocument, public TCommonDocData {
 public:
  // Open modes: read and write (binary) for one stream; the document's own modes.
  static constexpr int ReadMode = 0x81;
  static constexpr int WriteMode = 0x82;
  static constexpr int ReadOnlyOpenMode = 0x1001;
  static constexpr int ReadWriteOpenMode = 0x1003;

  explicit TStockDocument(TDocument* parent = nullptr, kadroDocManager* manager = nullptr);
  // The views read the stock's label, which goes before the base document's destructor runs.
  ~TStockDocument() override { DeleteViews(); }

  // mode 0: the document's open mode. None without the read (write) bit or when the file does
  // not open; a good output stream marks the document modified.
  std::unique_ptr<TStockInStream> InStream(int mode, const std::string& path);
  std::unique_ptr<TStockOutStream> OutStream(int mode, const std::string& path);

  // A new stock without a path fails while its label has no printer (message 1261). The open
  // mode is read-only while the manager opens read-only, or when this user may not write the
  // file.
  bool InitDoc() override;
  // Reads the label from the file; a file that does not open raises message 1017.
  bool Open(int mode, const std::string& path = std::string()) override;
  bool Commit(bool force) override;
  bool Revert(bool clear);
  bool SetDocPath(const std::string& path) override;
  std::string GetTitle() const override { return title_; }
  bool IsOpen() const override { return attached_ > 0; }
  bool Close() override { return true; }
  bool IsDirty() const override { return dirty_; }
  void SetDirty(bool dirty) override { dirty_ = dirty; }
  bool IsReadOnly() const { return (openMode_ & 2) == 0; }
  int GetOpenMode() const { return openMode_; }
  // The properties of the class library's base document.
  int PropertyCount() const { return 5; }

  // Test seam for a disk that fails: when set and answering true, the save's file write counts as
  // failed after the data went into it.
  static inline std::function<bool()> WriteFault;

 private:
  friend class TStockStreamBase;
  kadroDocManager* manager_;
  int attached_ = 0;
  bool dirty_ = false;
  int openMode_ = ReadWriteOpenMode;
  std::string title_;
  // The file the open mode was decided for.
  std::string openedPath_;
};
