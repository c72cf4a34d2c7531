// The program's application object: builds the main window step by step at start-up (splash,
// language, global objects, MDI client, frame, libraries, status bar, docking bars, printer
// check), restores and saves the main window's placement, runs the loop, offers help mode, and
// tears the program's services down at exit.
#pragma once

#include "app/TFileDrop.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TCursor.h"
#include "platform/ole/TAutoServed.h"
#include "platform/ole/TOcRegistrar.h"
#include "services/JobState.h"
#include "services/ProjectRCVersion.h"
#include "app/TLabelMail.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class kadroClient;
class TMenu;
class kadroDocument;
class TJobFileRunner;
class TSplashDialog;

// The application's name: the main window's title.
inline constexpr const char* AppName = KadroProductName;

// Lets the error report find the active label window of the main window's MDI client and
// activate it again after the report.
void InstallLabelWindowHooks();
// The label open dialog with its preview, for the insertion of a label file.
void InstallLabelFileDialogHook();
inline constexpr unsigned kLabelOpenDialogTemplate = 1001;
inline constexpr unsigned kInsertLabelTitle = 9109;
// The insertion's file dialog: no read-only box; the folder and the file must exist.
inline constexpr unsigned kInsertLabelDialogFlags = 0x1804;

class kadroApp : public TApplication, public TOcAppHost, public TAutoServed {
  DECLARE_RESPONSE_TABLE(kadroApp);

 public:
  explicit kadroApp(TOcRegistrar* registrar = nullptr);
  ~kadroApp() override;

  int Run() override;
  void InitInstance() override;
  void InitMainWindow() override;
  bool ProcessAppMsg(TMsg& msg) override;
  bool CanClose() override;

  kadroClient* GetMDIClient() const { return client_; }
  // The splash window while the start-up shows it.
  TSplashDialog* GetSplash() const { return splash_.get(); }
  // The program's own module (its dialogs, icons and cursors).
  TModule* GetProgramModule() const { return programModule_.get(); }

  // Raised and lowered by print runs; while not zero the program refuses to close.
  int PrintRunCount = 0;
  bool HelpUsed = false;
  bool HelpMode = false;

  // Document windows: a new view gets its MDI child in the client (a new label then asks for
  // its set-up with command 113 unless Shift is held); a closed view lowers the child count.
  void EvNewView(TView& view) override;
  void EvCloseView(TView& view) override;
  // Files dropped on the main window open as OpenFiles opens them.
  LRESULT EvDropFiles(WPARAM wParam, LPARAM lParam);
  // Opens each listed file, or activates its window when it is open already. Files of no
  // document type are skipped; a file the file library cannot open ends the list with the
  // cannot-be-opened error naming it.
  void OpenFiles(const std::vector<TFileDrop>& files);
  // A change of the system's settings (lParam: the section text): "windows" or "devices" start
  // the client's printer-list refresh in 5 seconds; any other section goes to every child.
  LRESULT EvWinIniChange(WPARAM wParam, LPARAM lParam);

  void CmHelpContents();
  void CmHelpIndex();
  void CmHelpAbout();

  // The tool commands that hand their work to outside programs and servers.
  void CmInstallPrinter();
  void CmUninstallPrinter();
  void CeAlways(TCommandEnabler& ce);
  void CmLabelConverter();
  void CeLabelConverter(TCommandEnabler& ce);
  void CmFontDownloader(UINT id);
  void OpenStockManager();

  // The label view's commands are enabled by the active label window; none without one.
  void CeViewCommand(TCommandEnabler& ce);
  // Enabled while no print run is in progress.
  void CeNotPrinting(TCommandEnabler& ce);
  // Command 24345 mails a copy of the current label; the label keeps its path, title and
  // modified flag.
  void CmSendMail();
  void CeSendMail(TCommandEnabler& ce);
  TLabelMail LabelMail;
  // Prepares the main window's menu when it is set: without the form converter its two items
  // leave the File menu (positions 8 and 7 of a File menu of 15 items or more), and the Help
  // menu's web item (185) carries the product's name in front.
  void PreProcessMenu(TMenu& menu);
  // Command 130: the check-digit library's tool, when the library is there.
  void CmCheckDigitTool();
  // The reserved ids 31920 to 31935: answered, and nothing done.
  void CmIgnored(UINT id);
  void CeIgnored(TCommandEnabler& ce);
  // The toolbar library's window-menu message: activates the MDI child it names.
  LRESULT EvActivateChild(WPARAM child, LPARAM);
  // Command 818 turns the "Embed Graphics" preference over and saves the preferences.
  void CmEmbedGraphics();
  void CeEmbedGraphics(TCommandEnabler& ce);
  // The toolbar library's recent-file message (the item's index first): brings an
  // open file to the front, else opens it (read-only files without the save question); a file
  // that is gone is reported (32504) and leaves the list.
  LRESULT CmRecentFile(WPARAM index, LPARAM);
  void OpenRecentFile(const std::string& item);

