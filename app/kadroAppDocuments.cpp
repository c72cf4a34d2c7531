// The application's answers to the document manager's view notices, to files dropped on the
// main window and to changes of the system's settings, and the opening of a list of files.
#include "app/kadroApp.h"

#include "app/DocumentWindows.h"
#include "app/JobFileRunner.h"
#include "app/JobLabelDocuments.h"
#include "app/TOpenWizard.h"
#include "designwin/TRuler.h"
#include "designwin/TStockView.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroView.h"
#include "label/TLabel.h"
#include "labelfile/TStockDocument.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TDropFiles.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TXOwl.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "services/CommandIds.h"
#include "services/DocFileAccess.h"
#include "services/ErrorReport.h"
#include "services/MessageIds.h"
#include "services/ReferencedFiles.h"
#include "services/RunLog.h"
#include "services/TExtKadroError.h"

#include <cctype>

namespace {

constexpr UINT kPrinterRefreshTimer = 1;
constexpr UINT kPrinterRefreshDelayMs = 5000;
// The icons of the label and stock windows in the program's module, big and small.
constexpr unsigned kLabelIcon = 1002;
constexpr unsigned kStockIcon = 1003;
constexpr unsigned kSmallLabelIcon = 1005;
constexpr unsigned kSmallStockIcon = 1006;

kadroClient* MainClient(const kadroApp& app) {
  if (kadroClient* c = app.GetMDIClient()) return c;
  TFrameWindow* main = app.GetMainWindow();
  return main ? dynamic_cast<kadroClient*>(main->GetClientWindow()) : nullptr;
}

// The MDI child that frames a document's view in the client, or null.
TMDIChild* ChildShowing(TDocument& doc) {
  for (TView* v : doc.GetViews()) {
    TWindow* w = v->GetWindow();
    if (auto* child = w ? dynamic_cast<TMDIChild*>(w->GetParent()) : nullptr) return child;
  }
  return nullptr;
}

// The toolbar library learns of every new window, a stock's too, and lists it in the window
// menu (a window hidden behind another is reached there); a label window takes its view.
void ConnectDocumentWindow(TMDIChild* frame, TWindow* viewWindow) {
  auto* child = dynamic_cast<kadroChild*>(frame);
  if (child == nullptr) return;
  if (child->GetHandle()) {
    kadro::platform::toolbars::BarsSetActiveMDIChild(child->GetHandle());
    kadro::platform::toolbars::KBarsAddWindowMenuEntry(child->GetHandle(), child->GetCaption());
  }
  if (auto* view = dynamic_cast<kadroView*>(viewWindow)) child->AttachLabelView(*view);
}

bool SameTextIgnoringCase(const std::string& a, const char* b) {
  const std::string lower = kadro::platform::ToLowerAscii(a);
  return lower == b;
}

}  // namespace

