#include "app/JobLabelDocuments.h"

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TXOwl.h"
#include "services/DocFileAccess.h"
#include "services/ReferencedFiles.h"

#include <algorithm>

kadroDocument* OpenLabelDocument(TDocManager& manager, const std::string& path) {
  auto* kadroManager = dynamic_cast<kadroDocManager*>(&manager);
  if (kadroManager == nullptr) return nullptr;
  const bool keptSuppression = SuppressOpenFailureMessage;
  SuppressOpenFailureMessage = true;
  // A path with a version query ("label.lbl?v=3") opens the file the library names for it and
  // keeps the path as given as the place it was opened from.
  const std::string local = LookUpDocFile(path);
  TDocument* opened = kadroManager->OpenFile(local);
  SuppressOpenFailureMessage = keptSuppression;
  auto* doc = dynamic_cast<kadroDocument*>(opened);
  if (doc == nullptr) {
    if (opened != nullptr) manager.DeleteDocument(opened);
    return nullptr;
  }
  if (local != path) doc->SetOpenedFilePath(kadro::platform::Utf8ToUtf16(path));
  // Reading names the label's printer; binding to it (driver companion, scales, the objects laid
  // out for it) is what a print needs.
  if (TLabel* label = doc->GetLabel()) {
    try {
      label->Binding.ChangePrinter(false, false, true);
    } catch (const TXOwl&) {
      manager.DeleteDocument(doc);
      return nullptr;
    }
  }
  return doc;
}

bool SettingUpRecoveredLabel = false;

kadroDocument* OpenRecoveredLabelDocument(TDocManager& manager, const std::string& copy, const std::string& path,
                                          bool changed) {
  auto* kadroManager = dynamic_cast<kadroDocManager*>(&manager);
  if (kadroManager == nullptr) return nullptr;
  const bool keptSuppression = SuppressOpenFailureMessage;
  SuppressOpenFailureMessage = true;
  OpeningLabelPath = path;
  TDocument* opened = kadroManager->OpenFile(copy, dtNoAutoView);
  OpeningLabelPath.clear();
  SuppressOpenFailureMessage = keptSuppression;
  auto* doc = dynamic_cast<kadroDocument*>(opened);
  if (doc == nullptr) {
    if (opened != nullptr) manager.DeleteDocument(opened);
    return nullptr;
  }
  // The label's own name before its window exists.
  doc->SetDocPath(path);
  doc->SetDirty(changed);
  SettingUpRecoveredLabel = true;
  manager.CreateView(*doc);
  SettingUpRecoveredLabel = false;
  // A window that could not be set up took its document with it.
  const auto& documents = manager.GetDocuments();
  if (std::none_of(documents.begin(), documents.end(), [doc](const auto& d) { return d.get() == doc; }))
    return nullptr;
  if (TLabel* label = doc->GetLabel()) {
    try {
      label->Binding.ChangePrinter(false, false, true);
    } catch (const TXOwl&) {
      manager.DeleteDocument(doc);
      return nullptr;
    }
  }
  return doc;
}

kadroDocument* FindLabelDocument(TDocManager& manager, const std::string& path) {
  for (const auto& d : manager.GetDocuments()) {
    auto* doc = dynamic_cast<kadroDocument*>(d.get());
    if (doc && doc->GetLabel() && !doc->GetLabel()->IsStockLabel() &&
        kadro::platform::EqualsNoCase(doc->GetDocPath(), path))
      return doc;
  }
  return nullptr;
}

kadroDocument* ActiveLabelDocument(TDocManager& manager) {
  const auto& docs = manager.GetDocuments();
  for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
    auto* doc = dynamic_cast<kadroDocument*>(it->get());
    if (doc && doc->GetLabel() && !doc->GetLabel()->IsStockLabel()) return doc;
  }
  return nullptr;
}

bool CloseLabelDocument(TDocManager& manager, kadroDocument* doc) {
  if (doc == nullptr) return true;
  if (!doc->Close()) return false;
  manager.DeleteDocument(doc);
  return true;
}
