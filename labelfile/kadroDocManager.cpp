#include "labelfile/kadroDocManager.h"

kadroDocManager::kadroDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates)
    : TDocManager(mode, app, std::move(templates)) {}

TDocTemplate* kadroDocManager::TextLabelTemplate() const {
  for (TDocTemplate* t : GetTemplates())
    if (t->GetRegList().Get("extension") == "lbt") return t;
  return nullptr;
}

void kadroDocManager::HideTextLabelTemplate() {
  if (TDocTemplate* t = TextLabelTemplate()) {
    t->SetFlag(dtHidden);
    t->SetFileFilter("*.999");
  }
}

void kadroDocManager::ShowTextLabelTemplate() {
  if (TDocTemplate* t = TextLabelTemplate()) {
    t->SetFileFilter("*.lbt");
    t->ClearFlag(dtHidden);
  }
}
