/*
 * Runs the file commands of the application: it picks a document template for a path, creates or
 * reuses documents, and saves them under their own or a new name and kind. A document changes kind
 * mostly by replacement: its TLabel is detached, parked in a pending slot of TCommonDocData, and
 * taken up by the next document created, after which the old document no longer exists. The save
 * operations write the proposed path into the document before the dialog opens, so a refusal has
 * to put the earlier path back. They also set the visibility of the text-label template for their
 * own duration and leave it shown at the end.
 */
#include "labelfile/kadroDocManager.h"

#include "labelfile/TStockDocument.h"
#include "labelfile/DocumentHooks.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/TXOwl.h"
#include "label/TLabel.h"
#include "services/ProjectRCVersion.h"
#include "services/CommandIds.h"
#include "services/DocFileAccess.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"

#include <cctype>
#include <cstring>


namespace {

// Hands a document's label to the next document the manager makes from it (another template):
// a stock as the pending stock, a label as a binary label whose zoom is set up again.
void HandOverLabel(TLabel* label, bool stock) {
  if (stock) {
    TCommonDocData::SetPendingStockLabel(label);
    return;
  }
  // This changes the label itself, not a copy. SaveCopy, which gets the label back afterwards,
  // therefore notes the text form before calling and restores it.
  label->SetTextFormat(false);
  label->SetZoomInitialised(false);
  TCommonDocData::SetPendingLabel(label);
}

// String resource numbers. The text and the question are joined into the body of one message box,
// with the caption as its title.
constexpr unsigned kReadOnlySaveText = 6520;
constexpr unsigned kReadOnlySaveQuestion = 6521;
constexpr unsigned kReadOnlySaveCaption = 7557;
constexpr unsigned kSaveFailed = 6532;
constexpr const char* kProductName = KadroProductName;
constexpr unsigned kCopyPrefix = 9108;
constexpr unsigned kOwnFileReadOnly = 1263;
constexpr unsigned kModifiedLabelAsStock = 1162;
constexpr unsigned kNotATextLabel = 1168;

// The first match in list order wins; null means that no template is registered for the extension.
TDocTemplate* TemplateWithExtension(const std::vector<TDocTemplate*>& templates, const char* ext) {
  for (TDocTemplate* t : templates)
    if (t->GetRegList().Get("extension") == ext) return t;
  return nullptr;
}

HWND MainHandle(const TApplication* app) {
  return app && app->GetMainWindow() ? app->GetMainWindow()->GetHandle() : 0;
}

// Makes the MDI child that frames a document's first view the active one.
void ActivateDocumentWindow(TDocument& doc) {
  // Climbs from view to window to MDI child to client. A missing link, such as a document without
  // a view, makes the call do nothing.
  TView* view = doc.GetFirstView();
  TWindow* w = view ? view->GetWindow() : nullptr;
  auto* child = w ? dynamic_cast<TMDIChild*>(w->GetParent()) : nullptr;
  auto* client = child ? dynamic_cast<TMDIClient*>(child->GetParent()) : nullptr;
  if (client) client->ActivateChild(child);
}

// Ends every save operation with the text-label template visible.
struct TextLabelTemplateShown {
  // The destructor runs on early returns and exceptions too. Without it, a template hidden for one
  // save would stay hidden, and FindTemplateForPath would go on skipping it.
  kadroDocManager& manager;
  ~TextLabelTemplateShown() { manager.ShowTextLabelTemplate(); }
};

}  // namespace

// File New, Save and Save As have only their enablers here; a command without an entry is looked
// up in the table of TDocManager, the base named in the first line.
DEFINE_RESPONSE_TABLE1(kadroDocManager, TDocManager)
  EV_COMMAND(Cmd::FileNewStock, CmFileNewStock),
  EV_COMMAND_ENABLE(Cmd::FileNewStock, CeFileNew),
  EV_COMMAND_ENABLE(CM_FILENEW, CeFileNew),
  EV_COMMAND_ENABLE(CM_FILESAVE, CeFileSave),
  EV_COMMAND_ENABLE(CM_FILESAVEAS, CeFileSaveAs),
END_RESPONSE_TABLE;

kadroDocManager::kadroDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates)
    : TDocManager(mode, app, std::move(templates)) {}

TDocTemplate* kadroDocManager::TextLabelTemplate() const { return TemplateWithExtension(GetTemplates(), "lbt"); }

