// What the label asks of the document it lives in (besides what every document answers: its
// title, its modified flag), and of the label files it reads in. The label documents
// (labelfile/) implement the one and install the other; a label in no document, or in a
// document of another kind, answers as a label without one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/WinTypes.h"

class TDocument;
class TLabel;

class TLabelDocument {
 public:
  virtual ~TLabelDocument() = default;

  // The storage's open mode (STGM bits): without the write bit the label is read-only.
  virtual DWORD GetOpenMode() const = 0;
  // The port a client wrote into the label's PrinterPort: only read back, never printed to.
  virtual std::string GetPortText() const = 0;
  virtual void SetPortText(const std::string& port) = 0;
  // The summary property sets of the file: write stores the label's summary texts, read loads
  // them. False without an open storage.
  virtual bool ExchangeSummaryProperties(bool write) = 0;
  // The label printer's DEVMODE shared with an automation client: its size, publishing it under
  // a new name (empty on failure), taking the client's changes back, releasing it.
  virtual long GetDevModeSize() const = 0;
  virtual std::string OpenSharedDevMode() = 0;
  virtual bool UpdateSharedDevMode() = 0;
  virtual bool CloseSharedDevMode() = 0;
};

// The label document a document is, or none.
TLabelDocument* AsLabelDocument(TDocument* document);
const TLabelDocument* AsLabelDocument(const TDocument* document);

// One-shot, program-wide: the next message 32504 (a file that could not be opened) is not
// shown, because the label reader already said why (or the user chose not to open it).
extern bool SuppressOpenFailureMessage;
// Set when the user chose not to open a label (Cancel in the printer choice its opening asked
// for): whoever opened it says nothing of a failure. The opener clears it before it opens.
extern bool LabelOpenCancelled;

// Sets a document's modified flag (label and stock documents).
void SetDocumentDirty(TDocument* document, bool flag);

// Another label file, read for a moment (a label inserted from a file): its label, held while
// this lives.
class TLabelFileReading {
 public:
  virtual ~TLabelFileReading() = default;
  virtual TLabel* GetLabel() = 0;
};

// Finds the label file among the open documents or opens it read-only for the moment; none
// when it cannot be read. The label documents' folder installs it; without it no file is read.
using TLabelFileReader = std::function<std::unique_ptr<TLabelFileReading>(const std::string& path)>;
TLabelFileReader& LabelFileReader();
