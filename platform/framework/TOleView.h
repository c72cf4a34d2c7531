// The document view of the class framework with its OLE container side: a window that shows one
// document (and is that document's view, so the document manager closes it with its frame), knows which of the document's OLE parts is selected, and answers the OLE container
// commands. No OLE server runs on this platform, so the commands that need one (inserting an
// object, pasting a link, activating a part in place) are refused by their enablers.
#pragma once

#include "platform/framework/TDocManager.h"
#include "platform/framework/TWindow.h"

#include <string>

class TOcPart;

class TOleView : public TWindow, public TView {
 public:
  TOleView(TDocument& document, TWindow* parent);

  using TView::GetDocument;
  TWindow* GetWindow() override { return this; }
  const char* GetViewName() const override { return "TOleView"; }
  // Both bases ask whether the view may close; one answer serves the window and the document.
  bool CanClose() override { return TWindow::CanClose(); }

  // The part the user selected in the view, or null; selecting one clears the mark of the last.
  TOcPart* GetSelectedPart() const { return selectedPart_; }
  void SetSelection(TOcPart* part);
  // Whether a part is active in place (never without a server) and its deactivation.
  bool IsPartActive() const { return false; }
  void Deactivate() {}

  // The title of the view's window follows its document's.
  virtual bool SetDocTitle(const std::string& docName, int index);

  // The container commands that need an outside server: none can run here.
  bool CanInsertObject() const { return false; }
  bool CanPasteLink() const { return false; }
  bool CanPasteSpecial() const { return false; }
  bool CanEditLinks() const { return false; }

 private:
  TOcPart* selectedPart_ = nullptr;
};