// Flag and filter change together: the flag makes FindTemplateForPath skip the template, and the
// replaced filter no longer matches a ".lbt" name where only filters are compared.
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

// Called at the start of each save operation, next to a TextLabelTemplateShown that ends its
// effect. When Save passes on to Save As, the setting is applied again for the inner call.
void kadroDocManager::ApplyTextLabelSetting() {
  if (DeskTop.EnableLBTFiles)
    ShowTextLabelTemplate();
  else
    HideTextLabelTemplate();
}

// Compares without regard to case. A '*' accepts the whole rest of the name and ends the
// comparison, so pattern text after it is ignored: "a*b" matches "axc". A '?' needs exactly one
// character.
bool kadroDocManager::MatchWildcard(const char* name, const char* pattern) {
  for (;; ++name, ++pattern) {
    if (*pattern == '*') return true;
    // A closing quote counts as the end of the name, so an extension cut from a quoted path (lbl")
    // still matches "lbl".
    if (*pattern == '\0') return *name == '\0' || *name == '"';
    if (*pattern == '?') {
      if (*name == '\0') return false;
      continue;
    }
    // The casts are needed because tolower is undefined for negative char values. A name that ends
    // before the pattern stops here too, since its terminator differs from the pattern character.
    if (std::tolower(static_cast<unsigned char>(*name)) != std::tolower(static_cast<unsigned char>(*pattern)))
      return false;
  }
}

// Matches base name and extension separately, each split at the last dot. For "C:\a\x.y.lbl?3" the
// part from '?' on is dropped, the file is "x.y.lbl", the base "x.y" and the extension "lbl";
// "*.lbl" then matches "*" against the base and "lbl" against the extension.
bool kadroDocManager::MatchFileSpec(const std::string& path, const std::string& pattern) {
  std::string p = path.substr(0, path.find('?'));
  const auto slash = p.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
  const auto dot = file.find_last_of('.');
  // Names without a dot, with only a leading one (".lbl") or with nothing after it ("x.") match no
  // pattern, not even "*.*".
  if (dot == std::string::npos || dot == 0 || dot + 1 >= file.size()) return false;
  const auto patternDot = pattern.find_last_of('.');
  if (patternDot == std::string::npos) return false;
  const std::string base = file.substr(0, dot), ext = file.substr(dot + 1);
  const std::string patternBase = pattern.substr(0, patternDot), patternExt = pattern.substr(patternDot + 1);
  return MatchWildcard(base.c_str(), patternBase.c_str()) && MatchWildcard(ext.c_str(), patternExt.c_str());
}

// The first visible template in list order wins, so the order of registration decides when filters
// overlap.
TDocTemplate* kadroDocManager::FindTemplateForPath(const std::string& path) const {
  for (TDocTemplate* t : GetTemplates()) {
    const std::string& filter = t->GetFileFilter();
    if (filter.empty() || (t->GetFlags() & dtHidden) != 0) continue;
    size_t start = 0;
    // Walks the patterns between semicolons. With "*.lbl;*.lbt" (11 characters) start goes 0, 6,
    // 12 and the loop ends. Patterns are not trimmed, so a filter must have no spaces around ';'.
    // An empty piece after a trailing ';' has no dot and matches nothing.
    while (start <= filter.size()) {
      size_t end = filter.find(';', start);
      if (end == std::string::npos) end = filter.size();
      if (MatchFileSpec(path, filter.substr(start, end - start))) return t;
      start = end + 1;
    }
  }
  return nullptr;
}

// Opens only what a visible filter matches and returns null without a message otherwise, whereas
// OpenFile falls back to the label template. A path that is already open yields the existing
// document.
TDocument* kadroDocManager::OpenDocument(const std::string& path) {
  if (TDocument* open = FindDocument(path)) return open;
  TDocTemplate* tpl = FindTemplateForPath(path);
  if (tpl == nullptr) return nullptr;
  try {
    return CreateDoc(tpl, path, nullptr, 0);
  } catch (const TXOwl& e) {
    ReportError(nullptr, e.ResId() != 0 ? static_cast<int>(e.ResId()) : -2);
    return nullptr;
  }
}

