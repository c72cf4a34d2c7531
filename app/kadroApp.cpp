#include "app/kadroApp.h"

#include "automation/AutomationServer.h"
#include "platform/print/PrinterWatch.h"
#include "platform/framework/HandlerFailure.h"
#include "platform/toolbars/KBarsMenu.h"
#include "platform/ole/TAutoConnection.h"

#include "services/ErrorReport.h"
#include "services/JobState.h"
#include "app/GlobalObjects.h"
#include "app/HelpBook.h"
#include "app/LanguageSelection.h"
#include "app/ModuleRegistration.h"
#include "services/MessageIds.h"
#include "services/RunLog.h"
#include "app/StartFlags.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TFontCache.h"
#include "services/TIApplicationProxy.h"
#include "printrun/TAutoPreviewData.h"
#include "services/TRegProfile.h"
#include "app/TSplashDialog.h"
#include "app/JobFileRunner.h"
#include "app/ToolLaunchers.h"
#include "app/ToolbarCalls.h"
#include "app/kadroAboutDlg.h"
#include "labelsetup/TLabelWizard.h"
#include "wizards/TBarcodeWizard.h"
#include "wizards/TDeGraphWizard.h"
#include "wizards/TRectWizard.h"
#include "wizards/TTextWizard.h"
#include "app/TOpenWizard.h"
#include "label/TLabelEditorHooks.h"
#include "designwin/TLabelOpenDialog.h"
#include "designwin/TControlBars.h"
#include "designwin/TTextControlBar.h"
#include "designwin/TKadroFrame.h"
#include "designwin/TKadroStatusBar.h"
#include "designwin/TOnScreenEdit.h"
#include "designwin/kadroView.h"
#include "platform/utility/THelpDialog.h"
#include "services/Help.h"
#include "app/TLangDialog.h"
#include "app/TOptionsDialog.h"
#include "services/DocFileAccess.h"
#include "designwin/kadroClient.h"
#include "labelfile/kadroDocManager.h"
#include "label/TLabel.h"
#include "labelfile/kadroDocument.h"
#include "platform/core/SpawnProgram.h"
#include "platform/core/ChildProcess.h"
#include "platform/core/Folders.h"
#include "platform/core/TextConv.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TXOwl.h"
#include "platform/framework/TMenu.h"
#include "platform/print/TKPrinterLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/utility/TGoodiesLibrary.h"
#include "designwin/TAddPrnDlg.h"
#include "designwin/TSelectPrinter.h"
#include "printer/TKadroPrinters.h"
#include "services/CommandIds.h"

TIApplicationProxy* FormConverter = nullptr;

namespace {

using kadro::platform::RegGetDword;
using kadro::platform::RegSetDword;

// The main frame's menu bar and accelerators.
constexpr unsigned kMainMenu = 100;
// The program's icons and the help cursor in its own module.
constexpr unsigned kProgramIcon = 1001;
constexpr unsigned kSmallIcon = 1004;
constexpr unsigned kHelpCursor = 24000;
// How often the printers are looked at for a change, in milliseconds.
constexpr UINT kPrinterWatchPeriodMs = 5000;

HKEY OpenMainWindowKey() {
  HKEY key = 0;
  RegCreateKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + MainWindowKeySuffix, KEY_ALL_ACCESS, &key);
  return key;
}

DWORD ReadDword(HKEY key, const char* name, DWORD def) {
  DWORD v = def;
  if (!key || !RegGetDword(key, name, &v)) return def;
  return v;
}

// Whether the start asked for work that needs a printer: a job, a label to open or print, or
// serving a client. Without a printer such a start has failed, and says so in its exit code.
bool StartAskedForWork() { return AutomationStart || NamesFileOfKind(ProgramArguments, {".job", ".lbl", ".lbt"}); }

}  // namespace