  // Application commands: 149 binds every open label to its printer again, 2010 and 185 open
  // a page of the program's web address, 134 does nothing.
  void CmClearCache();
  void CmWebHome();
  void CmWebSupport();
  void CmOemLink();
  void CmNothing() {}
  // Command 118: the language dialog, in which the user picks the language of the next start
  // (its help topic instead while context help is armed).
  void CmLanguage();
  void CmOptions();

  // Commands 112 and 119: a job file chosen in the open dialog runs in mode 1 or 3, on the label
  // of the active window when there is one.
  void CmRunJobFile();
  void CmRunJobFileMode3();
  void RunChosenJobFile(int mode, unsigned commandId);
  // Command 654: labels opened from the templates folder become new, unnamed labels.
  void CmNewFromTemplate();
  // Command 131: a file of a foreign format, chosen among the importers' formats, becomes a new,
  // unnamed label (message 1169 without importers).
  void CmImport();
  // The open dialog of these commands: the chosen file (empty when cancelled) and its filter
  // position from 1.
  std::string ChooseFileToOpen(const std::string& filter, const std::string& folder, int* filterPosition = nullptr);

  // Job files by extension: ".xml" 2, ".csv" 3, any other 0 (a plain job file).
  static int GetJobFileKind(const std::string& fileName);
  // The plain job file made from an XML or CSV job file: none is made (empty name), so that
  // such files are not run.
  static std::string ConvertJobFile(const std::string& fileName, int kind);
  // The printer a job's LABEL command forces on the label it opens, while that label is read.
  // It is the program-wide job state the label reader consults (the model never sees the
  // application object).
  std::string& ForcedPrinter = ::ForcedPrinter;
  std::string GetForcedPrinter() const { return ForcedPrinter; }
  bool HasForcedPrinter() const { return !ForcedPrinter.empty(); }
  // The address a web command opens: the "WebAddress" setting with "Redirect?Id=<page>&Link="
  // and the "WebLink" setting behind it; empty when no address is set.
  static std::string WebPageAddress(int pageId);
  // The maker's address as the about box shows it: the "WebAddress" setting, else the program's
  // own; and a page of it as WebPageAddress builds one.
  static std::string MakerWebAddress();
  static std::string MakerPageAddress(int pageId);
  // The upgrade page the Help menu offers: the "UpgradeAddress" setting; empty when none is set.
  static std::string UpgradeAddress();

  // The second command-line pass, once the main window is up (command 31980): runs a job file
  // named on the command line, else opens the label files named there and prints them for the
  // print switch.
  void CmProcessCommandLine();
  // The toolbar buttons of commands this run does not offer are taken off the bars.
  void HideUnofferedCommands();
  // The label files named on the command line, opened in order until one cannot be (which is
  // reported); the stock files named there, likewise.
  std::vector<kadroDocument*> OpenNamedLabels(const std::string& commandLine);
  void OpenNamedStocks(const std::string& commandLine);
  // The print switch: with somebody at the display, the print command of the label in front
  // (its dialog asks); without, one label of each label opened, printed unattended.
  void PrintNamedLabels(const std::vector<kadroDocument*>& opened);
  static constexpr const char* FontDownloaderProgId = "QBDownloader2.App";
  // Job files and single job commands, carried out by the application's job runner; false when
  // a line failed. A run whose job failed ends with exit code 1.
  bool RunJobFile(const std::string& path, int mode);
  bool RunJobCommand(int mode, const std::u16string& line, bool oemFlag);
  TJobFileRunner* GetJobRunner();
  // 1 for a job switch of the "-i" family on the command line, 2 for "-x": the program ends
  // after the job file.
  int JobModeSwitch = 0;

  // Converts `source` into the text-label file `target` with importer `importer` (from 0, its
  // place in the preferences' list) and its format `format` (from 1). An importer's own error is
  // shown by the importer, or in silent mode becomes the application's last error.
  static bool ConvertWithImporter(int importer, int format, const std::string& source, const std::string& target);

 private:
  void DestroySplash();
  // Help mode (Shift+F1): the next command opens its help topic; its own pointer shows meanwhile.
  void EnterHelpMode();
  void LeaveHelpMode();
  // Opens the automation socket (the application object serves in mode 2 when started for
  // automation, else 0).
  void StartServingAutomation();
  // Reports a start-up error of the class library (message id, else the text in a box).
  void ReportStartupError(const class TXOwl& error, const char* caption, bool withIntro);
  void SetupMainWindowPlacement();
  void ActivateDocumentWindow(TDocument& doc);
  bool RecentFileThere(const std::string& item, const std::string& local);

  std::unique_ptr<TModule> programModule_;
  std::shared_ptr<TModule> languageModule_;
  std::unique_ptr<TSplashDialog> splash_;
  std::unique_ptr<kadroClient> ownedClient_;  // until the frame takes it
  kadroClient* client_ = nullptr;
  std::unique_ptr<TJobFileRunner> jobRunner_;
  std::optional<TCursor> helpCursor_;
};

// Placement of the main window under the product key of the current user.
inline constexpr const char* MainWindowKeySuffix = "\\MainWindow";