TDocument* kadroDocManager::OpenFile(const std::string& path, uint32_t flags) {
  if (path.empty()) return nullptr;
  if (TDocument* open = FindDocument(path)) return open;
  // Stock paths are recognised before any filter is tried. Other paths that no filter claims, such
  // as a ".lbt" while its template is hidden, go to the label template.
  TDocTemplate* tpl = IsStockPath(path) ? StockTemplate() : FindTemplateForPath(path);
  if (tpl == nullptr) tpl = LabelTemplate();
  if (tpl == nullptr) return nullptr;
  try {
    // The path names a file to be read, so a dtNewDoc passed in by the caller is masked out.
    return CreateDoc(tpl, path, nullptr, flags & ~dtNewDoc);
  } catch (const TXOwl& e) {
    ReportError(nullptr, e.ResId() != 0 ? static_cast<int>(e.ResId()) : -2);
    return nullptr;
  }
}

// True means that context help has used up the command. The handlers test this first and return
// before they change any state.
bool kadroDocManager::HelpInstead(unsigned commandId) {
  return ShowContextHelpInstead(MainHandle(GetApplication()), commandId);
}

// Hook to be set from outside; while it is null, PrintJobsRunning reports that nothing is
// printing.
bool (*PrintRunsUnderWay)() = nullptr;

bool kadroDocManager::PrintJobsRunning() const { return PrintRunsUnderWay != nullptr && PrintRunsUnderWay(); }

void kadroDocManager::CmFileNew() {
  if (HelpInstead(CM_FILENEW)) return;
  bReadOnlyOpen = false;
  // CeFileNew disables the command during print runs; this test covers calls that do not pass
  // through the enabler.
  if (PrintJobsRunning()) return;
  TDocument* doc = nullptr;
  try {
    doc = CreateDoc(TemplateWithExtension(GetTemplates(), "lbl"), std::string(), nullptr, dtNewDoc);
  } catch (const TXOwl& e) {
    CmFileClose();
    ReportError(nullptr, static_cast<int>(e.GetErrorCode()));
    return;
  }
  if (doc != nullptr && dynamic_cast<kadroDocument*>(doc)) ActivateDocumentWindow(*doc);
}

void kadroDocManager::CmFileNewStock() {
  if (HelpInstead(Cmd::FileNewStock)) return;
  try {
    CreateDoc(TemplateWithExtension(GetTemplates(), "stk"), std::string(), nullptr, dtNewDoc);
  } catch (const TXOwl& e) {
    CmFileClose();
    ReportError(nullptr, static_cast<int>(e.GetErrorCode()));
  }
}

void kadroDocManager::CmFileOpen() {
  if (HelpInstead(CM_FILEOPEN)) return;
  CreateAnyDoc(std::string(), 0);
}

void kadroDocManager::CmFileClose() {
  if (HelpInstead(CM_FILECLOSE)) return;
  TDocManager::CmFileClose();
}

// Works in a fixed order: propose a name, let the user choose, refuse clashes, convert the
// document, then commit. Until the conversion, each way out after the dialog restores the earlier
// path.
void kadroDocManager::CmFileSaveAs() {
  if (HelpInstead(CM_FILESAVEAS)) return;
  ApplyTextLabelSetting();
  TextLabelTemplateShown shown{*this};
  bReadOnlyOpen = false;
  TDocument* doc = GetCurrentDoc();
  if (doc == nullptr) return;
  // This path and the opened path are copied now because the document's path changes below and
  // ConvertForSaveAs may delete the document.
  const std::string previousPath = doc->GetDocPath();
  auto* label = dynamic_cast<kadroDocument*>(doc);
  const std::u16string openedPath = label != nullptr ? label->OpenedFilePath().Wide() : std::u16string();
  // A stock may only be saved as a stock, while a label may change its kind.
  const bool sameClassOnly = doc->GetTemplate() != nullptr && doc->GetTemplate() == StockTemplate();
  RenameTextLabelPath(*doc);
  if (DocumentReadOnly(*doc) && !doc->GetDocPath().empty()) doc->SetDocPath(CopyPathFor(doc->GetDocPath(), " "));
  TDocTemplate* chosen = SelectSaveTemplate(*doc, sameClassOnly);
  if (chosen == nullptr) {
    // A cancelled dialog leaves the document under the name it had, not the proposed copy name.
    doc->SetDocPath(previousPath);
    return;
  }
  // Two open documents must not share one file, or each save would overwrite the other's work.
  if (OtherDocumentWithPath(*doc)) {
    ReportError(nullptr, static_cast<int>(kMsgAlreadyOpen));
    doc->SetDocPath(previousPath);
    return;
  }
  // From here on only the result may be used, since doc may have been deleted. Null means that the
  // refusal has been reported and the path put back.
  TDocument* result = ConvertForSaveAs(*doc, chosen, previousPath, openedPath);
  if (result == nullptr) return;
  // The target is not deleted first: the commit writes beside it and renames over it, so a
  // failed write leaves the previous file whole.
  auto* resultLabel = dynamic_cast<kadroDocument*>(result);
  // Releases the file the old document had opened, unless the result is still a label standing on
  // that same file. A stock result always releases it.
  if (!openedPath.empty() && (resultLabel == nullptr || resultLabel->OpenedFilePath().Wide() != openedPath))
    DocFileClose(openedPath);
  // The argument forces the write: a document without changes must still reach its new file.
  result->Commit(true);
  AddRecent(*result);
  if (resultLabel != nullptr) ActivateDocumentWindow(*result);
}

