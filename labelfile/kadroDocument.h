// The document of one label file: the compound file (".lbl") with the label's default and
// numbered streams, its previews, the OLE parts list and the summary property sets, or the text
// label (".lbt"). It holds the label through TCommonDocData.
//
// Saving never writes into the old file: the compound file is written anew beside it and renamed
// over it when everything is in (the storage's commit); the text label the same way. A save that
// fails at any point leaves the old file as it was and the document modified.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "labelfile/TCommonDocData.h"
#include "platform/core/WinTypes.h"
#include "platform/framework/TDocManager.h"
#include "platform/ole/TAutoServed.h"
#include "platform/ole/TOcDocument.h"
#include "platform/ole/TOcStorage.h"
#include "platform/utility/TKadroContents.h"
#include "printer/TSharedDevMode.h"
#include "label/TLabelDocument.h"

class TAutoObject;
class kadroDocManager;

class kadroDocument : public TDocument, public TLabelDocument, public TCommonDocData, public TAutoServed {
 public:
  // Open modes of the document.
  static constexpr DWORD ReadWriteMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED;
  static constexpr DWORD ReadOnlyMode = STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED;

  explicit kadroDocument(TDocument* parent = nullptr, kadroDocManager* manager = nullptr);
  ~kadroDocument() override;

  // The order the document manager calls them in: SetDocPath, InitDoc (which decides the text
  // form and the open mode and opens the storage), Open; Commit per save; Revert; Close.
  bool SetDocPath(const std::string& path) override;
  bool InitDoc() override;
  bool PrepareOpen();
  bool Open(int mode, const std::string& path = std::string()) override;
  bool Commit(bool force) override;
  bool Close() override;
  bool Revert(bool clear);
  bool IsOpen() const override { return open_; }
  // A storage for the current path: the file opened, else created. Null when neither works.
  TOcStorage* NewRootStorage();
  TAutoObject* CreateAutomationObject();

  // The summary property sets of the storage: write stores the label's summary texts, read
  // loads them. False without an open storage (a text label, a document not opened yet).
  bool ExchangeSummaryProperties(bool write) override;

  // The label printer's DEVMODE handed to an automation client through a named shared-memory
  // block: its size (message 1371 and 0 without one); publishing it under a new name (empty on
  // failure); taking the client's changes back (never the paper) and binding the label to its
  // printer again; releasing the block.
  long GetDevModeSize() const override;
  std::string OpenSharedDevMode() override;
  bool UpdateSharedDevMode() override;
  bool CloseSharedDevMode() override;

  bool IsDirty() const override { return dirty_; }
  void SetDirty(bool dirty) override { dirty_ = dirty; }
  std::string GetTitle() const override { return title_; }
  DWORD GetOpenMode() const override { return openMode_; }
  std::string GetPortText() const override { return PortText; }
  void SetPortText(const std::string& port) override { PortText = port; }
  bool IsReadOnly() const { return (openMode_ & 3) == STGM_READ; }
  TOcStorage* GetStorage() const { return storage_.get(); }
  TOcDocument& GetOcDocument() { return oc_; }

  // The path under which the file library knows the file, cut at its first "?".
  void SetOpenedFilePath(const std::u16string& path);
  const TKadroContents& OpenedFilePath() const { return OpenedFilePath_; }

  // Whether the file is a text label: five CR LF in its first 511 bytes and GENERAL/Magic
  // equal to "KadroLabel".
  static bool IsTextLabelFile(const std::string& path);

  // The numbered streams of the label file; an empty name: no stream of that number.
  static const std::array<const char*, 57>& StreamNames();
  // Numbers whose streams are opened when a file is read but never written.
  static bool IsNeverCreated(int n);

  std::iostream* DefaultInStream = nullptr;
  std::iostream* DefaultOutStream = nullptr;
  bool TextLabel = false;
  bool SessionRunning = false;
  // The automation connection that began the running session (0: none, or a job command's):
  // when that client goes, its session ends.
  uint64_t SessionClient = 0;
  // The output file of the document's prints (a job command's "PORT"); empty: the printer's port.
  std::string PrintPort;
  // The port a client wrote into the label's PrinterPort: automation's prints go there when it
  // is a path of this system.
  std::string PortText;
  std::string DevModeMappingName;

 private:
  bool ReadOnlyOpenSet() const;
  bool OpenStorage(DWORD mode);
  bool CommitCompound();
  bool WritePreviews();
  // `made`: when the label was made, as its file said before this save; a set without that time
  // takes it, or the moment of saving when the label had no file.
  bool StampSummaryProperties(const std::optional<FILETIME>& made);
  // The time the summary information of the document's storage says the label was made.
  std::optional<FILETIME> MadeTime() const;

  TSharedDevMode sharedDevMode_;
  TKadroContents OpenedFilePath_;
  kadroDocManager* manager_;
  std::unique_ptr<TOcStorage> storage_;
  TOcDocument oc_;
  DWORD openMode_ = ReadWriteMode;
  bool readOnlyFile_ = false;
  bool dirty_ = false;
  bool open_ = false;
  std::string title_;
};