DEFINE_RESPONSE_TABLE1(kadroApp, TApplication)
  EV_COMMAND(Cmd::HelpContents, CmHelpContents),
  EV_COMMAND(Cmd::HelpIndex, CmHelpIndex),
  EV_COMMAND(Cmd::HelpAbout, CmHelpAbout),
  EV_COMMAND_AND_ENABLE(Cmd::InstallPrinter, CmInstallPrinter, CeAlways),
  EV_COMMAND_AND_ENABLE(Cmd::RemovePrinter, CmUninstallPrinter, CeAlways),
  EV_COMMAND_AND_ENABLE(Cmd::ConvertLabels, CmLabelConverter, CeLabelConverter),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderFirst, CmFontDownloader),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderFirst + 1, CmFontDownloader),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderFirst + 2, CmFontDownloader),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderFirst + 3, CmFontDownloader),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderFirst + 4, CmFontDownloader),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderFirst + 5, CmFontDownloader),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderFirst + 6, CmFontDownloader),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderFirst + 7, CmFontDownloader),
  EV_COMMAND_AND_ID(Cmd::FontDownloaderLast, CmFontDownloader),
  EV_COMMAND(Cmd::StockManager, OpenStockManager),
  EV_COMMAND(Cmd::ClearCache, CmClearCache),
  EV_COMMAND_AND_ENABLE(Cmd::WebHome, CmWebHome, CeAlways),
  EV_COMMAND(Cmd::WebSupport, CmWebSupport),
  EV_COMMAND(Cmd::OemLink, CmOemLink),
  EV_COMMAND(Cmd::NoAction, CmNothing),
  EV_COMMAND(Cmd::Language, CmLanguage),
  EV_COMMAND_AND_ENABLE(Cmd::Options, CmOptions, CeAlways),
  EV_COMMAND_AND_ENABLE(Cmd::RunJobFile, CmRunJobFile, CeNotPrinting),
  EV_COMMAND(Cmd::RunJobFileWithoutDialogs, CmRunJobFileMode3),
  EV_COMMAND_AND_ENABLE(Cmd::Import, CmImport, CeAlways),
  EV_COMMAND(Cmd::NewFromTemplate, CmNewFromTemplate),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_MESSAGE(WM_WININICHANGE, EvWinIniChange),
  EV_COMMAND(CM_STARTUP_DONE, CmProcessCommandLine),
  EV_COMMAND_ENABLE(Cmd::RotateSelection, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::AlignSelection, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::LayoutTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::PreviousZoom, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::PointerTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::BarcodeTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::PictureTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::TextTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::InverseBoxTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::LineTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::RectangleTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::DataTextTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::DataBarcodeTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::DataPictureTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::RichTextTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::EllipseTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::FreeAngleLineTool, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::TextFromCounter, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::TextFromPrompt, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::TextFromDate, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::TextFromTime, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromCounter, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromPrompt, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromDate, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromTime, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::TextFromDatabase, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::BarcodeFromDatabase, CeViewCommand),
  EV_COMMAND_ENABLE(Cmd::TextToolSecondVariant, CeViewCommand),
  EV_COMMAND_AND_ENABLE(Cmd::CheckDigits, CmCheckDigitTool, CeNotPrinting),
  EV_COMMAND_AND_ENABLE(Cmd::SendByMail, CmSendMail, CeSendMail),
  EV_MESSAGE(kadro::platform::toolbars::KBarsRecentFileMessage, CmRecentFile),
  EV_MESSAGE(kadro::platform::toolbars::KBarsActivateChildMessage, EvActivateChild),
  EV_COMMAND_AND_ENABLE(Cmd::EmbedGraphics, CmEmbedGraphics, CeEmbedGraphics),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 1, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 1, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 2, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 2, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 3, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 3, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 4, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 4, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 5, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 5, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 6, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 6, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 7, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 7, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 8, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 8, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 9, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 9, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 10, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 10, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 11, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 11, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 12, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 12, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 13, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 13, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredFirst + 14, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredFirst + 14, CeIgnored),
  EV_COMMAND_AND_ID(Cmd::IgnoredLast, CmIgnored),
  EV_COMMAND_ENABLE(Cmd::IgnoredLast, CeIgnored),
END_RESPONSE_TABLE;

void InstallLabelWindowHooks() {
  // The program's MDI client of the main window, or null.
  const auto client = []() -> kadroClient* {
    TApplication* app = TApplication::Current();
    TFrameWindow* main = app ? app->GetMainWindow() : nullptr;
    return main ? dynamic_cast<kadroClient*>(main->GetClientWindow()) : nullptr;
  };
  TLabelWindowHooks hooks;
  hooks.Active = [client]() -> HWND {
    kadroClient* c = client();
    TMDIChild* child = c ? c->GetActiveMDIChild() : nullptr;
    return child ? child->GetHandle() : 0;
  };
  hooks.Activate = [client](HWND child) {
    kadroClient* c = client();
    if (!child || !c || !TWindow::FromHandle(child)) return;
    c->PostMessage(WM_MDIACTIVATE, child, 0);
  };
  SetLabelWindowHooks(std::move(hooks));
}