// Label and stock documents each keep their own read-only state; a document of another type counts
// as writable.
bool kadroDocManager::DocumentReadOnly(TDocument& doc) {
  if (auto* label = dynamic_cast<kadroDocument*>(&doc)) return label->IsReadOnly();
  if (auto* stock = dynamic_cast<TStockDocument*>(&doc)) return stock->IsReadOnly();
  return false;
}

// Puts the prefix before the file name and leaves folder and extension alone: "C:\a\box.lbl" with
// gap " " becomes "C:\a\", the prefix, then " box.lbl". Save As passes a blank as the gap, the
// close check an empty one.
std::string kadroDocManager::CopyPathFor(const std::string& path, const char* gap) {
  const auto slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + LoadResString(kCopyPrefix) + gap + name;
}

bool kadroDocManager::OtherDocumentWithPath(TDocument& doc) const {
  // Unnamed documents do not clash with one another.
  if (doc.GetDocPath().empty()) return false;
  for (const auto& d : GetDocuments())
    if (d.get() != &doc && d->GetDocPath() == doc.GetDocPath()) return true;
  return false;
}

// Replaces doc by a new, unnamed document of the given template around the same label. The
// reference passed in is dead afterwards, so callers copy what they need first and set the path on
// the result. Failure after the deletion cannot be undone and is thrown.
TDocument* kadroDocManager::RecreateWith(TDocument& doc, TDocTemplate* tpl, bool stock) {
  auto* common = dynamic_cast<TCommonDocData*>(&doc);
  if (common == nullptr) throw TXOwl("Can not downcast kadroDoc");
  TLabel* label = common->GetLabel();
  common->DetachLabel();
  // The old document's windows go with it; the label must not point at them afterwards.
  label->Window = nullptr;
  label->View = nullptr;
  // The content lives on in the label, so the old document has nothing left to save and goes
  // without its dirty marks.
  SetDocumentDirty(&doc, false);
  if (auto* s = dynamic_cast<TStockDocument*>(&doc)) s->SetDirty(false);
  DeleteDocument(&doc);
  // The pending slot is filled only now, right before the CreateDoc that is meant to empty it.
  HandOverLabel(label, stock);
  TDocument* made = nullptr;
  try {
    made = CreateDoc(tpl, std::string(), nullptr, dtNewDoc);
  } catch (...) {
    // An exception is treated like a null result, so the check below settles the ownership of the
    // label for both.
    made = nullptr;
  }
  // A label no longer in the slot has been taken by a document and must not be deleted here as
  // well.
  if (made == nullptr) {
    // Nobody took the label: it goes with the failure instead of leaking.
    if (stock ? TCommonDocData::PendingStockLabel() == label : TCommonDocData::PendingLabel() == label) {
      (stock ? TCommonDocData::SetPendingStockLabel : TCommonDocData::SetPendingLabel)(nullptr);
      delete label;
    }
    throw TXOwl("Can not SaveAsStock");
  }
  return made;
}

