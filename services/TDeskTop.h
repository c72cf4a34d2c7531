// The program's preferences object (one static instance, DeskTop). It starts with built-in
// defaults, is filled once at start-up by Load from the product's registry key (one subkey per
// section) and the data files of the system folder, is read by every part of the program, and
// is written back by Save after the options dialogs, some toggle commands and at exit.
#pragma once

#include "platform/core/WinTypes.h"
#include "platform/utility/TKadroContents.h"
#include "platform/utility/TUnit.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TRegProfile;

class TDeskTop {
 public:
  static constexpr int MaxLanguages = 35;
  static constexpr int CustomColorCount = 16;
  // WizardUsage bits: a set bit turns that wizard on.
  static constexpr int WizardNewLabel = 0x1, WizardText = 0x2, WizardBarcode = 0x4, WizardRectangle = 0x8,
                       WizardEllipse = 0x10, WizardDatabase = 0x20, WizardGS1 = 0x40, WizardOpen = 0x80,
                       WizardLabelSetup = 0x200;

  TDeskTop();
  TDeskTop(const TDeskTop&) = delete;
  TDeskTop& operator=(const TDeskTop&) = delete;
  // A fresh object may replace the preferences (tests start over this way).
  TDeskTop(TDeskTop&&) = default;
  TDeskTop& operator=(TDeskTop&&) = default;

  // The whole start-up load; throws what its steps throw.
  void Load();
  // DESKTOP, GRID and Production keys, the folders and ARMConfig.cfg (part of Load).
  void ReadPreferences();
  // WizardUsage and DialogModes; the label set-up wizard flag follows WizardUsage bit 0x200.
  void ReadGUIProfile();
  // Writes the saved keys; with languageKeys also LANGUAGE. Does nothing before Load.
  void Save(bool languageKeys);

  // Snap to grid, reversed while Alt is held; snap to guide lines, reversed while Shift is held.
  bool IsSnapToGrid() const;
  bool IsGuideSnapActive() const;

  // The language id of the current language module (1 when the list is empty).
  int CurrentLanguageId() const;

  bool Loaded = false;

  // Text bar font state (text bar and barcode wizard).
  TKadroContents TextBarFace;
  int TextBarValue1 = 0;
  int TextBarValue2 = 3;

  COLORREF BackgroundColor = RGB(128, 128, 128);
  COLORREF MediaColor = RGB(255, 255, 192);
  COLORREF LabelColor = RGB(255, 255, 255);
  COLORREF InactiveColor = RGB(192, 192, 192);

  int DefaultZoom = 1;

  // Folders.
  std::string LabelsDir;
  std::string CurrentLabelsDir;
  std::string GraphicsDir;
  std::string CurrentGraphicsDir;
  std::string GlobalsDir;
  std::string SystemDir;
  std::string LocalSystemDir;
  std::string DatabaseDir;
  std::string CurrentDatabaseDir;
  std::string ImportDir;
  std::string ExportDir;
  std::string PrintJobLabelsDir;  // the labels folder as the print-job options read it
  std::string FormsDir;
  std::string SpareDir;
  std::string TemplatesDir;

  // Event logging (ARMConfig.cfg).
  bool LoggingDisabled = false;
  bool EventLogging = false;
  bool LogPrintEvents = false;
  bool LogErrorEvents = false;
  bool LogWarningEvents = false;
  bool LogInfoEvents = false;

  // Run-time flags of the start.
  bool AutomationLaunch = false;
  bool UnattendedStart = false;

  // Language-module list.
  int LanguageCount = 0;
  std::vector<std::string> LanguageNames;    // display names
  std::vector<std::string> LanguageModules;  // module file names
  std::vector<int> LanguageIds;
  std::string CurrentModule = "RESENG32.DLL";
  int CurrentIndex = 1;  // 1-based; -1 while a command-line language finds none

  int CurrentUnit = TUnit::Cm;

  // Grid and guide lines; the grid values are in the current unit.
  bool GridVisible = false;
  bool SnapToGrid = false;
  bool GuidelinesVisible = true;
  bool SnapToGuidelines = true;
  TUnit GridXOffset;
  TUnit GridYOffset;
  TUnit GridXSize;
  TUnit GridYSize;

  std::array<COLORREF, CustomColorCount> CustomColors{};

  // Production and view switches.
  bool DefaultOSE = true;
  bool PrintInvalidElements = true;
  bool LabelSetupWizard = true;
  bool StandardChecking = false;
  bool ShowCodepages = false;
  bool ShowTTFonts = true;
  bool ShowPrinterFonts = true;
  // A device font of the label's printer that the text bar listed: its entry text, its data word
  // and a marker (1 keeps the record; otherwise later listings replace it). The barcode wizard
  // offers it for the text under a barcode.
  struct TDefaultPrinterFont {
    std::string Face;
    uint32_t Data = 0;
    int Marker = 0;
  } DefaultPrinterFont;
  bool FontConversion = false;
  // Set while the label export or the variable-file export writes: printer-side variables go whole.
  bool LabelExportMode = false;
  bool DetailedPrintingControl = false;
  bool EmbedGraphics = false;
  bool CompressGraphics = true;
  bool RevisionHistory = false;
  bool RevisionHistoryComments = false;
  bool ViewParagraphs = true;
  bool ViewLocked = true;
  bool ViewPrinterElements = true;
  bool ViewPrinterCounters = true;
  bool ViewVariableNames = false;
  bool ViewObjectNames = false;
  bool PrinterCheckEnabled = false;
  int VariableViewMode = 0;
  int LabelViewMode = 0;
  bool ExpandedProgress = false;
  bool AdvancedProductionDialog = false;
  bool PreviewBarcode = true;
  bool PreviewLoad = true;
  bool PreviewLoadGraphics = true;
  bool SavePreview = false;
  bool ShowPhantomElements = true;

