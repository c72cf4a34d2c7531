/*
 * Matches file names to templates, creates documents and their views, and closes them in a fixed
 * order. An open request looks for a document already listed under the path, then picks a
 * template, builds and reads the document, lists it and makes its view. The manager owns the
 * documents through its list, while a view adds itself to its document on construction and takes
 * itself off on destruction. Teardown relies on that: views go first, then the list entry, then
 * the document. The file commands act on the document of the active MDI child.
 */
#include "platform/framework/TDocManager.h"

#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TMDIClient.h"

#include <algorithm>
#include <cstdlib>

using kadro::platform::ToLowerAscii;

// On a mismatch the last '*' swallows one more character and matching resumes just after it. With
// "*.lbl" and "a.b.lbl" the first dot matches, 'b' fails against 'l', and the retry from index 2
// reaches the second dot and succeeds. A dot in the pattern is literal, so "*.*" does not match
// "readme".
bool MatchFilePattern(const std::string& pattern, const std::string& name) {
  const std::string p = ToLowerAscii(pattern), n = ToLowerAscii(name);
  // Iterative wildcard match with backtracking to the last '*'.
  size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The name is used up here, so pattern characters left over mean no match: "label?" against
  // "label" stops at 5 of 6.
  return pi == p.size();
}

TDocTemplate::TDocTemplate(const TRegList& regList) : regList_(regList) {
  filter_ = regList.Get("docfilter");
  description_ = regList.Get("description");
  const std::string flags = regList.Get("docflags");
  // Base 0 lets strtoul read decimal, octal or hex, so "0x02000000" sets dtHidden. Without the
  // entry the flags stay 0 and the template is visible.
  if (!flags.empty()) flags_ = static_cast<uint32_t>(std::strtoul(flags.c_str(), nullptr, 0));
}

// Only the part after the last slash or backslash is matched. For "*.lbl;*.txt" the passes start
// at 0 and 6, and the next start, 12, exceeds the size 11 and ends the loop. Empty patterns are
// skipped, so an empty filter matches nothing.
bool TDocTemplate::IsMyKindOfFile(const std::string& path) const {
  const auto slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t start = 0;
  while (start <= filter_.size()) {
    size_t end = filter_.find(';', start);
    if (end == std::string::npos) end = filter_.size();
    const std::string pattern = filter_.substr(start, end - start);
    if (!pattern.empty() && MatchFilePattern(pattern, name)) return true;
    start = end + 1;
  }
  return false;
}

namespace {

// Deletes a view: its MDI child frame when it sits in one, else its window, else the view.
void DeleteViewAndFrame(TView* v) {
  TWindow* w = v->GetWindow();
  if (w == nullptr) {
    delete v;
    return;
  }
  // The view is not deleted separately on this path, so deleting the window or its MDI child must
  // take the view along.
  TWindow* frame = dynamic_cast<TMDIChild*>(w->GetParent()) ? w->GetParent() : w;
  frame->Destroy();
  delete frame;
}

}  // namespace

// The view list is still alive while this body runs, which the view destructors need.
TDocument::~TDocument() { DeleteViews(); }

// The loop ends only because each deleted view erases itself from the list.
void TDocument::DeleteViews() {
  while (!views_.empty()) DeleteViewAndFrame(views_.back());
}