// Returns the document to commit, which is either doc itself or its replacement, or null after a
// reported refusal.
TDocument* kadroDocManager::ConvertForSaveAs(TDocument& doc, TDocTemplate* chosen, const std::string& previousPath,
                                             const std::u16string& openedPath) {
  // A copy, because the path is needed after RecreateWith has deleted the document it comes from.
  const std::string path = doc.GetDocPath();
  auto* label = dynamic_cast<kadroDocument*>(&doc);
  TDocTemplate* stockTemplate = StockTemplate();
  if (chosen == doc.GetTemplate()) {
    if (!DocumentReadOnly(doc)) return &doc;
    // The user has chosen the read-only file's own name again in place of the proposed copy name.
    if (path == previousPath) {
      ReportError(nullptr, static_cast<int>(kOwnFileReadOnly));
      doc.SetDocPath(previousPath);
      return nullptr;
    }
    // A read-only document is made anew, writable, around the same label.
    const bool stock = dynamic_cast<TStockDocument*>(&doc) != nullptr;
    TLabel* held = dynamic_cast<TCommonDocData&>(doc).GetLabel();
    if (stock) {
      held->ClearForStock();
      held->SetZoomInitialised(false);
    } else {
      held->DeselectAll();
    }
    TDocument* made = RecreateWith(doc, chosen, stock);
    made->SetDocPath(path);
    // The opened path moves along with the label, so CmFileSaveAs finds it still in use and does
    // not close that file.
    if (auto* madeLabel = dynamic_cast<kadroDocument*>(made)) madeLabel->SetOpenedFilePath(label ? openedPath : u"");
    (void)label;
    return made;
  }
  if (chosen == stockTemplate) {
    if (label == nullptr) throw TXOwl("Can not downcast kadroDoc");
    // The label document is given up for the stock, so changes not yet in its file would survive
    // nowhere as a label.
    if (doc.IsDirty()) {
      ReportError(nullptr, static_cast<int>(kModifiedLabelAsStock));
      doc.SetDocPath(previousPath);
      return nullptr;
    }
    label->GetLabel()->ClearForStock();
    TDocument* made = RecreateWith(doc, chosen, true);
    made->SetDocPath(path);
    return made;
  }
  if (chosen == TextLabelTemplate()) {
    if (label == nullptr) throw TXOwl("Can not downcast kadroDoc");
    // What a stock cannot carry (OLE objects, pictures without a file) a text label cannot
    // either.
    if (!label->GetLabel()->CanSaveAsStock()) {
      ReportError(nullptr, static_cast<int>(kNotATextLabel));
      doc.SetDocPath(previousPath);
      return nullptr;
    }
    // No new document is needed here: label and windows stay, and only the form and the template
    // change.
    label->TextLabel = true;
    doc.SetTemplate(chosen);
    return &doc;
  }
  // The label template, from a text label.
  if (label == nullptr) throw TXOwl("Can not downcast kadroDoc");
  // Only the label template is left at this point. HandOverLabel turns the text form off on the
  // way, so the new document holds a binary label.
  TDocument* made = RecreateWith(doc, chosen, false);
  made->SetDocPath(path);
  return made;
}

// The read-only test comes first, then the missing name, then the dirty state. An unnamed document
// therefore goes to Save As even without changes, while a named one without changes is not
// written.
void kadroDocManager::CmFileSave() {
  if (HelpInstead(CM_FILESAVE)) return;
  ApplyTextLabelSetting();
  TextLabelTemplateShown shown{*this};
  TDocument* doc = GetCurrentDoc();
  if (doc == nullptr) return;
  if (DocumentReadOnly(*doc) && !doc->GetDocPath().empty()) {
    const int answer = kadro::platform::MessageBox(MainHandle(GetApplication()),
                                                   LoadResString(kReadOnlySaveText) + LoadResString(kReadOnlySaveQuestion),
                                                   LoadResString(kReadOnlySaveCaption), MB_YESNO);
    if (answer == IDYES) CmFileSaveAs();
    return;
  }
  if (doc->GetDocPath().empty()) {
    CmFileSaveAs();
    return;
  }
  if (!doc->IsDirty()) return;
  if (!doc->Commit(false)) {
    // ReportError stores the user's choice here. Starting from 0 means that Save As follows only
    // on an explicit 1.
    int answer = 0;
    ReportError(nullptr, static_cast<int>(kSaveFailed), &answer);
    if (answer == 1) CmFileSaveAs();
  }
}

