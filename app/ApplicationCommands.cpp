// kadroApp's commands of the program as a whole: the view commands' enablers, recent files,
// the window-menu message, the graphics-embedding preference and the ignored command range.

#include "app/GlobalObjects.h"
#include "app/JobLabelDocuments.h"
#include "app/StartFlags.h"
#include "app/ToolbarCalls.h"
#include "app/kadroApp.h"
#include "designwin/kadroClient.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/FileAccess.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TMenu.h"
#include "services/CommandIds.h"
#include "services/TIApplicationProxy.h"
#include "platform/framework/TXOwl.h"
#include "services/DocFileAccess.h"
#include "services/ErrorReport.h"
#include "services/GlobalServices.h"
#include "platform/checkdigit/TAlgo.h"
#include "services/ReferencedFiles.h"
#include "services/RunLog.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TNTSecurity.h"
#include "services/MessageIds.h"


namespace {

// The file library's answers: look a path up without opening it, open it, and the open mode it
// reports for a file it could only read.
constexpr long kLookUpOnly = 2;
constexpr long kOpenForUse = 0;
constexpr long kOpenedReadOnly = 1;

// The room of a recent-file text.
constexpr long kRecentTextRoom = 300;

// The open document of a local file, label or stock label alike.
TDocument* FindOpenDocument(TDocManager& manager, const std::string& localPath) {
  for (const auto& d : manager.GetDocuments())
    if (d && !d->GetDocPath().empty() && d->GetDocPath() == localPath) return d.get();
  return nullptr;
}

}  // namespace

void kadroApp::ActivateDocumentWindow(TDocument& doc) {
  // The label window of a document is the MDI child whose title is the document's title.
  auto* label = dynamic_cast<kadroDocument*>(&doc);
  if (!client_ || !label) return;
  for (TMDIChild* child : client_->GetMDIChildren())
    if (child && child->GetWindowText() == label->GetTitle()) {
      client_->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
      return;
    }
}

void kadroApp::CeViewCommand(TCommandEnabler& ce) {
  TMDIChild* child = client_ ? client_->GetActiveMDIChild() : nullptr;
  TWindow* view = child ? child->GetClientWindow() : nullptr;
  if (!view) {
    ce.Enable(false);
    return;
  }
  view->DispatchCommandEnable(ce);
}

void kadroApp::CeNotPrinting(TCommandEnabler& ce) { ce.Enable(PrintRunCount == 0); }

void kadroApp::CmCheckDigitTool() {
  if (TAlgo* algo = GlobalAlgo()) algo->Manipulate(GetMainWindow(), -1);
}

void kadroApp::CeSendMail(TCommandEnabler& ce) {
  TDocManager* manager = GetDocManager();
  ce.Enable(LabelMail.CanSend(manager && ActiveLabelDocument(*manager)));
}

void kadroApp::CmSendMail() {
  TDocManager* manager = GetDocManager();
  kadroDocument* doc = manager ? ActiveLabelDocument(*manager) : nullptr;
  if (!doc) {
    LabelMail.MailerForUse();  // the first use still tells of a missing mail program
    return;
  }
  LabelMail.Send(doc->GetTitle(), [doc](const std::string& copy) {
    // The label is written to the copy under the copy's path; the document's own path, title
    // and modified flag come back afterwards, so it stays what it was (unnamed, modified).
    const std::string path = doc->GetDocPath();
    const bool dirty = doc->IsDirty();
    doc->TDocument::SetDocPath(copy);
    const bool written = doc->Commit(true);
    doc->TDocument::SetDocPath(path);
    doc->SetDirty(dirty);
    return written;
  });
}