void InstallLabelFileDialogHook() {
  TLabelEditorHooks hooks = LabelEditorHooks();
  hooks.LabelFileDialog = [](TLabel&) -> std::string {
    TApplication* app = TApplication::Current();
    // The label files of each form under a filter of its own, from the label template's folder.
    const TDocTemplate* label = GetLabelTemplate();
    const TDocTemplate* text = GetAltLabelTemplate();
    const std::string filter = label->GetDescription() + " (*.LBL)|" + label->GetFileFilter() + "|" +
                               text->GetDescription() + " (*.LBT)|" + text->GetFileFilter() + "|";
    TLabelOpenDialog dialog(app ? app->GetMainWindow() : nullptr, filter, label->GetDirectory(), kLabelOpenDialogTemplate,
                            LoadResString(kInsertLabelTitle), nullptr, kInsertLabelDialogFlags);
    return dialog.Execute() == IDOK ? dialog.GetFileName() : std::string();
  };
  SetLabelEditorHooks(std::move(hooks));
}

kadroApp::kadroApp(TOcRegistrar* registrar) : TApplication(AppName), TOcAppHost(registrar) {
  InstallLabelWindowHooks();
  InstallLabelFileDialogHook();
  InstallPrinterDialogHooks();
  kadroDocManager::RecentFileHook = AddToRecentFiles;
  JobCommandRunner = [this](int mode, const std::u16string& line, bool oemFlag) {
    return RunJobCommand(mode, line, oemFlag);
  };
  InstallInPlaceEditorHook();
  InstallShapeWizardHooks();
  InstallViewDialogHooks();
  InstallPictureWizardHooks();
  InstallTextWizardHook();
  InstallBarcodeWizardHook();
  InstallLabelSetupWizardHook();
  InstallLabelSetupBarsHook();
  programModule_ = TModule::LoadProgramModule("kadro");
  SetDocManager(std::make_unique<kadroDocManager>(dmMDI, this, DocumentTemplates()));
}

namespace {

bool ReportHandlerFailure(const TXOwl& error) {
  // A user at the design window is told and keeps the labels open: ending the program here would
  // lose every unsaved change for one failed command. A run without a user still ends failed.
  TApplication* app = TApplication::Current();
  TFrameWindow* main = app != nullptr ? app->GetMainWindow() : nullptr;
  if (DeskTop.UnattendedStart || DeskTop.AutomationLaunch || main == nullptr || !main->IsWindowVisible()) return false;
  WriteRunLog("....EXCEPTION - ResId = %d\r\n", static_cast<int>(error.ResId()));
  if (error.ResId() != 0)
    ReportError(main, static_cast<int>(error.ResId()));
  else
    ReportError(main, -2, nullptr, error.why().c_str());
  return true;
}

}  // namespace

kadroApp::~kadroApp() {
  kadro::platform::SetHandlerFailureHook(nullptr);
  JobCommandRunner = nullptr;
  kadroDocManager::RecentFileHook = nullptr;
  StopAutomationServer();
  // The documents go first: their closing views still lower the client's child count.
  SetDocManager(nullptr);
  ownedClient_.reset();
  DestructGlobals();
  // The label-file library forgets the main window it was given as the parent of its dialogs.
  ReleaseDocFileLibrary();
  delete FormConverter;
  FormConverter = nullptr;
  splash_.reset();
  // The main window goes with the application's base; texts loaded after this come from no
  // module.
  DeleteMainWindow();
  ResModule = nullptr;
}

void kadroApp::CmClearCache() {
  // The fonts are measured afresh, the windows hear it, and every open label binds its printer
  // again, as after a change of the system's settings.
  FontCache.Clear();
  static char clearCache[] = "clear cache";
  EvWinIniChange(0, reinterpret_cast<LPARAM>(clearCache));
  if (TDocManager* manager = GetDocManager()) {
    for (const auto& d : manager->GetDocuments())
      if (auto* doc = dynamic_cast<kadroDocument*>(d.get()); doc && doc->GetLabel()) doc->GetLabel()->Binding.ChangePrinter(false, false, false);
  }
  if (TFrameWindow* main = GetMainWindow()) main->Invalidate(true);
}

// The web settings are the user's, or the machine's for every user when the user has none.
namespace {

// The program's own address, shown in the about box where no "WebAddress" is set. A reserved
// name that reaches no one: an installation that has pages of its own sets the setting for every
// user (in the machine's settings).
constexpr const char* kOwnWebAddress = "https://kadro.invalid/";

std::string PageOf(const std::string& address, int pageId) {
  return address + "Redirect?Id=" + std::to_string(pageId) + "&Link=" +
         TRegProfile("Special", true, true).GetString("WebLink", "");
}

}  // namespace

std::string kadroApp::WebPageAddress(int pageId) {
  const std::string address = TRegProfile("Special", true, true).GetString("WebAddress", "");
  return address.empty() ? std::string() : PageOf(address, pageId);
}