std::string TDocument::GetTitle() const {
  const auto slash = path_.find_last_of("/\\");
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void TDocument::NotifyCommitted() {
  // A view may not leave the list from its notification, but copy it all the same.
  const std::vector<TView*> views = views_;
  for (TView* view : views) view->DocumentCommitted();
}

void TDocument::NotifyModifiedChanged() {
  const std::vector<TView*> views = views_;
  for (TView* view : views) view->DocumentModifiedChanged();
}

TView::TView(TDocument& doc) : doc_(&doc) { doc.views_.push_back(this); }

// Reaches into the document, so a view must be deleted before its document is gone.
TView::~TView() {
  auto& views = doc_->views_;
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

DEFINE_RESPONSE_TABLE1(TDocManager, TEventHandler)
  EV_COMMAND_AND_ENABLE(CM_FILENEW, CmFileNew, CeFileNew),
  EV_COMMAND_AND_ENABLE(CM_FILEOPEN, CmFileOpen, CeFileOpen),
  EV_COMMAND_AND_ENABLE(CM_FILESAVE, CmFileSave, CeFileSave),
  EV_COMMAND_AND_ENABLE(CM_FILESAVEAS, CmFileSaveAs, CeFileSaveAs),
  EV_COMMAND_AND_ENABLE(CM_FILECLOSE, CmFileClose, CeFileClose),
END_RESPONSE_TABLE;

TDocManager::TDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates)
    : mode_(mode), app_(app), templates_(std::move(templates)) {}

TDocManager::~TDocManager() {
  // Documents go before the manager: their views may still tell the application.
  while (!documents_.empty()) DeleteDocument(documents_.back().get());
}

TDocTemplate* TDocManager::MatchTemplate(const std::string& path) const {
  for (TDocTemplate* t : templates_)
    if (t->IsVisible() && t->IsMyKindOfFile(path)) return t;
  return nullptr;
}

void TDocManager::AddDocument(std::unique_ptr<TDocument> doc) {
  doc->manager_ = this;
  documents_.push_back(std::move(doc));
}

// Asks neither CanClose nor FlushDocument, so a caller that wants unsaved changes offered for
// saving must do that first, as CmFileClose does. A pointer that is not in the list is ignored
// without being dereferenced.
void TDocManager::DeleteDocument(TDocument* doc) {
  auto it = std::find_if(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == doc; });
  if (it == documents_.end()) return;
  // The views close first, each with its frame when it has one of its own.
  for (TView* v : std::vector<TView*>(doc->GetViews())) {
    // The application is told while the view still exists.
    if (app_ != nullptr) app_->EvCloseView(*v);
    DeleteViewAndFrame(v);
  }
  // The list entry goes before the document, which may still look itself up while it closes.
  std::unique_ptr<TDocument> owned = std::move(*it);
  documents_.erase(it);
  // Close runs before the destructor, and the document is freed when the owning pointer leaves
  // scope.
  if (owned->IsOpen()) owned->Close();
}

// The comparison is exact, so the same file spelled in another letter case counts as a different
// document, although the filters ignore case.
TDocument* TDocManager::FindDocument(const std::string& path) const {
  if (path.empty()) return nullptr;
  for (const auto& d : documents_)
    if (d->GetDocPath() == path) return d.get();
  return nullptr;
}

TDocument* TDocManager::CreateDoc(TDocTemplate* tpl, const std::string& path, TDocument* parent, uint32_t flags) {
  if (tpl == nullptr) return nullptr;
  std::unique_ptr<TDocument> made = tpl->ConstructDoc(*this, parent);
  if (!made) return nullptr;
  made->SetTemplate(tpl);
  made->manager_ = this;
  const bool isNew = (flags & dtNewDoc) != 0;
  made->SetDocPath(isNew ? std::string() : path);
  // Template, manager and path are set before this, so InitDoc and Open can use them. On failure
  // the document is not yet listed, and the owning pointer frees it on return.
  if (!isNew && (!made->InitDoc() || !made->Open(0, std::string()))) {
    PostDocMessage(*made, IDS_UNABLEOPEN, MB_OK);
    return nullptr;
  }
  TDocument* doc = made.get();
  // Listed before its view is made, so that code run from EvNewView can find or delete it. The
  // pointer may therefore dangle afterwards, and the check below only compares it.
  documents_.push_back(std::move(made));
  if ((flags & dtNoAutoView) == 0) CreateView(*doc);
  // The application may have closed a document whose window could not be set up.
  const bool kept = std::any_of(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == doc; });
  return kept ? doc : nullptr;
}

TView* TDocManager::CreateView(TDocument& doc) {
  TDocTemplate* tpl = doc.GetTemplate();
  TView* view = tpl ? tpl->ConstructView(doc) : nullptr;
  if (view != nullptr && app_ != nullptr) app_->EvNewView(*view);
  return view;
}