void kadroApp::PreProcessMenu(TMenu& menu) {
  std::vector<TMenu*> popups;
  for (TMenu::TItem& item : menu.Items())
    if (item.kind == TMenu::TItem::Popup && item.popup) popups.push_back(item.popup.get());
  if (popups.empty()) return;
  if (!FormConverter) {
    auto& file = popups.front()->Items();
    if (file.size() >= 15) {
      file.erase(file.begin() + 8);
      file.erase(file.begin() + 7);
    }
  }
  auto& help = popups.back()->Items();
  // The web items lead nowhere until an address is set: the Help menu leaves them out, and a
  // separator left with nothing to separate goes too.
  const bool web = !WebPageAddress(7).empty();
  const bool upgrade = !UpgradeAddress().empty();
  std::erase_if(help, [&](const TMenu::TItem& item) {
    if (item.kind != TMenu::TItem::Command) return false;
    return ((item.id == Cmd::WebHome || item.id == Cmd::WebSupport) && !web) || (item.id == Cmd::OemLink && !upgrade);
  });
  for (size_t i = 0; i < help.size();) {
    const bool separator = help[i].kind == TMenu::TItem::Separator;
    if (separator && (i == 0 || i + 1 == help.size() || help[i - 1].kind == TMenu::TItem::Separator))
      help.erase(help.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  if (TMenu::TItem* item = popups.back()->FindItem(Cmd::WebSupport)) {
    std::string text = item->text.substr(0, 63);
    if (text.rfind(AppName, 0) != 0) item->text = std::string(AppName) + " " + text;
  }
}

void kadroApp::CmIgnored(UINT) {}
void kadroApp::CeIgnored(TCommandEnabler&) {}

LRESULT kadroApp::EvActivateChild(WPARAM child, LPARAM) {
  // The client of the main frame, also when the frame was given its client from outside.
  TWindow* client = client_;
  if (client == nullptr && GetMainWindow() != nullptr) client = GetMainWindow()->GetClientWindow();
  if (client != nullptr) client->SendMessage(WM_MDIACTIVATE, child, 0);
  return 0;
}

void kadroApp::CmEmbedGraphics() {
  DeskTop.EmbedGraphics = !DeskTop.EmbedGraphics;
  DeskTop.Save(false);
}

void kadroApp::CeEmbedGraphics(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(DeskTop.EmbedGraphics ? 1 : 0);
}

LRESULT kadroApp::CmRecentFile(WPARAM index, LPARAM) {
  WriteRunLog("...CmRecentFile BEGIN\r\n");
  char text[kRecentTextRoom + 1] = "";
  BarsGetMRUText(static_cast<long>(index), text, sizeof text);
  const std::string item = text;
  OpenRecentFile(item);
  WriteRunLog("...CmRecentFile END\r\n");
  return 0;
}

// False (after the report, with the item gone from the list) when the file is not there.
bool kadroApp::RecentFileThere(const std::string& item, const std::string& local) {
  if (!local.empty() && kadro::platform::PathExists(local)) return true;
  WriteRunLog("....Function >> access(\"%s\",0) << failed to find specified file.\r\n", item.c_str());
  ReportError(nullptr, Msg::FileNotOpened);
  BarsRemoveMRUItem(item);
  return false;
}

void kadroApp::OpenRecentFile(const std::string& item) {
  TDocManager* manager = GetDocManager();
  auto* kadroManager = dynamic_cast<kadroDocManager*>(manager);
  const std::u16string itemWide = kadro::platform::Utf8ToUtf16(item);

  std::u16string localWide;
  long mode = kLookUpOnly;
  OpenDocFile(itemWide, localWide, &mode, nullptr);
  std::string local = kadro::platform::Utf16ToUtf8(localWide);

  if (TDocument* open = manager && !local.empty() ? FindOpenDocument(*manager, local) : nullptr) {
    WriteRunLog("....Document already opened, activating view.\r\n");
    ActivateDocumentWindow(*open);
    if (auto* label = dynamic_cast<kadroDocument*>(open)) label->SetOpenedFilePath(itemWide);
    return;
  }

  // A local file that is gone is reported as such and leaves the list; the file library would
  // only say that it cannot open it, and the entry would stay in the list for good.
  if (local.empty() && !IsHttpPath(item)) local = item;
  if (!IsHttpPath(item) && !RecentFileThere(item, local)) return;

  std::u16string openedWide;
  mode = kOpenForUse;
  long version = NoDocFileVersion;
  if (OpenDocFile(itemWide, openedWide, &mode, &version) != 0) {
    TKadroContents detail;
    GetDocFileError(detail);
    ExtKadroError().Add(detail, TKadroContents(""));
    // The message names the file as the user knows it.
    ReportError(nullptr, Msg::LabelFileCannotBeOpened, nullptr, item.c_str());
    return;
  }
  if (!openedWide.empty()) local = kadro::platform::Utf16ToUtf8(openedWide);
  if (!RecentFileThere(item, local)) return;

  bool readOnly = false;
  bool promptRaised = false;
  bool readOnlyOpenBefore = false;
  try {
    if (mode == kOpenedReadOnly) {
      readOnly = true;
      WriteRunLog("....The file \"%s\" has FILE_ATTRIBUTE_READONLY enabled.\r\n", item.c_str());
    } else {
      // What counts is what this user may do with the file, not its mode bits alone.
      WriteRunLog("....Checking file security information...\r\n");
      DWORD rights = 0;
      if (TNTSecurity().GetEffectiveRights(local, rights)) {
        WriteRunLog("....Security info retrieved, bReadOnly set to true, checking for rights...\r\n");
        readOnly = (rights & TNTSecurity::WriteRight) == 0;
        if (!readOnly) WriteRunLog("....GENERIC_WRITE granted, bReadOnly set to false\r\n");
      }
    }
    WriteRunLog(readOnly ? "....bReadOnly = true\r\n" : "....bReadOnly = false\r\n");
    if (readOnly && kadroManager) {
      // No save question, and the document opens read-only: a save could not write it back.
      kadroManager->SetNoSavePrompt(true);
      readOnlyOpenBefore = kadroManager->bReadOnlyOpen;
      kadroManager->bReadOnlyOpen = true;
      promptRaised = true;
    }
    if (manager && manager->MatchTemplate(local)) {
      WriteRunLog("....Trying >> CreateDoc() <<\r\n");
      OpeningLabelPath = item;
      kadroDocument* created = OpenLabelDocument(*manager, local);
      OpeningLabelPath.clear();
      if (created) created->SetOpenedFilePath(itemWide);
      WriteRunLog("....CreateDoc() OK\r\n");
    }
  } catch (const TXOwl& error) {
    OpeningLabelPath.clear();
    WriteRunLog("....EXCEPTION - ResId = %d\r\n", static_cast<int>(error.ResId()));
    ReportError(nullptr, static_cast<int>(error.ResId()));
    BarsRemoveMRUItem(item);
  }
  if (promptRaised) {
    kadroManager->SetNoSavePrompt(false);
    kadroManager->bReadOnlyOpen = readOnlyOpenBefore;
  }
}