std::string kadroApp::MakerWebAddress() {
  const std::string address = TRegProfile("Special", true, true).GetString("WebAddress", "");
  return address.empty() ? std::string(kOwnWebAddress) : address;
}

std::string kadroApp::MakerPageAddress(int pageId) { return PageOf(MakerWebAddress(), pageId); }

std::string kadroApp::UpgradeAddress() { return TRegProfile("Special", true, true).GetString("UpgradeAddress", ""); }

namespace {

void OpenAddress(const std::string& address) {
  // The address goes to the desktop's opener as one argument; no shell reads it.
  if (!kadro::platform::StartProgram("xdg-open", {address})) WriteRunLog(".Cannot open %s\r\n", address.c_str());
}

void OpenWebPage(int pageId) {
  const std::string address = kadroApp::WebPageAddress(pageId);
  if (address.empty()) {
    WriteRunLog(".No web address set for page %d\r\n", pageId);
    return;
  }
  OpenAddress(address);
}

}  // namespace

void kadroApp::CmWebHome() { OpenWebPage(DeskTop.OemMode ? 23 : 22); }
void kadroApp::CmWebSupport() { OpenWebPage(7); }
void kadroApp::CmOemLink() {
  const std::string address = UpgradeAddress();
  if (address.empty()) {
    WriteRunLog(".No upgrade address set\r\n");
    return;
  }
  OpenAddress(address);
}

void kadroApp::CmOptions() {
  const bool systemFonts = DeskTop.ShowTTFonts, printerFonts = DeskTop.ShowPrinterFonts;
  if (TOptionsDialog(GetMainWindow(), 28, languageModule_.get()).Execute() != IDOK) return;
  // The text bar's font list follows the font switches at once, as its own filter buttons do.
  if (systemFonts == DeskTop.ShowTTFonts && printerFonts == DeskTop.ShowPrinterFonts) return;
  if (auto* frame = dynamic_cast<TKadroFrame*>(GetMainWindow()); frame && frame->TextBar) {
    kadro::platform::toolbars::KBarsTextBarClearFontList();
    kadro::platform::toolbars::KBarsTextBarClearSizeList();
    frame->TextBar->FillFontList();
  }
}

void kadroApp::CmLanguage() {
  if (ShowContextHelpInstead(0, 118)) return;
  TLangDialog(GetMainWindow(), 26, languageModule_.get()).Execute();
}

int kadroApp::GetJobFileKind(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot);
  if (kadro::platform::EqualsNoCase(ext, ".xml")) return 2;
  if (kadro::platform::EqualsNoCase(ext, ".csv")) return 3;
  return 0;
}

std::string kadroApp::ConvertJobFile(const std::string&, int) { return std::string(); }

void kadroApp::StartServingAutomation() {
  // Calls wait while a print run pumps the loop.
  SetAutoServerBusyCheck([this] { return PrintRunCount != 0; });
  TAutomationServerOptions options;
  options.StartedForAutomation = AutomationStart;
  options.SingleUse = SingleUse;
  // A job run or a silent start works through its command line alone.
  options.SayWhenNotServed = !DeskTop.UnattendedStart || DeskTop.AutomationLaunch;
  // Started only to serve: when it cannot, it says why and ends with a failure, instead of
  // waiting for a client that cannot come.
  if (!StartAutomationServer(*this, *this, options) && AutomationStart) {
    JobRunFailed = true;
    if (TFrameWindow* main = GetMainWindow()) main->PostMessage(WM_CLOSE);
  }
}

int kadroApp::Run() {
  // A start that ended before the loop fails only when it could not do what it was asked.
  if (BreakMessageLoop) return JobRunFailed ? 1 : 0;
  const int status = TApplication::Run();
  // An unattended run tells whoever started it whether every job printed.
  return status == 0 && JobRunFailed ? 1 : status;
}

void kadroApp::DestroySplash() {
  if (!splash_) return;
  splash_->Destroy();
  splash_.reset();
}

void kadroApp::ReportStartupError(const TXOwl& error, const char* caption, bool withIntro) {
  if (error.ResId()) {
    ReportError(nullptr, static_cast<int>(error.ResId()));
  } else if (!error.why().empty()) {
    std::string text = error.why();
    if (withIntro)
      text = std::string("The error occured during startup procedure!\n") + "The error description: " + text;
    kadro::platform::MessageBox(0, text, caption, MB_OK);
  }
}