  // Special (machine-wide, read-only here).
  bool CheckPrinterForms = false;
  bool SplitJob = false;
  int SplitCount = 1;
  bool MergeDevMode = true;
  bool EnableCopies = false;
  bool NoDDEWarning = false;
  bool RTFBackgroundNotTransparent = false;
  bool PrinterSecurityCheckDisabled = false;
  bool RWOpen = false;
  bool EnableLBTFiles = false;
  bool DisablePrinterDevModeCheck = false;
  bool IndianArabicDigits = false;
  bool DoNotUpdateConcatenateVariableLength = false;
  bool CreateLineMarker = false;
  int LineThickness = 300;
  int LineXOffset = 1200;
  bool ReloadPrintInvalidElementsOption = false;
  bool EnableQuietZonesByDefault = true;
  bool VariableLabelSizingEnabled = false;
  std::string PrintTimesFileLog;
  std::string UseFormOnLabelCreate;
  // The page a label with colour planes opens on: 1 its second plane, 2 its third (when the
  // label has that plane); any other value its first page.
  int OpenOnPlane = 0;
  bool RunFormInsteadOfDesign = false;
  bool StoreLabelNameForForm = false;
  std::string GraphicsCutFolder;
  bool DisableHandlingOfRotated = false;
  bool DevModeDriverVersionCompatibiltyMerge = false;
  bool TableCheck = false;
  bool SystemTables = true;
  bool Version135 = false;
  bool UpdateDateVariable = true;
  bool AlwaysEnableExportToZerivadu = false;
  bool DisableLogging = false;
  int ExtProviderCount = 0;

  int AlignDirection = 0;
  int ImportFilterCount = 0;
  std::vector<std::string> ImportFilters;

  // OEM mode and the OEM values of the about box.
  bool OemMode = false;
  bool OemPromptFields = true;

  std::string DialogFontFace = "MS Sans Serif";

  int WizardUsage = 935;
  int DialogModes = 0;
  // The barcode engine's definition dialog keeps its own choices here (which bits mean what is
  // the dialog's).
  int BarcodeDialogPreference = 0;
  // "Quillon Print Settings": bit 0 print to file, bit 1 close after printing.
  int QuickPrintBits = 2;
  std::string AdditionalTextDelimiters;
  bool RunLoggingEnabled = false;
  std::string RunLoggingDirectory;
  bool DriverCommunicationLogging = false;
  TKadroContents DriverCommunicationLog;
  // Run-time state of the automation label object.
  std::array<TKadroContents, 4> AutomationLabelTexts;
  bool AutomationLabelFlag = false;

 private:
  void ReadGrid();
  void ReadArmConfig();
  // The plain preferences of one section, by the table of keys in TDeskTop.cpp.
  void ReadPrefKeys(const char* section, const TRegProfile& profile);
  void SavePrefKeys(const char* section, TRegProfile& profile) const;
};

extern TDeskTop DeskTop;


// The data files of the system folder that the preferences load reads at its steps: default
// pictures, the external-function providers, formats, currencies and the default-object blocks.
// The program installs its reader at start-up; without one the load reads preferences only.
class TDeskTopDataFiles {
 public:
  virtual ~TDeskTopDataFiles() = default;
  // The system folder is known (desk.SystemDir): the default objects are read from it.
  virtual void UseSystemFolder(TDeskTop& desk) = 0;
  virtual void LoadDefaultPictures(TDeskTop& desk) = 0;
  virtual void LoadExternalProviders(TDeskTop& desk, const TRegProfile& special) = 0;
  virtual void LoadGlobalFormats(TDeskTop& desk) = 0;
  virtual void LoadCurrencyTable(TDeskTop& desk) = 0;
  virtual void LoadDefaultObjectBlocks(TDeskTop& desk) = 0;
};
void SetDeskTopDataFiles(TDeskTopDataFiles* files);

// A message of the start-up that needs the user's attention (text and title). It goes to the
// run log and to the error output, and the user sees it in a message box (no owner, OK) unless
// the start serves automation or a job, which no person watches.
void ShowStartupMessage(const std::string& text, const std::string& title);

// Whether the current user may write the named registry object ("MACHINE" is the
// HKEY_LOCAL_MACHINE root). Other roots belong to the user and are writable.
bool IsMachineKeyWritable(const char* objectName);