// Settles unsaved changes and returns true when they are saved or given up, false when the user
// cancels or the save cannot be completed. The loop exists for failed commits, after which the
// question is asked again; a clean document skips it and returns true.
bool kadroDocManager::FlushDocument(TDocument& doc) {
  ApplyTextLabelSetting();
  TextLabelTemplateShown shown{*this};
  // Noted before the loop gives the document a name, so that a first-time name can be added to the
  // recent files at the end.
  const bool hadNoPath = doc.GetDocPath().empty();
  auto* label = dynamic_cast<kadroDocument*>(&doc);
  bool answer = true;
  while (doc.IsDirty()) {
    int choice = IDNO;
    // With nobody to answer (no display, or a run started without a user) the question's default
    // would overwrite the user's file unasked: the changes of such a run are left unsaved.
    const bool nobodyToAsk = !HasMessageBoxResponder() && (!GetWindowBackend().HasDisplay() || DeskTop.UnattendedStart);
    if (bReadOnlyOpen || noSavePrompt_ || SilentMode || AutomationStart || nobodyToAsk) {
      choice = IDNO;
    } else {
      // The question is asked over the label it is about (Exit asks label after label).
      ActivateDocumentWindow(doc);
      choice = PostDocMessage(doc, kMsgSaveChanges, MB_YESNOCANCEL);
    }
    if (choice == IDCANCEL) return false;
    if (choice == IDNO) {
      // The label's own answer is passed on, so a revert that fails is not reported as settled. A
      // stock only loses its dirty mark.
      if (label != nullptr) return label->Revert(true);
      if (auto* stock = dynamic_cast<TStockDocument*>(&doc)) stock->SetDirty(false);
      return true;
    }
    // With the option off, the text-label template is hidden and the document has to choose
    // another target. The null test keeps a document without a template from matching when no
    // text-label template is registered.
    const bool textWithoutOption = !DeskTop.EnableLBTFiles && doc.GetTemplate() == TextLabelTemplate() &&
                                   doc.GetTemplate() != nullptr;
    if (doc.GetDocPath().empty() || DocumentReadOnly(doc) || textWithoutOption) {
      const std::string oldPath = doc.GetDocPath();
      RenameTextLabelPath(doc);
      if (DocumentReadOnly(doc) && !doc.GetDocPath().empty()) doc.SetDocPath(CopyPathFor(doc.GetDocPath(), ""));
      TDocTemplate* chosen = SelectSaveTemplate(doc, true);
      // Cancelling the file dialog cancels the whole operation, not just this attempt.
      if (chosen == nullptr) {
        doc.SetDocPath(oldPath);
        return false;
      }
      const bool ownTemplate = chosen == doc.GetTemplate();
      // Two cases are written as a copy through a temporary document: a text label going out as a
      // label while the option is off, and a read-only document of an unchanged kind. A writable
      // document with its own template skips this and is committed below under the chosen path.
      if ((!ownTemplate && textWithoutOption && chosen == LabelTemplate()) || (ownTemplate && DocumentReadOnly(doc))) {
        if (ownTemplate && doc.GetDocPath() == oldPath) {
          ReportError(nullptr, static_cast<int>(kOwnFileReadOnly));
          doc.SetDocPath(oldPath);
          return false;
        }
        if (SaveCopy(doc, chosen)) {
          // The open document keeps its own file and name; only the copy went to the new one.
          doc.SetDocPath(oldPath);
          answer = true;
          break;
        }
      } else if (!ownTemplate && !textWithoutOption) {
        doc.SetTemplate(chosen);
      }
    }
    // What is being typed goes into the file.
    if (label != nullptr && label->GetLabel() != nullptr) label->GetLabel()->CloseInPlaceEditor();
    if (doc.Commit(false)) {
      answer = true;
      break;
    }
    // A commit that failed asks again. Without a person to answer (a silent or automation run,
    // no display) the same answer would fail forever.
    if (bReadOnlyOpen || noSavePrompt_ || SilentMode || AutomationStart || !GetWindowBackend().HasDisplay())
      return false;
  }
  if (answer && hadNoPath && !doc.GetDocPath().empty()) AddRecent(doc);
  return answer;
}

