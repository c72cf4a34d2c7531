#include "labelfile/kadroDocManager.h"

#include "designwin/kadroClient.h"
#include "labelfile/TStockDocument.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TXOwl.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/StartState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"

#include <cctype>
#include <cstring>

bool SuppressOpenFailureMessage = false;

namespace {

constexpr unsigned kCmFileNewStock = 129;
constexpr unsigned kReadOnlySaveText = 6520;
constexpr unsigned kReadOnlySaveQuestion = 6521;
constexpr unsigned kReadOnlySaveCaption = 7557;
constexpr unsigned kSaveFailed = 6532;
constexpr const char* kProductName = "Zarezur Ida";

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
  TView* view = doc.GetFirstView();
  TWindow* w = view ? view->GetWindow() : nullptr;
  auto* child = w ? dynamic_cast<TMDIChild*>(w->GetParent()) : nullptr;
  auto* client = child ? dynamic_cast<TMDIClient*>(child->GetParent()) : nullptr;
  if (client) client->ActivateChild(child);
}

// Ends every save operation with the text-label template visible.
struct TextLabelTemplateShown {
  kadroDocManager& manager;
  ~TextLabelTemplateShown() { manager.ShowTextLabelTemplate(); }
};

}  // namespace

DEFINE_RESPONSE_TABLE1(kadroDocManager, TDocManager)
  EV_COMMAND(kCmFileNewStock, CmFileNewStock),
  EV_COMMAND_ENABLE(kCmFileNewStock, CeFileNew),
  EV_COMMAND_ENABLE(CM_FILENEW, CeFileNew),
  EV_COMMAND_ENABLE(CM_FILESAVE, CeFileSave),
  EV_COMMAND_ENABLE(CM_FILESAVEAS, CeFileSaveAs),
END_RESPONSE_TABLE;

kadroDocManager::kadroDocManager(int mode, TApplication* app, std::vector<TDocTemplate*> templates)
    : TDocManager(mode, app, std::move(templates)) {}

TDocTemplate* kadroDocManager::TextLabelTemplate() const { return TemplateWithExtension(GetTemplates(), "lbt"); }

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

void kadroDocManager::ApplyTextLabelSetting() {
  if (DeskTop.EnableLBTFiles)
    ShowTextLabelTemplate();
  else
    HideTextLabelTemplate();
}

bool kadroDocManager::MatchWildcard(const char* name, const char* pattern) {
  for (;; ++name, ++pattern) {
    if (*pattern == '*') return true;
    if (*pattern == '\0') return *name == '\0' || *name == '"';
    if (*pattern == '?') {
      if (*name == '\0') return false;
      continue;
    }
    if (std::tolower(static_cast<unsigned char>(*name)) != std::tolower(static_cast<unsigned char>(*pattern)))
      return false;
  }
}

bool kadroDocManager::MatchFileSpec(const std::string& path, const std::string& pattern) {
  std::string p = path.substr(0, path.find('?'));
  const auto slash = p.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
  const auto dot = file.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= file.size()) return false;
  const auto patternDot = pattern.find_last_of('.');
  if (patternDot == std::string::npos) return false;
  const std::string base = file.substr(0, dot), ext = file.substr(dot + 1);
  const std::string patternBase = pattern.substr(0, patternDot), patternExt = pattern.substr(patternDot + 1);
  return MatchWildcard(base.c_str(), patternBase.c_str()) && MatchWildcard(ext.c_str(), patternExt.c_str());
}

TDocTemplate* kadroDocManager::FindTemplateForPath(const std::string& path) const {
  for (TDocTemplate* t : GetTemplates()) {
    const std::string& filter = t->GetFileFilter();
    if (filter.empty() || (t->GetFlags() & dtHidden) != 0) continue;
    size_t start = 0;
    while (start <= filter.size()) {
      size_t end = filter.find(';', start);
      if (end == std::string::npos) end = filter.size();
      if (MatchFileSpec(path, filter.substr(start, end - start))) return t;
      start = end + 1;
    }
  }
  return nullptr;
}

TDocument* kadroDocManager::OpenDocument(const std::string& path) {
  if (TDocument* open = FindDocument(path)) return open;
  TDocTemplate* tpl = FindTemplateForPath(path);
  return tpl ? CreateDoc(tpl, path, nullptr, 0) : nullptr;
}

bool kadroDocManager::HelpInstead(unsigned commandId) {
  if (!ContextHelpArmed) return false;
  ContextHelpArmed = false;
  ShowHelp(MainHandle(GetApplication()), HELP_CONTEXT, commandId);
  return true;
}