void kadroApp::InitInstance() {
  if (hPrevInstance) throw TXOwl("Only one instance of application allowed!");
  // The start's many settings reach the hive files in one write, when the start is done.
  kadro::platform::RegistryBatch settingsOfTheStart;
  WriteRunLog("..InitInstance BEGIN\r\n");
  kadro::platform::SetHandlerFailureHook(ReportHandlerFailure);
  // The print-job log an outside program previews or accounts from: while it is set, prints
  // compute their labels into it instead of printing them.
  AutoPreviewDataFile = TRegProfile("Automation", true, true).GetString("AutoPreviewDataFile", "");
  InitMainWindow();
  if (GetMainWindow() && !BreakMessageLoop) SetupMainWindowPlacement();
  if (!GetMainWindow() && !BreakMessageLoop) throw TXInvalidMainWindow();
  WriteRunLog("...MainWindow Created\r\n");
  if (!BreakMessageLoop && GetMainWindow()) GetMainWindow()->DragAcceptFiles(true);
  if (!BreakMessageLoop) StartServingAutomation();
  // A printer that comes or goes, or another default printer, reaches the program as the
  // system's change of its settings: labels that follow the default printer take the new one.
  if (!BreakMessageLoop) {
    auto watch = std::make_shared<kadro::platform::PrinterWatch>();
    WatchSystemSettings([watch] { return watch->Poll(); }, kPrinterWatchPeriodMs);
  }
  WriteRunLog("..InitInstance END\r\n");
}

void kadroApp::SetupMainWindowPlacement() {
  TFrameWindow* main = GetMainWindow();
  HKEY key = OpenMainWindowKey();
  LONG left = static_cast<LONG>(ReadDword(key, "Left", 0));
  LONG top = static_cast<LONG>(ReadDword(key, "Top", 0));
  LONG right = static_cast<LONG>(ReadDword(key, "Right", 900));
  LONG bottom = static_cast<LONG>(ReadDword(key, "Bottom", 720));
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right - left < 50) right = left + 900;
  if (bottom - top < 50) bottom = top + 720;

  const bool unattended = DeskTop.UnattendedStart || DeskTop.AutomationLaunch;
  if (!unattended) {
    if (nCmdShow == SW_SHOWMAXIMIZED)
      RegSetDword(key, "CmdShow", SW_SHOWMAXIMIZED);
    else
      nCmdShow = static_cast<int>(ReadDword(key, "CmdShow", SW_SHOW));
  }
  if (key) RegCloseKey(key);

  if (nCmdShow == SW_SHOWMAXIMIZED) {
    main->ModifyStyle(WS_VISIBLE, WS_MAXIMIZE);
    main->Create();
    main->ShowWindow(SW_SHOWMAXIMIZED);
  } else {
    main->SetWindowPos(0, RECT{left, top, right, bottom}, SWP_NOZORDER);
    if (unattended) main->ModifyStyle(WS_VISIBLE, 0);
    main->Create();
    main->ShowWindow(nCmdShow);
  }
}

