/*
 * Links labels to their documents by run-time cast, and keeps the program-wide open flags and file
 * reader.
 */
#include "label/TLabelDocument.h"

#include "platform/framework/TDocManager.h"

bool SuppressOpenFailureMessage = false;
bool LabelOpenCancelled = false;

TLabelFileReader& LabelFileReader() {
  // Starts empty, so test it first: calling it before a reader is installed throws
  // std::bad_function_call.
  static TLabelFileReader reader;
  return reader;
}

TLabelDocument* AsLabelDocument(TDocument* document) { return dynamic_cast<TLabelDocument*>(document); }
const TLabelDocument* AsLabelDocument(const TDocument* document) {
  return dynamic_cast<const TLabelDocument*>(document);
}

void SetDocumentDirty(TDocument* document, bool flag) {
  if (document != nullptr) document->SetDirty(flag);
}