void kadroApp::EvNewView(TView& view) {
  WriteRunLog("...EvNewView BEGIN\r\n");
  kadroClient* client = MainClient(*this);
  TWindow* viewWindow = view.GetWindow();
  if (client != nullptr && viewWindow != nullptr) {
    WriteRunLog("...mdiClient created\r\n");
    // A new child opens maximised when it is the first or the active one is maximised.
    const bool maximize = client->GetMDIChildren().empty() || client->IsChildMaximized();
    ++client->ChildCount;
    TDocument& doc = view.GetDocument();
    if (!doc.GetDocPath().empty()) WriteRunLog("...get doc path\r\n");
    auto* labelDoc = dynamic_cast<kadroDocument*>(&doc);
    auto* labelView = dynamic_cast<kadroView*>(viewWindow);
    // While its window is set up the view refuses to close.
    if (labelView != nullptr) labelView->Creating = true;
    WriteRunLog(labelDoc ? "...Label\r\n" : "...Stock\r\n");
    WriteRunLog("...new child\r\n");
    TMDIChild* child = MakeDocumentChild(*client, view);
    WriteRunLog("...set icon\r\n");
    child->SetIcon(programModule_.get(), labelDoc ? kLabelIcon : kStockIcon, true);
    WriteRunLog("...has 3D ui\r\n");
    child->SetIcon(programModule_.get(), labelDoc ? kSmallLabelIcon : kSmallStockIcon, false);
    child->SetClientWindow(viewWindow);
    WriteRunLog("...child create\r\n");
    if (client->GetHandle()) child->Create();
    if (maximize) {
      WriteRunLog("...child show max\r\n");
      child->ShowWindow(SW_SHOWMAXIMIZED);
    }
    WriteRunLog("...child set client window\r\n");
    viewWindow->ShowWindow(SW_SHOW);
    WriteRunLog("...view set child\r\n");
    WriteRunLog("...child set label\r\n");
    // Taking the view lays out the window's rulers and panels.
    ConnectDocumentWindow(child, viewWindow);
    WriteRunLog("...child update children\r\n");
    WriteRunLog("...mdiactivate\r\n");
    if (child->GetHandle()) client->PostMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
    auto* stockDoc = dynamic_cast<TStockDocument*>(&doc);
    TLabel* label = labelDoc ? labelDoc->GetLabel() : stockDoc ? stockDoc->GetLabel() : nullptr;
    if (label != nullptr) {
      try {
        // The label learns its printer's paper before the view fits it: a label read from a
        // file has no page size until it is bound.
        WriteRunLog("...before change printer\r\n");
        label->Binding.ChangePrinter(true, false, false);
        auto* labelChild = dynamic_cast<kadroChild*>(child);
        if (labelChild != nullptr) {
          if (labelChild->HorizontalRuler != nullptr) labelChild->HorizontalRuler->Invalidate(true);
          if (labelChild->VerticalRuler != nullptr) labelChild->VerticalRuler->Invalidate(true);
        }
        WriteRunLog("...after change printer\r\n");
        WriteRunLog("...view set bkgnd color\r\n");
        viewWindow->Invalidate(true);
        if (labelDoc != nullptr) {
          WriteRunLog("...recheck elements\r\n");
          label->UpdateObjects();
        } else if (auto* stockView = dynamic_cast<TStockView*>(viewWindow)) {
          // A stock shows its sheet in the stock's own unit, with its dimensions beside it.
          stockView->SetPositionUnit(-2);
          if (labelChild != nullptr) labelChild->SetDimensionsLabel(label);
        }
        WriteRunLog("...set unit\r\n");
        WriteRunLog("...child setup unit\r\n");
        if (labelChild != nullptr) labelChild->SetUnit(label->GetUnit());
        // The status bar's panes follow the label now in front.
        label->ShowPrinterName();
        if (labelDoc != nullptr) {
          label->ShowPageStatus();
          WriteRunLog("...file label setup\r\n");
          kadroChild::TellBarsPrinter(*label);
        }
        // A new label starts with its set-up, unless Shift is held while it opens; a recovered
        // label never saved is no new one.
        if (labelDoc != nullptr && doc.GetDocPath().empty() && !SettingUpRecoveredLabel) {
          if (kadro::platform::GetKeyState(VK_SHIFT) < 0)
            label->FirstSetup = false;
          else if (viewWindow->GetHandle())
            viewWindow->PostMessage(WM_COMMAND, Cmd::LabelSetup, 0);
        }
      } catch (const TXOwl& e) {
        // A label whose window cannot be set up does not stay open half made; until it is
        // gone the bars leave it alone.
        if (labelView != nullptr) labelView->Creating = false;
        WriteRunLog("...change printer failed\r\n");
        if (labelView != nullptr) labelView->LabelFailed = true;
        // An exception with a message id says it by its id; one with a text only (a printer
        // whose driver cannot be loaded) says it by its text, never as an "error 0".
        const int id = static_cast<int>(e.GetErrorCode());
        ReportError(GetMainWindow(), id != 0 ? id : -2, nullptr, id != 0 ? nullptr : e.why().c_str());
        if (TDocManager* manager = GetDocManager()) manager->DeleteDocument(&doc);
        return;
      }
    }
    if (labelView != nullptr) labelView->Creating = false;
  }
  WriteRunLog("...Progress hidden\r\n");
  WriteRunLog("...EvNewView END\r\n");
}