void kadroApp::InitMainWindow() {
  // From here on the program compares its strings without regard to letter case; the string
  // helpers used for that (EqualsNoCase) already do so.
  WriteRunLog("...InitMainWindow BEGIN\r\n");

  // Splash: only in front of a user, and only when no file was given to open or print (switches
  // alone, such as "-log", still show it).
  if (!DeskTop.UnattendedStart && !NamesAnyFile(ProgramArguments)) {
    splash_ = std::make_unique<TSplashDialog>(nullptr, 22022, programModule_.get());
    splash_->Create();
    splash_->SetIcon(programModule_.get(), kProgramIcon);
    splash_->ShowWindow(SW_SHOW);
    splash_->PaintNow();
    WriteRunLog("....Splash Created\r\n");
  }

  // Show command. (A start-up record with a show-window value does not exist here.)
  if (DeskTop.AutomationLaunch)
    nCmdShow = SW_HIDE;
  else if (DeskTop.UnattendedStart)
    nCmdShow = SW_SHOWMINIMIZED;
  WriteRunLog("....StartupInfo set\r\n");

  if (!AutomationStart) ReadLanguageList();
  ChooseCurrentLanguage();

  try {
    ConstructGlobals();
  } catch (const TXOwl& e) {
    ReportStartupError(e, AppName, true);
    BreakMessageLoop = true;
    JobRunFailed = true;
    DestroySplash();
    return;
  }
  // The automation classes exist in every start, also one that only prints: the outside
  // providers of functions work through the faces of the label, its functions and variables.
  MakeAutomationClasses();

  // The form converter: a failed bind costs one run-log line.
  auto converter = std::make_unique<TIApplicationProxy>();
  if (converter->Bind("FormBridge.Application")) {
    converter->Initialize(6, CurrentLanguageId(), u"");
    // The converter names itself (its version) once it is set up; the run log keeps it.
    WriteRunLog(".....FormBridge: %s\r\n", kadro::platform::Utf16ToUtf8(converter->GetInfoText()).c_str());
    FormConverter = converter.release();
  } else {
    WriteRunLog(".....Bind error for %s: %s\n", "FormBridge.Application", converter->LastBindError().c_str());
  }

  GetLabelTemplate()->SetDirectory(DeskTop.LabelsDir);
  WriteRunLog("....LabelDir & StockDir Set\r\n");

  ownedClient_ = std::make_unique<kadroClient>(this);
  client_ = ownedClient_.get();
  WriteRunLog("....mdiClient Created\r\n");

  std::unique_ptr<TKadroFrame> frame;
  try {
    frame = std::make_unique<TKadroFrame>(AppName, kMainMenu, *client_, true, this);
    (void)ownedClient_.release();  // the frame owns its client now
  } catch (const TXOwl& e) {
    ReportStartupError(e, "", false);
    BreakMessageLoop = true;
    JobRunFailed = true;
    DestroySplash();
    return;
  }
  WriteRunLog("....Frame Created\r\n");

  languageModule_ = frame->GetLanguageModule();
  ResModule = languageModule_->Resources();
  // The program's own module has no templates or texts: the windows made with it as their
  // module (the label windows, their views and the dialogs they open) find them in the language
  // module, as the frame does, instead of opening empty.
  SetResources(std::shared_ptr<const TResourceModule>(languageModule_, languageModule_->Resources()), false);
  WriteRunLog("....ResourceModule Got\r\n");

  // The help book shipped with the program answers the help calls in the desktop's browser.
  {
    auto book = std::make_shared<THelpBook>(kadro::platform::ProgramDataDir(), CurrentLanguageCode());
    if (kadro::platform::FileExists(kadro::platform::JoinPath(book->Folder(), "index.html")))
      HtmlHelpDll = std::make_unique<THtmlHelpDll>(
          [book](HWND, const std::string&, UINT command, uintptr_t data) { return book->Show(command, data); });
  }

  std::string fontFace;
  if (LoadResString(nullptr, Msg::DialogFontFace, fontFace) == 0 || fontFace.empty()) fontFace = "MS Sans Serif";
  DeskTop.DialogFontFace = fontFace;
  if (splash_) splash_->SetStatusFont(DeskTop.DialogFontFace);

  // The dialogs' Help buttons open their topics in the program's help.
  THelpDialog::SetHelpHandler([](unsigned topic) { ShowHelp(0, HELP_CONTEXT, topic); });
  InitGoodiesLibrary(HelpFilePath, this, languageModule_.get());
  WriteRunLog("....Goodies Initialized\r\n");
  InitKPrinter(languageModule_.get());
  WriteRunLog("....KPrinter Initialized\r\n");

  frame->SetIcon(programModule_.get(), kProgramIcon, true);
  frame->SetIcon(programModule_.get(), kSmallIcon, false);
  WriteRunLog("....Icons Set\r\n");

  frame->SetAcceleratorTable(100);

  auto* statusBar = new TKadroStatusBar(frame.get(), DeskTop.DialogFontFace, -11, 400);
  frame->StatusBar = statusBar;
  WriteRunLog("....StatusBar Created\r\n");
  frame->Insert(*statusBar, TDecoratedFrame::Bottom);
  frame->SetStatusBar(statusBar);
  WriteRunLog("....StatusBar Initialized\r\n");

  frame->TextBar = new TTextControlBar(11101, "Text", frame.get());
  frame->AlignBar = new TAlignControlBar(11104, "Align", frame.get());
  frame->DBBar = new TDBControlBar(11105, "Database", frame.get());
  frame->Insert(*frame->TextBar, TDecoratedFrame::Top);
  frame->Insert(*frame->AlignBar, TDecoratedFrame::Top);
  frame->Insert(*frame->DBBar, TDecoratedFrame::Top);
  WriteRunLog("....Docking Initialized\r\n");

  TKadroFrame* framePtr = frame.get();
  SetMainWindow(std::move(frame));
  WriteRunLog("....MainWindow Set\r\n");
  framePtr->SetupMenuDescr();
  if (TMenu* menu = framePtr->GetMenu()) PreProcessMenu(*menu);
  WriteRunLog("....MenuDescr Set\r\n");

  // The printer-check watchdog, when installed beside the program, runs only while the check runs.
  const std::string watchdog = kadro::platform::JoinPath(kadro::platform::ProgramDir(), "kcheck");
  std::string commandLine;
  for (size_t i = 1; i < ProgramArguments.size(); ++i) commandLine += (i > 1 ? " " : "") + ProgramArguments[i];
  const HANDLE watchdogProcess = kadro::platform::FileExists(watchdog)
                                     ? kadro::platform::StartChildProcess(watchdog, {ProgramPath, DeskTop.SystemDir, commandLine})
                                     : 0;
  const int printers = VerifyPrinters(splash_.get(), watchdogProcess != 0);
  if (watchdogProcess) kadro::platform::TerminateChildProcess(watchdogProcess, 0);

  if (printers >= 1) {
    WriteRunLog("....Getting global formats\r\n");
    NameBuiltInFormats();
    DestroySplash();
    WriteRunLog("....Splash destroyed\r\n");
    WriteRunLog("...InitMainWindow END\r\n");
    return;
  }

  WriteRunLog("....No printers installed\r\n");
  if (StartAskedForWork()) JobRunFailed = true;
  {
    TAddPrnDlg dialog(splash_.get(), 307, languageModule_.get());
    if (dialog.Execute() == IDOK) {
      TRegProfile desktop("DESKTOP", false, false);
      // Our own installer beside the program, unless the preferences name another.
      const std::string installer = desktop.GetString(
          "PRINTER DRIVERS", kadro::platform::JoinPath(kadro::platform::ProgramDir(), "kadro-printer-setup"));
      const std::string params = " /LANG=" + CurrentLanguageCode() + " /RUN \"" + ProgramPath + "\"";
      if (!kadro::platform::ShellExecute(installer, params))
        WriteRunLog(".....Printer driver installer %s not started\r\n", installer.c_str());
    }
  }
  BreakMessageLoop = true;
  DestroySplash();
}

