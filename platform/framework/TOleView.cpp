/*
 * Keeps the view's selected OLE part marked, one at a time, and gives the view and its frame the
 * same title.
 */
#include "platform/framework/TOleView.h"

#include "platform/framework/TMDIClient.h"
#include "platform/ole/TOcDocument.h"

TOleView::TOleView(TDocument& document, TWindow* parent) : TWindow(parent), TView(document) {}

void TOleView::SetSelection(TOcPart* part) {
  if (selectedPart_ == part) return;
  // The old part is still called here, so it must outlive its selection.
  if (selectedPart_ != nullptr) selectedPart_->Select(false);
  selectedPart_ = part;
  if (part != nullptr) part->Select(true);
}

bool TOleView::SetDocTitle(const std::string& docName, int index) {
  // Index 2 of "Plan" gives "Plan:2"; index 0 leaves the plain name.
  const std::string title = index > 0 ? docName + ":" + std::to_string(index) : docName;
  SetCaption(title);
  // The label window around the view shows the document's name in its caption.
  if (auto* frame = dynamic_cast<TMDIChild*>(GetParent())) frame->SetCaption(title);
  return true;
}