// Answers null as soon as one link is missing, such as a main window whose client is not an MDI
// client. The last cast works for a window class that is also a TView.
TDocument* TDocManager::GetCurrentDoc() const {
  TFrameWindow* main = app_ ? app_->GetMainWindow() : nullptr;
  auto* client = main ? dynamic_cast<TMDIClient*>(main->GetClientWindow()) : nullptr;
  TMDIChild* child = client ? client->GetActiveMDIChild() : nullptr;
  auto* view = child ? dynamic_cast<TView*>(child->GetClientWindow()) : nullptr;
  return view ? &view->GetDocument() : nullptr;
}

TDocument* TDocManager::CreateAnyDoc(const std::string& path, uint32_t flags) {
  if (path.empty()) {
    std::vector<TDocTemplate*> visible;
    for (TDocTemplate* t : templates_)
      if (t->IsVisible()) visible.push_back(t);
    std::string chosen;
    const int position = SelectDocPath(visible, chosen, 260, flags, false, nullptr);
    if (position <= 0 || chosen.empty()) return nullptr;
    TDocument* open = FindDocument(chosen);
    if (open != nullptr) return open;
    // The position counts visible templates only, so 2 means visible[1], not the second entry of
    // the full list.
    return CreateDoc(visible[static_cast<size_t>(position - 1)], chosen, nullptr, flags);
  }
  TDocument* open = FindDocument(path);
  if (open != nullptr) return open;
  // With no matching template CreateDoc gets null and answers null, with no message shown.
  return CreateDoc(MatchTemplate(path), path, nullptr, flags);
}

bool TDocManager::FlushDocument(TDocument& doc) {
  if (!doc.IsDirty()) return true;
  const HWND owner = app_ && app_->GetMainWindow() ? app_->GetMainWindow()->GetHandle() : 0;
  const int answer = kadro::platform::MessageBox(owner, "Save changes to " + doc.GetTitle() + "?",
                                                 app_ ? app_->GetName() : std::string(), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  // A failed commit answers false, so the document stays open with its changes.
  if (answer == IDYES) return doc.Commit(false);
  return true;
}

int TDocManager::PostDocMessage(TDocument& doc, unsigned id, int boxType) {
  const HWND owner = app_ && app_->GetMainWindow() ? app_->GetMainWindow()->GetHandle() : 0;
  return kadro::platform::MessageBox(owner, "Message " + std::to_string(id), doc.GetTitle(), static_cast<UINT>(boxType));
}

void TDocManager::CmFileNew() {
  for (TDocTemplate* t : templates_)
    if (t->IsVisible()) {
      CreateDoc(t, std::string(), nullptr, dtNewDoc);
      return;
    }
}

void TDocManager::CmFileOpen() {}

void TDocManager::CmFileSave() {
  TDocument* doc = GetCurrentDoc();
  if (doc == nullptr) return;
  // Tested before the dirty flag, so a document without a path goes to CmFileSaveAs even when
  // unmodified.
  if (doc->GetDocPath().empty()) {
    CmFileSaveAs();
    return;
  }
  if (doc->IsDirty()) doc->Commit(false);
}

void TDocManager::CmFileSaveAs() {}

void TDocManager::CmFileClose() {
  TDocument* doc = GetCurrentDoc();
  if (doc == nullptr) return;
  // Every view must agree before the save question is asked, and one refusal leaves everything as
  // it was.
  for (TView* v : doc->GetViews())
    if (!v->CanClose()) return;
  if (!FlushDocument(*doc)) return;
  DeleteDocument(doc);
}

void TDocManager::CeFileNew(TCommandEnabler& ce) { ce.Enable(!templates_.empty()); }
void TDocManager::CeFileOpen(TCommandEnabler& ce) { ce.Enable(!templates_.empty()); }
void TDocManager::CeFileSave(TCommandEnabler& ce) {
  TDocument* doc = GetCurrentDoc();
  ce.Enable(doc != nullptr && doc->IsDirty());
}
void TDocManager::CeFileSaveAs(TCommandEnabler& ce) { ce.Enable(GetCurrentDoc() != nullptr); }
void TDocManager::CeFileClose(TCommandEnabler& ce) { ce.Enable(GetCurrentDoc() != nullptr); }