void kadroApp::EnterHelpMode() {
  HelpMode = true;
  std::optional<TCursor> cursor = programModule_ ? programModule_->LoadCursor(kHelpCursor) : std::nullopt;
  helpCursor_ = cursor ? *cursor : TCursor(IDC_HAND);
  TCursor::Set(*helpCursor_, GetMainWindow());
}

void kadroApp::LeaveHelpMode() {
  HelpMode = false;
  ContextHelpArmed = false;
  if (!helpCursor_) return;
  helpCursor_.reset();
  TCursor::Set(TCursor(IDC_ARROW), GetMainWindow());
}

namespace {

// The dialog with a help topic that holds the window (the window itself or one of its parents).
THelpDialog* HelpDialogOf(TWindow* window) {
  for (; window != nullptr; window = window->GetParent())
    if (auto* dialog = dynamic_cast<THelpDialog*>(window)) return dialog;
  return nullptr;
}

}  // namespace

bool kadroApp::ProcessAppMsg(TMsg& msg) {
  using kadro::platform::GetKeyState;
  const bool f1Down = GetKeyState(VK_F1) < 0;
  TFrameWindow* main = GetMainWindow();
  const HWND owner = main != nullptr ? main->GetHandle() : 0;
  // The command's help topic opens instead of the command.
  auto answerWithHelp = [&](UINT id) {
    // Every toolbar button is refreshed at the next idle pass: the command did not run, and the
    // buttons show what they showed before help mode.
    if (auto* frame = dynamic_cast<TKadroFrame*>(main))
      for (auto& state : frame->ButtonStates) state.changed = 1;
    LeaveHelpMode();
    if (id == 2001)
      ShowHelp(owner, HELP_FINDER, 0);
    else
      ShowHelp(owner, HELP_CONTEXT, id);
  };
  if (msg.message == WM_COMMAND && (HelpMode || f1Down)) {
    answerWithHelp(LOWORD(static_cast<DWORD>(msg.wParam)));
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
    if (GetKeyState(VK_SHIFT) < 0) {
      EnterHelpMode();
    } else if (THelpDialog* dialog = HelpDialogOf(TWindow::FromHandle(msg.hwnd))) {
      // In a dialog with a topic of its own, F1 answers as its Help button does.
      dialog->CmHelp();
      ContextHelpArmed = false;
    } else {
      ShowHelp(owner, HELP_FINDER, 0);
      ContextHelpArmed = false;
    }
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && HelpMode) {
    LeaveHelpMode();
    return true;
  }
  // A command's key in help mode is the command chosen: it too is answered with its topic (the
  // frame would run it at once, past the queue).
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && HelpMode && main && main->GetAccelerators()) {
    const UINT id = main->GetAccelerators()->CommandOf(static_cast<UINT>(msg.wParam), GetKeyState(VK_CONTROL) < 0,
                                                       GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0);
    if (id != 0) {
      answerWithHelp(id);
      return true;
    }
  }
  if ((msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE || msg.message == WM_INITMENU) && HelpMode) {
    // The window under the pointer chose its own cursor on the way: help mode's shows over it.
    if (helpCursor_) TCursor::Set(*helpCursor_, TWindow::FromHandle(msg.hwnd));
    return true;
  }
  // F1 on an open menu: the highlighted item is chosen, and help mode answers it with its topic.
  // Once only: the menu keeps saying that it waits while F1 is held, and a second Enter would
  // reach the window under the closed menu.
  if (msg.message == WM_ENTERIDLE && msg.wParam == MSGF_MENU && f1Down && !HelpMode && main) {
    EnterHelpMode();
    main->PostMessage(WM_KEYDOWN, VK_RETURN, 1);
    return true;
  }
  if (msg.message == WM_COMMAND_ENABLE) return true;
  return TApplication::ProcessAppMsg(msg);
}