bool kadroDocManager::PrintJobsRunning() const { return kadroClient::PrintRuns != 0; }

void kadroDocManager::CmFileNew() {
  if (HelpInstead(CM_FILENEW)) return;
  bReadOnlyOpen = false;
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
  if (HelpInstead(kCmFileNewStock)) return;
  try {
    CreateDoc(TemplateWithExtension(GetTemplates(), "stk"), std::string(), nullptr, dtNewDoc);
  } catch (const TXOwl& e) {
    CmFileClose();
    ReportError(nullptr, static_cast<int>(e.GetErrorCode()));
  }
}

void kadroDocManager::CmFileOpen() {
  if (HelpInstead(CM_FILEOPEN)) return;
  TDocManager::CmFileOpen();
}

void kadroDocManager::CmFileClose() {
  if (HelpInstead(CM_FILECLOSE)) return;
  TDocManager::CmFileClose();
}

void kadroDocManager::CmFileSaveAs() {
  if (HelpInstead(CM_FILESAVEAS)) return;
  ApplyTextLabelSetting();
  TextLabelTemplateShown shown{*this};
  bReadOnlyOpen = false;
  TDocManager::CmFileSaveAs();
}

void kadroDocManager::CmFileSave() {
  if (HelpInstead(CM_FILESAVE)) return;
  ApplyTextLabelSetting();
  TextLabelTemplateShown shown{*this};
  TDocument* doc = GetCurrentDoc();
  if (doc == nullptr) return;
  auto* label = dynamic_cast<kadroDocument*>(doc);
  if (label != nullptr && label->IsReadOnly() && !doc->GetDocPath().empty()) {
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
    int answer = 0;
    ReportError(nullptr, static_cast<int>(kSaveFailed), &answer);
    if (answer == 1) CmFileSaveAs();
  }
}

bool kadroDocManager::FlushDocument(TDocument& doc) {
  ApplyTextLabelSetting();
  TextLabelTemplateShown shown{*this};
  if (!doc.IsDirty()) return true;
  int answer = IDNO;
  if (!bReadOnlyOpen && !noSavePrompt_ && !SilentMode && !AutomationStart)
    answer = PostDocMessage(doc, kMsgSaveChanges, MB_YESNOCANCEL);
  if (answer == IDCANCEL) return false;
  auto* label = dynamic_cast<kadroDocument*>(&doc);
  if (answer == IDNO) {
    if (label != nullptr) return label->Revert(true);
    if (auto* stock = dynamic_cast<TStockDocument*>(&doc)) stock->SetDirty(false);
    return true;
  }
  // Saving under a new name is the Save As road; without one the document stays open.
  const bool textWithoutOption = label != nullptr && label->TextLabel && !DeskTop.EnableLBTFiles;
  if (doc.GetDocPath().empty() || (label != nullptr && label->IsReadOnly()) || textWithoutOption) return false;
  // A save that fails keeps the document open: asking again would only fail again.
  return doc.Commit(false);
}

int kadroDocManager::PostDocMessage(TDocument& doc, unsigned id, int boxType) {
  if (id == IDS_UNABLEOPEN && SuppressOpenFailureMessage) {
    SuppressOpenFailureMessage = false;
    return 0;
  }
  std::string text;
  if (LoadResString(nullptr, id, text) <= 0) text = "Error: Message not found";
  if (text.size() > 255) text.resize(255);
  if (SilentMode) {
    if (SilentError.ErrorID == 0) {
      SilentError.ErrorID = static_cast<long>(id);
      SilentError.message = text;
      SilentError.detailedMessage = doc.GetDocPath();
    }
    return 0;
  }
  const UINT type = static_cast<UINT>(boxType) | (boxType != 0 ? MB_ICONQUESTION : 0);
  return kadro::platform::MessageBox(MainHandle(GetApplication()), text,
                                     std::string(kProductName) + " - " + doc.GetTitle(), type);
}

void kadroDocManager::CeFileNew(TCommandEnabler& ce) { ce.Enable(!PrintJobsRunning() && !GetTemplates().empty()); }

void kadroDocManager::CeFileSaveAs(TCommandEnabler& ce) { ce.Enable(!PrintJobsRunning() && GetCurrentDoc() != nullptr); }

void kadroDocManager::CeFileSave(TCommandEnabler& ce) {
  TDocument* doc = GetCurrentDoc();
  bool enable = !PrintJobsRunning() && doc != nullptr && doc->IsDirty();
  auto* label = dynamic_cast<kadroDocument*>(doc);
  if (enable && label != nullptr && label->TextLabel && !DeskTop.EnableLBTFiles) enable = false;
  ce.Enable(enable);
}