// Writes the label to doc's current path through a temporary document. The caller sets the target
// path beforehand and puts the old one back afterwards. Both documents refer to the same label
// during the commit, and doc stays its owner.
bool kadroDocManager::SaveCopy(TDocument& doc, TDocTemplate* chosen) {
  auto* common = dynamic_cast<TCommonDocData*>(&doc);
  if (common == nullptr || common->GetLabel() == nullptr) throw TXOwl("Can not downcast kadroDoc");
  TLabel* label = common->GetLabel();
  const bool stock = dynamic_cast<TStockDocument*>(&doc) != nullptr;
  const bool textForm = label->IsTextFormat();
  HandOverLabel(label, stock);
  TDocument* temporary = nullptr;
  try {
    // Without a view the temporary document opens no window of its own.
    temporary = CreateDoc(chosen, std::string(), nullptr, dtNewDoc | dtNoAutoView);
  } catch (...) {
    temporary = nullptr;
  }
  // The slot must be emptied, or the next document created would take a label that still belongs
  // to doc. Unlike in RecreateWith, the label is not deleted, because doc goes on using it.
  if (temporary == nullptr) {
    (stock ? TCommonDocData::SetPendingStockLabel : TCommonDocData::SetPendingLabel)(nullptr);
    label->SetTextFormat(textForm);
    throw TXOwl("Can not create doc");
  }
  temporary->SetDocPath(doc.GetDocPath());
  SetDocumentDirty(temporary, true);
  label->CloseInPlaceEditor();
  // No delete of the old file: the commit replaces it only once the copy is written.
  const bool ok = temporary->Commit(true);
  // The label goes back to the document it belongs to, whatever the commit did.
  dynamic_cast<TCommonDocData*>(temporary)->DetachLabel();
  // Has to happen before the temporary document is deleted, or the label would keep pointing at
  // it.
  label->Document = &doc;
  label->SetTextFormat(textForm);
  SetDocumentDirty(temporary, false);
  if (auto* s = dynamic_cast<TStockDocument*>(temporary)) s->SetDirty(false);
  DeleteDocument(temporary);
  // After a failure doc keeps its dirty state, so the changes still count as unsaved.
  if (!ok) return false;
  SetDocumentDirty(&doc, false);
  if (auto* s = dynamic_cast<TStockDocument*>(&doc)) s->SetDirty(false);
  return true;
}

// Returns the button pressed, or 0 when no box was shown; 0 equals none of IDYES, IDNO and
// IDCANCEL.
int kadroDocManager::PostDocMessage(TDocument& doc, unsigned id, int boxType) {
  if (id == IDS_UNABLEOPEN && SuppressOpenFailureMessage) {
    // The suppression works once: the next failure to open is shown again.
    SuppressOpenFailureMessage = false;
    return 0;
  }
  std::string text;
  if (LoadResString(nullptr, id, text) <= 0) text = "Error: Message not found";
  if (text.size() > 255) text.resize(255);
  if (SilentMode) {
    // The first error is kept, and later ones in the same silent run do not overwrite it.
    if (SilentError.ErrorID == 0) {
      SilentError.ErrorID = static_cast<long>(id);
      SilentError.message = text;
      SilentError.detailedMessage = doc.GetDocPath();
    }
    return 0;
  }
  // A plain OK box has type 0 and gets no icon. MB_YESNOCANCEL (3) becomes 0x23 with the question
  // icon.
  const UINT type = static_cast<UINT>(boxType) | (boxType != 0 ? MB_ICONQUESTION : 0);
  return kadro::platform::MessageBox(MainHandle(GetApplication()), text,
                                     std::string(kProductName) + " - " + doc.GetTitle(), type);
}

void kadroDocManager::CeFileNew(TCommandEnabler& ce) { ce.Enable(!PrintJobsRunning() && !GetTemplates().empty()); }

void kadroDocManager::CeFileSaveAs(TCommandEnabler& ce) { ce.Enable(!PrintJobsRunning() && GetCurrentDoc() != nullptr); }

void kadroDocManager::CeFileSave(TCommandEnabler& ce) {
  // A text label is saved in its own form only while text labels are enabled; otherwise Save As
  // (and the close check) save it as a label.
  TDocument* doc = GetCurrentDoc();
  // A text label is known by its form, whichever template opened it (the command line opens a
  // ".lbt" through the label template while the text-label one is hidden).
  const auto* label = dynamic_cast<const kadroDocument*>(doc);
  const bool textWithoutOption = !DeskTop.EnableLBTFiles && label != nullptr && label->TextLabel;
  // Read-only documents are not excluded, since CmFileSave offers them Save As instead.
  ce.Enable(!PrintJobsRunning() && doc != nullptr && doc->IsDirty() && !textWithoutOption);
}