bool kadroApp::CanClose() {
  if (PrintRunCount != 0) return false;
  TFrameWindow* main = GetMainWindow();
  const bool agreed = TApplication::CanClose();
  if (agreed && HelpUsed) HelpUsed = ShowHelp(main ? main->GetHandle() : 0, HELP_QUIT, 0);
  if (!DeskTop.UnattendedStart && main) {
    kadro::platform::RegistryBatch placement;
    HKEY key = OpenMainWindowKey();
    if (key) {
      if (!main->IsIconic()) {
        const RECT r = main->GetWindowRect();
        RegSetDword(key, "Left", static_cast<DWORD>(r.left));
        RegSetDword(key, "Top", static_cast<DWORD>(r.top));
        RegSetDword(key, "Right", static_cast<DWORD>(r.right));
        RegSetDword(key, "Bottom", static_cast<DWORD>(r.bottom));
      }
      RegSetDword(key, "CmdShow", main->IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOW);
      RegCloseKey(key);
    }
  }
  if (agreed)
    if (TDocManager* dm = GetDocManager())
      while (TDocument* doc = dm->FirstDocument()) dm->DeleteDocument(doc);
  if (agreed && !DeskTop.UnattendedStart) BarsCloseBars();
  return agreed;
}

void kadroApp::CmHelpContents() { HelpUsed = ShowHelp(GetMainWindow() ? GetMainWindow()->GetHandle() : 0, HELP_FINDER, 0); }

void kadroApp::CmHelpIndex() { HelpUsed = ShowHelp(GetMainWindow() ? GetMainWindow()->GetHandle() : 0, HELP_FINDER, 0); }

void kadroApp::CmHelpAbout() {
  if (ContextHelpArmed) {
    ContextHelpArmed = false;
    ShowHelp(GetMainWindow() ? GetMainWindow()->GetHandle() : 0, HELP_CONTEXT, Cmd::HelpAbout);
    return;
  }
  kadroAboutDlg about(GetMainWindow(), languageModule_.get());
  about.Execute();
}

// The toolbar library installs printers knowing how many labels are open, and removes them
// knowing which printers the open labels print on. Stocks do not count.
void kadroApp::CmInstallPrinter() {
  long labels = 0;
  if (TDocManager* dm = GetDocManager())
    for (const auto& doc : dm->GetDocuments())
      if (dynamic_cast<kadroDocument*>(doc.get()) != nullptr) ++labels;
  TFrameWindow* main = GetMainWindow();
  BarsInstallPrinter(labels, main ? main->GetHandle() : 0);
}

void kadroApp::CmUninstallPrinter() {
  TDocManager* dm = GetDocManager();
  if (dm == nullptr) return;
  std::string inUse;
  for (const auto& doc : dm->GetDocuments()) {
    auto* label = dynamic_cast<kadroDocument*>(doc.get());
    if (label == nullptr || label->GetLabel() == nullptr) continue;
    if (!inUse.empty()) inUse += ',';
    inUse += '"' + label->GetLabel()->GetPrinter().GetDevice() + '"';
  }
  TFrameWindow* main = GetMainWindow();
  BarsUninstallPrinter(inUse, main ? main->GetHandle() : 0);
}
void kadroApp::CeAlways(TCommandEnabler& ce) { ce.Enable(true); }
void kadroApp::CmLabelConverter() { StartLabelConverter(); }
void kadroApp::CeLabelConverter(TCommandEnabler& ce) { ce.Enable(CanStartLabelConverter()); }
void kadroApp::CmFontDownloader(UINT id) { RunFontDownloaderCommand(static_cast<int>(id)); }
void kadroApp::OpenStockManager() {
  OpenStockManagerWindow(client_ ? static_cast<long>(client_->GetHandle()) : 0);
  // The stocks may have changed while the manager was open.
  if (client_ != nullptr) client_->RefreshStockFlags();
}
