#include "app/JobLabelDocuments.h"

#include "label/TLabel.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/TextConv.h"

#include <memory>

kadroDocument* OpenLabelDocument(TDocManager& manager, const std::string& path) {
  auto doc = std::make_unique<kadroDocument>(nullptr, dynamic_cast<kadroDocManager*>(&manager));
  if (!doc->SetDocPath(path) || !doc->InitDoc() || !doc->Open(0)) return nullptr;
  kadroDocument* opened = doc.get();
  manager.AddDocument(std::move(doc));
  return opened;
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