void kadroApp::EvCloseView(TView& view) {
  if (kadroClient* client = MainClient(*this); client && client->ChildCount > 0) --client->ChildCount;
  // The job's current label is gone when its window closes.
  if (jobRunner_) jobRunner_->DocumentClosing(dynamic_cast<kadroDocument*>(&view.GetDocument()));
}

LRESULT kadroApp::EvDropFiles(WPARAM wParam, LPARAM) {
  HDROP drop = kadro::platform::DropOf(wParam);
  std::vector<TFileDrop> files;
  files.reserve(29);
  const unsigned count = kadro::platform::DragQueryFileCount(drop);
  const POINT point = kadro::platform::DragQueryPoint(drop);
  for (unsigned i = 0; i < count; ++i)
    files.push_back(TFileDrop{kadro::platform::DragQueryFile(drop, i), point, true, this});
  OpenFiles(files);
  kadro::platform::DragFinish(drop);
  return 0;
}

void kadroApp::OpenFiles(const std::vector<TFileDrop>& files) {
  TDocManager* manager = GetDocManager();
  if (manager == nullptr) return;
  auto* kadroManager = dynamic_cast<kadroDocManager*>(manager);
  for (const TFileDrop& drop : files) {
    const std::string& path = drop.FileName;
    if (TDocument* open = manager->FindDocument(path)) {
      kadroClient* client = MainClient(*this);
      TMDIChild* child = ChildShowing(*open);
      if (client && child && child->GetHandle())
        client->PostMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->GetHandle()), 0);
      continue;
    }
    TDocTemplate* tpl = manager->MatchTemplate(path);
    if (tpl == nullptr) continue;
    std::u16string local;
    long mode = 0, version = -1;
    if (OpenDocFile(kadro::platform::Utf8ToUtf16(path), local, &mode, &version) != 0) {
      TKadroContents why;
      GetDocFileError(why);
      // The library's reason is the detail the user reads; it names no source.
      ExtKadroError().Add(why, TKadroContents(""));
      // The message names the file as the user knows it.
      ReportError(nullptr, Msg::LabelFileCannotBeOpened, nullptr, path.c_str());
      return;
    }
    const bool noPrompt = mode == 1 && kadroManager != nullptr;
    const bool keptNoPrompt = kadroManager != nullptr && kadroManager->GetNoSavePrompt();
    if (noPrompt) kadroManager->SetNoSavePrompt(true);
    OpeningLabelPath = path;
    TDocument* doc = nullptr;
    try {
      doc = manager->CreateDoc(tpl, kadro::platform::Utf16ToUtf8(local), nullptr, 0);
    } catch (...) {
      OpeningLabelPath.clear();
      if (noPrompt) kadroManager->SetNoSavePrompt(keptNoPrompt);
      throw;
    }
    OpeningLabelPath.clear();
    if (auto* label = dynamic_cast<kadroDocument*>(doc)) {
      label->SetOpenedFilePath(kadro::platform::Utf8ToUtf16(path));
      if (!path.empty()) AddToRecentFiles(label->OpenedFilePath().Narrow());
    }
    if (noPrompt) kadroManager->SetNoSavePrompt(keptNoPrompt);
  }
}

LRESULT kadroApp::EvWinIniChange(WPARAM, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  const std::string section = text ? text : "";
  kadroClient* client = MainClient(*this);
  if (client == nullptr) return 0;
  if (SameTextIgnoringCase(section, "windows") || SameTextIgnoringCase(section, "devices")) {
    // Repeated changes restart the timer: the list is read once they settle.
    if (client->GetHandle()) AddTimer(client->GetHandle(), kPrinterRefreshTimer, kPrinterRefreshDelayMs);
    client->PrinterRefreshPending = true;
    return 0;
  }
  client->NotifySettingChanged(section);
  return 0;
}
