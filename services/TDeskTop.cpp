/*
 * Fills the DeskTop object from the registry sections and the system folder's data files, and
 * writes it back. Load settles the system folder first, because ReadPreferences ends in
 * ReadArmConfig, which looks for its file there; ReadGUIProfile and a first Save close the load.
 * Plain switches and numbers travel through one table by way of ReadPrefKeys and SavePrefKeys,
 * while folders, unit, grid and colours have code of their own. Loaded gates Save, which does
 * nothing until a load has come past its data files. AutomationLaunch must be set before Load, as
 * it decides which keys are taken and later written.
 */
#include "services/TDeskTop.h"
#include "services/AutomationOptions.h"

#include "services/DataFiles.h"
#include "services/ReferencedFiles.h"
#include "services/RunLog.h"
#include "services/StartState.h"
#include "services/TKadroProfile.h"
#include "services/TRegProfile.h"
#include "platform/core/FileAccess.h"
#include "platform/core/Folders.h"
#include "platform/core/LocalPath.h"
#include "platform/core/TextConv.h"
#include "platform/framework/Messages.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TWindow.h"
#include "platform/registry/International.h"
#include "platform/registry/Registry.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

TDeskTop DeskTop;

namespace {

// Value forms of the preference keys.

bool ReadFlagText(const TRegProfile& p, const char* name, const char* def) {
  char buffer[255];
  p.GetString(name, buffer, sizeof buffer, def);
  return kadro::platform::EqualsNoCase(buffer, "TRUE");
}

// A flag written as "TRUE"/"FALSE" that earlier versions wrote as a digit: both read.
bool ReadFlagTextOrDigit(const TRegProfile& p, const char* name, const char* def) {
  char buffer[255];
  p.GetString(name, buffer, sizeof buffer, def);
  // Word first, then number: "TRUE" passes the comparison, "1" passes through strtol, and "0" or
  // "FALSE" fail both, since strtol gives 0 for text that starts with no number.
  return kadro::platform::EqualsNoCase(buffer, "TRUE") || std::strtol(buffer, nullptr, 10) != 0;
}

void WriteFlagText(TRegProfile& p, const char* name, bool value) { p.SetString(name, value ? "TRUE" : "FALSE"); }

bool ReadFlag(const TRegProfile& p, const char* name, long def) { return p.GetInt(name, def) != 0; }

void WriteFlag(TRegProfile& p, const char* name, bool value) { p.SetInt(name, value ? 1 : 0); }

void WriteDigitText(TRegProfile& p, const char* name, bool value) { p.SetString(name, value ? "1" : "0"); }

std::string ReadText(const TRegProfile& p, const char* name, int capacity, const char* def = "") {
  // The buffer starts zero-filled and the result ends at its first zero character, so capacity
  // counts the terminator: 255 leaves room for 254 characters. Capacity must be above 0.
  std::vector<char> buffer(static_cast<size_t>(capacity));
  p.GetString(name, buffer.data(), capacity, def);
  return std::string(buffer.data());
}

COLORREF ReadColor(const TRegProfile& p, const char* name, const char* def) {
  // The stored form is decimal with red in the lowest byte: "8454143" is 0x80FFFF, so red 255,
  // green 255, blue 128. Text with no leading number gives 0, which is black.
  return static_cast<COLORREF>(std::strtoul(ReadText(p, name, 255, def).c_str(), nullptr, 10));
}

// Folders may have been written on Windows; they are kept in their local form.
std::string ReadFolder(const TRegProfile& p, const char* name, int capacity = 255) {
  return kadro::platform::ToLocalPath(ReadText(p, name, capacity));
}

std::string FormatUnitNumber(const TUnit& u) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", u.GetValue());
  return text;
}

// Shown when the labels folder cannot be prepared; the start-up then ends.
void ShowFolderError() {
  ShowStartupMessage(
      "Required system component is not accessible. Check the permissions for \"Rorire Shared\" folder with "
      "shared components or reinstall the application.",
      "Error");
}

// The program's reader of the start-up data files.
TDeskTopDataFiles* dataFiles = nullptr;

// The plain preferences: each is read by the load and written back by the save from this one
// table, in its form. Keys whose value comes from elsewhere (the view switches that start off
// in every run, the settings of the configuration file) are only saved, and say so here. Keys
// with logic of their own (folders, the unit, the grid, languages, colours, the keys an
// automation start leaves alone) are read and saved by hand beside the table's.
enum class TPrefForm {
  FlagText,         // "TRUE" / "FALSE"
  FlagTextOrDigit,  // saved as "TRUE" / "FALSE", read also as a number
  Flag,       // a number, 1 / 0
  DigitFlag,  // read as a number, saved as the text "1" / "0"
  Number,     // a number
};

// One row of the table. The form decides which member pointer is set and which default is used:
// Number uses number, the other forms use flag, and the unused pointer is null. The two text forms
// must have textDef, since it is handed straight to GetString. The helpers Flag and Number keep
// the pointers in step with the form.
struct TPrefKey {
  const char* section;
  const char* name;
  TPrefForm form;
  bool TDeskTop::*flag;
  int TDeskTop::*number;
  long def;            // the default of the number forms and Flag, DigitFlag (1 / 0)
  const char* textDef; // the default of FlagText
  bool savedOnly;      // set elsewhere, saved here
  const char* saveName;  // the name it is saved under when that differs in letter case
};

// In rows of the two text forms def is not read; textDef supplies the default, so the 0 beside
// "TRUE" in the FlagText rows has no effect.
constexpr TPrefKey Flag(const char* section, const char* name, TPrefForm form, bool TDeskTop::*member, long def,
                        const char* textDef = nullptr, bool savedOnly = false, const char* saveName = nullptr) {
  return TPrefKey{section, name, form, member, nullptr, def, textDef, savedOnly, saveName};
}

constexpr TPrefKey Number(const char* section, const char* name, int TDeskTop::*member, long def) {
  return TPrefKey{section, name, TPrefForm::Number, nullptr, member, def, nullptr, false, nullptr};
}

constexpr bool kSavedOnly = true;

// The section text selects the rows, so a row takes effect when its section is one that the load
// and save ask for: DESKTOP, GRID, Production or GUIProfile. A row with kSavedOnly needs its
// member set elsewhere in the load, or the save writes the built-in value.
const TPrefKey kPrefKeys[] = {
    Flag("DESKTOP", "Save preview", TPrefForm::FlagText, &TDeskTop::SavePreview, 0, "TRUE"),
    Flag("DESKTOP", "Preview barcode", TPrefForm::FlagText, &TDeskTop::PreviewBarcode, 0, "TRUE"),
    Flag("DESKTOP", "Preview load", TPrefForm::FlagText, &TDeskTop::PreviewLoad, 0, "TRUE"),
    Flag("DESKTOP", "Preview load graphics", TPrefForm::FlagText, &TDeskTop::PreviewLoadGraphics, 0, "TRUE"),
    Flag("DESKTOP", "Show phantom elements", TPrefForm::Flag, &TDeskTop::ShowPhantomElements, 0),
    Flag("DESKTOP", "ShowTTFonts", TPrefForm::Flag, &TDeskTop::ShowTTFonts, 1),
    Flag("DESKTOP", "ShowPrinterFonts", TPrefForm::Flag, &TDeskTop::ShowPrinterFonts, 1),
    Number("DESKTOP", "AlignDirection", &TDeskTop::AlignDirection, 0),
    Number("DESKTOP", "Quillon Print Settings", &TDeskTop::QuickPrintBits, 2),
    Flag("DESKTOP", "FontConversion", TPrefForm::Flag, &TDeskTop::FontConversion, 0),
    // From the configuration file of the system folder.
    Flag("DESKTOP", "DetailedPrintingControl", TPrefForm::Flag, &TDeskTop::DetailedPrintingControl, 0, nullptr,
         kSavedOnly),
    Flag("DESKTOP", "Embed Graphics", TPrefForm::DigitFlag, &TDeskTop::EmbedGraphics, 0),
    // Graphics are never compressed on load.
    Flag("DESKTOP", "Compress Graphics", TPrefForm::Flag, &TDeskTop::CompressGraphics, 0, nullptr, kSavedOnly),
    // The grid starts hidden in every run.
    Flag("GRID", "Visible", TPrefForm::FlagText, &TDeskTop::GridVisible, 0, "FALSE", kSavedOnly),
    Flag("GRID", "Snap to grid", TPrefForm::FlagText, &TDeskTop::SnapToGrid, 0, "FALSE"),
    Flag("GRID", "Guidelines Visible", TPrefForm::FlagText, &TDeskTop::GuidelinesVisible, 0, "TRUE"),
    Flag("GRID", "Snap to guidelines", TPrefForm::FlagText, &TDeskTop::SnapToGuidelines, 0, "TRUE"),
    Flag("Production", "LabelSetupWizard", TPrefForm::DigitFlag, &TDeskTop::LabelSetupWizard, 1),
    Flag("Production", "Default OSE", TPrefForm::DigitFlag, &TDeskTop::DefaultOSE, 1),
    Flag("Production", "Print invalid elements", TPrefForm::DigitFlag, &TDeskTop::PrintInvalidElements, 1),
    Flag("Production", "Show Codepages", TPrefForm::DigitFlag, &TDeskTop::ShowCodepages, 0),
    Flag("Production", "Revision History", TPrefForm::DigitFlag, &TDeskTop::RevisionHistory, 0),
    Flag("Production", "Revision History Comments", TPrefForm::DigitFlag, &TDeskTop::RevisionHistoryComments, 0),
    Flag("Production", "Standard Checking", TPrefForm::DigitFlag, &TDeskTop::StandardChecking, 0, nullptr, false,
         "Standard checking"),
    // What the view showed last time is not restored: these start off in every run.
    Flag("Production", "View Paragraphs", TPrefForm::DigitFlag, &TDeskTop::ViewParagraphs, 0, nullptr, kSavedOnly),
    Flag("Production", "View Locked", TPrefForm::DigitFlag, &TDeskTop::ViewLocked, 0, nullptr, kSavedOnly),
    // Written as their view toggles write them; a digit of earlier versions still reads.
    Flag("Production", "View Printer Elements", TPrefForm::FlagTextOrDigit, &TDeskTop::ViewPrinterElements, 1, "TRUE"),
    Flag("Production", "View Printer Counters", TPrefForm::FlagTextOrDigit, &TDeskTop::ViewPrinterCounters, 1, "TRUE"),
    Flag("Production", "View Variable Names", TPrefForm::DigitFlag, &TDeskTop::ViewVariableNames, 0, nullptr,
         kSavedOnly),
    Flag("Production", "View Object Names", TPrefForm::DigitFlag, &TDeskTop::ViewObjectNames, 0, nullptr, kSavedOnly),
    Flag("Production", "Expanded Progress", TPrefForm::DigitFlag, &TDeskTop::ExpandedProgress, 0),
    Flag("Production", "Advanced Production Dialog", TPrefForm::DigitFlag, &TDeskTop::AdvancedProductionDialog, 0),
    Number("GUIProfile", "WizardUsage", &TDeskTop::WizardUsage, 935),
    Number("GUIProfile", "DialogModes", &TDeskTop::DialogModes, 0),
    Number("GUIProfile", "BarcodeDialog", &TDeskTop::BarcodeDialogPreference, 0),
};

// Case counts here: "PRODUCTION" would match no row, and the section would be passed over without
// an error.
bool SameSection(const TPrefKey& key, const char* section) { return std::strcmp(key.section, section) == 0; }

}  // namespace

void TDeskTop::ReadPrefKeys(const char* section, const TRegProfile& profile) {
  for (const TPrefKey& key : kPrefKeys) {
    if (key.savedOnly || !SameSection(key, section)) continue;
    switch (key.form) {
      case TPrefForm::FlagText: this->*key.flag = ReadFlagText(profile, key.name, key.textDef); break;
      case TPrefForm::FlagTextOrDigit: this->*key.flag = ReadFlagTextOrDigit(profile, key.name, key.textDef); break;
      case TPrefForm::Flag:
      case TPrefForm::DigitFlag: this->*key.flag = ReadFlag(profile, key.name, key.def); break;
      case TPrefForm::Number: this->*key.number = static_cast<int>(profile.GetInt(key.name, key.def)); break;
    }
  }
}

void TDeskTop::SavePrefKeys(const char* section, TRegProfile& profile) const {
  for (const TPrefKey& key : kPrefKeys) {
    // There is no savedOnly test here, unlike in ReadPrefKeys: those rows are written too, so the
    // registry shows the value in force although the next load ignores it.
    if (!SameSection(key, section)) continue;
    const char* name = key.saveName ? key.saveName : key.name;
    switch (key.form) {
      case TPrefForm::FlagText:
      case TPrefForm::FlagTextOrDigit: WriteFlagText(profile, name, this->*key.flag); break;
      case TPrefForm::Flag: WriteFlag(profile, name, this->*key.flag); break;
      case TPrefForm::DigitFlag: WriteDigitText(profile, name, this->*key.flag); break;
      case TPrefForm::Number: profile.SetInt(name, this->*key.number); break;
    }
  }
}

// The pointer is kept but not owned: nothing here deletes the reader, so it must live as long as a
// Load may run. Passing null turns the data file steps off.
void SetDeskTopDataFiles(TDeskTopDataFiles* files) { dataFiles = files; }

void ShowStartupMessage(const std::string& text, const std::string& title) {
  // Log and error output come before the test for a watcher, so a start without one still leaves
  // the message behind and is not held up by a box.
  WriteRunLog("%s: %s\r\n", title.c_str(), text.c_str());
  std::cerr << title << ": " << text << "\n";
  if (NobodyWatches() || AutomationStart) return;
  kadro::platform::MessageBox(0, text, title, MB_OK);
}

TDeskTop::TDeskTop() {
  GridXOffset = TUnit(TUnit::Cm, 0.0, 300);
  GridYOffset = TUnit(TUnit::Cm, 0.0, 300);
  GridXSize = TUnit(TUnit::Cm, 0.0, 300);
  GridYSize = TUnit(TUnit::Cm, 0.0, 300);
}

int TDeskTop::CurrentLanguageId() const {
  const int i = CurrentIndex;
  // CurrentIndex is 1-based and may be -1, and the count and the id list are separate members, so
  // the index is checked against both. Index 3 reads LanguageIds[2]; -1, 0 or an index past either
  // length gives 1.
  if (i >= 1 && i <= LanguageCount && static_cast<size_t>(i) <= LanguageIds.size()) return LanguageIds[i - 1];
  return 1;
}

// The order of steps matters: the data file reader and ReadArmConfig need the system folder, and
// Save needs Loaded and the finished values. The registry profiles are declared after oneWrite, so
// they are destroyed before the batch ends.
void TDeskTop::Load() {
  kadro::platform::RegistryBatch oneWrite;  // the defaults it fills in go out together
  TRegProfile desktop("DESKTOP", true, true);
  TRegProfile colors("CustomColors", true, false);
  TRegProfile special("Special", false, false);
  TRegProfile production("Production", true, true);
  TRegProfile import("Import", false, false);

  // The system folder. Without a setting it is a folder of the user's own that starts with
  // copies of the shipped data files: the program writes to its data files (the version file,
  // the default objects) and the installed program data is read-only. A folder set by the
  // administrator (for instance a shared one) is taken as it is.
  SystemDir = ReadFolder(desktop, "System directory");
  // Save does not write this folder, so while the setting stays empty the user's own folder is
  // chosen again at each start.
  if (SystemDir.empty()) {
    SystemDir = kadro::platform::SystemDataDir();
    SeedDataFolder(SystemDir, kadro::platform::ProgramDataDir());
  }
  if (dataFiles) dataFiles->UseSystemFolder(*this);
  LocalSystemDir = ReadFolder(desktop, "Local System directory");
  if (LocalSystemDir.empty()) LocalSystemDir = SystemDir;
  TemplatesDir = ReadFolder(desktop, "TemplatesDirectory");

  WriteRunLog(".LoadPreferences\r\n");
  ReadPreferences();
  WriteRunLog(".LoadPreferences OK\r\n");

  AdditionalTextDelimiters = ReadText(desktop, "Additional Text delimiters", 255);

  WriteRunLog(".Pictures\r\n");
  if (dataFiles) dataFiles->LoadDefaultPictures(*this);
  for (int i = 0; i < CustomColorCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Color%d", i + 1);
    const std::string text = ReadText(colors, name, 255, "xxxx");
    // Slots count from 0 and names from 1: slot 0 is "Color1", slot 15 is "Color16". The marker
    // text "xxxx" shows that no value was stored and gives black, which the save at the end writes
    // as "0".
    CustomColors[static_cast<size_t>(i)] =
        text == "xxxx" ? RGB(0, 0, 0) : static_cast<COLORREF>(std::strtoul(text.c_str(), nullptr, 10));
  }
  WriteRunLog(".Pictures OK\r\n");

  CheckPrinterForms = ReadFlag(special, "CheckPrinterForms", 0);
  SplitJob = ReadFlag(special, "SplitJob", 0);
  SplitCount = static_cast<int>(special.GetInt("SplitCount", 1));
  MergeDevMode = ReadFlag(special, "MergeDevMode", 1);
  EnableCopies = ReadFlag(special, "EnableCopies", 0);
  NoDDEWarning = ReadFlag(special, "NoDDEWarning", 0);
  RTFBackgroundNotTransparent = ReadFlag(special, "RTFBackgroundNotTransparent", 0);
  PrinterSecurityCheckDisabled = ReadFlag(special, "PrinterSecurityCheckDisabled", 0);
  RWOpen = ReadFlag(special, "RWOpen", 0);
  EnableLBTFiles = ReadFlag(special, "EnableLBTFiles", 0);
  DisablePrinterDevModeCheck = ReadFlag(special, "DisablePrinterDevModeCheck", 0);
  IndianArabicDigits = ReadFlag(special, "IndianArabicDigits", 0);
  DoNotUpdateConcatenateVariableLength = ReadFlag(special, "DoNotUpdateConcatenateVariableLength", 0);
  CreateLineMarker = ReadFlag(special, "CreateLineMarker", 0);
  LineThickness = static_cast<int>(special.GetInt("LineThickness", 300));
  LineXOffset = static_cast<int>(special.GetInt("LineXOffset", 1200));
  ReloadPrintInvalidElementsOption = ReadFlag(special, "ReloadPrintInvalidElementsOption", 0);
  ::ShowDialogsDuringAutomation = ReadFlagText(special, "ShowDialogsDuringAutomation", "FALSE");
  EnableQuietZonesByDefault = ReadFlag(special, "EnableQuietZonesByDefault", 1);
  VariableLabelSizingEnabled = ReadFlag(special, "VariableLabelSizingEnabled", 0);
  PrintTimesFileLog = ReadText(special, "PrintTimesFileLog", 260);
  UseFormOnLabelCreate = ReadText(special, "UseFormOnLabelCreate", 260);
  OpenOnPlane = static_cast<int>(special.GetInt("OpenOnPlane", 0));
  RunFormInsteadOfDesign = ReadFlag(special, "RunFormInsteadOfDesign", 0);
  StoreLabelNameForForm = ReadFlag(special, "StoreLabelNameForForm", 0);
  GraphicsCutFolder = ReadText(special, "GraphicsCutFolder", 260);
  DisableHandlingOfRotated = ReadFlag(special, "DisableHandlingOfRotated", 0);
  DevModeDriverVersionCompatibiltyMerge = ReadFlag(special, "DevModeDriverVersionCompatibiltyMerge", 0);
  TableCheck = ReadFlag(special, "TableCheck", 0);
  SystemTables = ReadFlag(special, "SystemTables", 1);
  Version135 = ReadFlag(special, "135Version", 0);
  UpdateDateVariable = ReadFlag(special, "UpdateDateVariable", 1);
  AlwaysEnableExportToZerivadu = ReadFlag(special, "AlwaysEnableExportToZerivadu", 0);
  DisableLogging = ReadFlag(special, "DisableLogging", 0);
  ExtProviderCount = static_cast<int>(special.GetInt("nExtProviders", 0));
  WriteRunLog(".CP\r\n");
  if (dataFiles) dataFiles->LoadExternalProviders(*this, special);
  WriteRunLog(".CP OK\r\n");

  // What the view showed last time is not restored: these start off in every run.
  ViewParagraphs = false;
  // These assignments are needed: ViewParagraphs and ViewLocked are true in a new object and the
  // table does not read their rows, so without this they would start on.
  ViewLocked = false;
  ViewVariableNames = false;
  ViewObjectNames = false;
  // An automation start leaves both modes as they are in the object, and Save skips the two keys
  // under the same test, so the user's stored modes survive such a run.
  if (!AutomationLaunch) {
    VariableViewMode = static_cast<int>(production.GetInt("Variable View Mode", 0));
    LabelViewMode = static_cast<int>(production.GetInt("Label View Mode", 0));
  }

  WriteRunLog(".Filters\r\n");
  ImportFilterCount = static_cast<int>(import.GetInt("nFilters", 0));
  // Clearing first lets a second Load replace the list instead of adding to it. Names run from
  // "Filter1" to the stored count; a missing one adds an empty text, so later filters keep their
  // positions. A count of 0 or less reads none, and the reserve of 20 is no limit.
  ImportFilters.clear();
  ImportFilters.reserve(20);
  for (int i = 1; i <= ImportFilterCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Filter%d", i);
    ImportFilters.push_back(ReadText(import, name, 255));
  }

  WriteRunLog(".Formats.def\r\n");
  if (dataFiles) dataFiles->LoadGlobalFormats(*this);
  WriteRunLog(".Formats.def OK\r\n");
  WriteRunLog(".euro.def\r\n");
  if (dataFiles) dataFiles->LoadCurrencyTable(*this);
  WriteRunLog(".euro.def OK\r\n");
  if (dataFiles) dataFiles->LoadDefaultObjectBlocks(*this);

  OemMode = true;

  // Has to come before Save, which returns at once while this is false. Being set this late, it
  // also keeps a first load that failed earlier from being saved over the user's settings.
  Loaded = true;
  WriteRunLog(".GUI\r\n");
  ReadGUIProfile();
  Save(false);
  WriteRunLog(".Save OK\r\n");
}

// Needs SystemDir to be set, because ReadArmConfig at its end builds a path from it. Members are
// changed directly as the keys are read, so an exception halfway leaves the earlier ones already
// replaced.
void TDeskTop::ReadPreferences() {
  TRegProfile desktop("DESKTOP", true, true);
  TRegProfile grid("GRID", true, false);
  TRegProfile production("Production", true, true);

  DefaultZoom = static_cast<int>(desktop.GetInt("Default Zoom", 1));
  BackgroundColor = ReadColor(desktop, "Background", "12632256");
  MediaColor = ReadColor(desktop, "Media", "8454143");
  LabelColor = ReadColor(desktop, "Label", "16777215");
  InactiveColor = ReadColor(desktop, "Inactive", "12632256");
  LabelsDir = ReadFolder(desktop, "Labels directory");

  WriteRunLog("LoadPreferences Begin...\r\n");
  WriteRunLog(".CheckFolder...\r\n");
  try {
    // The handler reports a standard exception and throws the same one on, so Load ends too and
    // does not reach the point where Loaded is set.
    ExpandMyDocumentsFolder(LabelsDir);
  } catch (const std::exception&) {
    ShowFolderError();
    throw;
  }
  WriteRunLog(".DONE\r\n");

  FormsDir = ReadFolder(desktop, "Forms directory");
  ExpandMyDocumentsFolder(FormsDir);
  CurrentLabelsDir = LabelsDir;
  PrintJobLabelsDir = LabelsDir;
  GraphicsDir = ReadFolder(desktop, "Graphics directory");
  ExpandMyDocumentsFolder(GraphicsDir);
  CurrentGraphicsDir = GraphicsDir;
  GlobalsDir = ReadFolder(desktop, "Globals directory");
  WriteRunLog(".Db\r\n");
  DatabaseDir = ReadFolder(desktop, "Database directory");
  // With a labels folder set, this fallback works once: Save then stores the result under
  // "Database directory", and a later change of the labels folder no longer moves this one. The
  // import and export folders behave the same way.
  if (DatabaseDir.empty()) DatabaseDir = LabelsDir;
  ExpandMyDocumentsFolder(DatabaseDir);
  CurrentDatabaseDir = DatabaseDir;
  WriteRunLog(".Import\r\n");
  ImportDir = ReadFolder(desktop, "Import directory");
  if (ImportDir.empty()) ImportDir = LabelsDir;
  ExpandMyDocumentsFolder(ImportDir);
  WriteRunLog(".Export\r\n");
  ExportDir = ReadFolder(desktop, "Export directory");
  if (ExportDir.empty()) ExportDir = LabelsDir;
  ExpandMyDocumentsFolder(ExportDir);
  WriteRunLog(".CheckFolders DONE\r\n");

  // The value "1" of the Windows measurement setting means the U.S. system and gives inches;
  // others give centimetres. This is just the default, so a stored unit wins. ReadGrid relies on
  // the unit being read before it runs.
  const long unitDefault = kadro::platform::UserMeasurementSystem() == "1" ? TUnit::In : TUnit::Cm;
  CurrentUnit = static_cast<int>(desktop.GetInt("Current unit", unitDefault));
  ReadPrefKeys("DESKTOP", desktop);
  CompressGraphics = false;

  RunLoggingEnabled = ReadFlag(desktop, "RunLoggingEnabled", 0);
  if (RunLoggingEnabled && RunLogPath.empty()) {
    RunLoggingDirectory = ReadFolder(desktop, "RunLoggingDirectory", 260);
    // A log folder that is not set would put the log at the root; the temporary folder can
    // always be written.
    std::string folder = RunLoggingDirectory.empty() ? kadro::platform::TempDir() : RunLoggingDirectory;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing slashes have been cut: "/var/log//" is now "/var/log". A lone "/" stays, because
    // the loop stops at one character and would otherwise leave an empty folder.
    RunLogPath = kadro::platform::JoinPath(folder, "KADRORUN.LOG");
  }
  DriverCommunicationLogging = ReadFlag(desktop, "DriverCommunicationLogging", 0);
  const std::string driverLog = ReadText(desktop, "DriverCommunicationLog", 260);
  DriverCommunicationLog = TKadroContents(driverLog);
  if (DriverCommunicationLogging && !driverLog.empty()) ErrorLogPath = kadro::platform::ToLocalPath(driverLog);

  GridVisible = false;
  ReadPrefKeys("GRID", grid);
  ReadGrid();

  ReadPrefKeys("Production", production);
  PrinterCheckEnabled = ReadFlag(production, "PrinterCheckEnabled", 0) && !AutomationLaunch;

  WriteRunLog(".ARMConfig\r\n");
  ReadArmConfig();
  WriteRunLog(".ARMConfig DONE\r\n");
}

void TDeskTop::ReadGrid() {
  TRegProfile grid("GRID", true, false);
  const double xOffset = std::strtod(ReadText(grid, "X offset", 255, "0").c_str(), nullptr);
  const double yOffset = std::strtod(ReadText(grid, "Y offset", 255, "0").c_str(), nullptr);
  // The sizes pass through single precision before the check, as they always have.
  double xSize = static_cast<float>(std::strtod(ReadText(grid, "X size", 255, "0.1").c_str(), nullptr));
  double ySize = static_cast<float>(std::strtod(ReadText(grid, "Y size", 255, "0.1").c_str(), nullptr));
  // A zero or negative step would make the grid endless.
  if (xSize < 0.00001) xSize = 0.1;
  // A stored "0", "-2" or "abc" thus gives 0.1 in the current unit, which is 1 mm for centimetres
  // and about 2.5 mm for inches.
  if (ySize < 0.00001) ySize = 0.1;
  GridXOffset = TUnit(CurrentUnit, xOffset, 300);
  GridYOffset = TUnit(CurrentUnit, yOffset, 300);
  GridXSize = TUnit(CurrentUnit, xSize, 300);
  GridYSize = TUnit(CurrentUnit, ySize, 300);
}

void TDeskTop::ReadArmConfig() {
  // The flags are cleared first, so a missing or unreadable file means no event logging and no
  // detailed control, even when an earlier read had them on.
  LogPrintEvents = LogErrorEvents = LogWarningEvents = LogInfoEvents = false;
  EventLogging = false;
  DetailedPrintingControl = false;
  const std::string path = kadro::platform::JoinPath(SystemDir, "ARMConfig.cfg");
  if (!kadro::platform::FileExists(path) || !kadro::platform::CanRead(path)) return;
  {
    TKadroProfile events("Events", path);
    LogPrintEvents = events.GetInt("LogPrintEvents", 0) != 0;
    LogErrorEvents = events.GetInt("LogErrorEvents", 0) != 0;
    LogWarningEvents = events.GetInt("LogWarningEvents", 0) != 0;
    LogInfoEvents = events.GetInt("LogInfoEvents", 0) != 0;
  }
  {
    TKadroProfile log("Log", path);
    const int msAccessMode = log.GetInt("MSAccessMode", 0);
    const int textMode = log.GetInt("TextMode", 0);
    // The Access mode decides first: 1 turns logging on whatever the text mode is, 0 leaves it to
    // a text mode of 1, and another value such as 2 keeps it off even with text mode 1.
    EventLogging = msAccessMode == 1 || (msAccessMode == 0 && textMode == 1);
  }
  TKadroProfile other("Other", path);
  // The file wins here: Save copies this flag to the registry, but its row is saved-only and is
  // not read back.
  DetailedPrintingControl = other.GetInt("DetailedPrintingControl", 0) != 0;
}

void TDeskTop::ReadGUIProfile() {
  TRegProfile gui("GUIProfile", true, true);
  ReadPrefKeys("GUIProfile", gui);
  // This overrides the flag read from Production, so it has to run after that section. The default
  // 935 is 0x3A7 and contains 0x200, so the wizard is on; 423, the same value without that bit,
  // turns it off.
  LabelSetupWizard = (WizardUsage & WizardLabelSetup) != 0;
}

void TDeskTop::Save(bool languageKeys) {
  if (!Loaded) return;
  // Every preference is written back; together they make one write of the hive.
  kadro::platform::RegistryBatch oneWrite;
  TRegProfile desktop("DESKTOP", true, true);
  TRegProfile language("LANGUAGE", true, true);
  TRegProfile grid("GRID", true, false);
  TRegProfile colors("CustomColors", true, false);
  TRegProfile production("Production", true, false);
  TRegProfile gui("GUIProfile", true, true);

  desktop.SetString("Labels directory", LabelsDir);
  desktop.SetString("Graphics directory", GraphicsDir);
  desktop.SetString("Globals directory", GlobalsDir);
  desktop.SetString("Database directory", DatabaseDir);
  desktop.SetString("Import directory", ImportDir);
  desktop.SetString("Export directory", ExportDir);
  desktop.SetInt("Current unit", CurrentUnit);
  SavePrefKeys("DESKTOP", desktop);

  SavePrefKeys("GRID", grid);
  // ReadGrid takes these numbers in the saved "Current unit", so unit and grid must be written
  // together: a step of 0.1 saved for centimetres but read as inches would be 2.54 times as large.
  // FormatUnitNumber keeps three decimals, so 0.1 is stored as "0.100".
  grid.SetString("X offset", FormatUnitNumber(GridXOffset));
  grid.SetString("Y offset", FormatUnitNumber(GridYOffset));
  grid.SetString("X size", FormatUnitNumber(GridXSize));
  grid.SetString("Y size", FormatUnitNumber(GridYSize));

  if (languageKeys) {
    // The index follows the module name: the first entry of that name, else the first entry.
    CurrentIndex = 1;
    for (int i = 0; i < LanguageCount && i < static_cast<int>(LanguageModules.size()); ++i)
      if (LanguageModules[static_cast<size_t>(i)] == CurrentModule) {
        CurrentIndex = i + 1;
        break;
      }
    language.SetString("Current Module", CurrentModule);
    // The id list may be shorter than the module list; an index past its end gives id 1, the same
    // fallback as in CurrentLanguageId.
    const int id = CurrentIndex - 1 < static_cast<int>(LanguageIds.size()) ? LanguageIds[static_cast<size_t>(CurrentIndex - 1)] : 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d", id);
    language.SetString("Current ID", text);
  }

  for (int i = 0; i < CustomColorCount; ++i) {
    char name[32], value[32];
    std::snprintf(name, sizeof name, "Color%d", i + 1);
    // Decimal text, because Load parses it with base 10: RGB(0, 0, 255) is written as "16711680",
    // blue being the highest of the three bytes.
    std::snprintf(value, sizeof value, "%lu", static_cast<unsigned long>(CustomColors[static_cast<size_t>(i)]));
    colors.SetString(name, value);
  }

  SavePrefKeys("Production", production);
  if (!AutomationLaunch) {
    // A start for automation forces the printer check off for its own run only; writing that
    // back would switch the user's check off for good.
    WriteDigitText(production, "PrinterCheckEnabled", PrinterCheckEnabled);
    production.SetInt("Variable View Mode", VariableViewMode);
    production.SetInt("Label View Mode", LabelViewMode);
  }

  SavePrefKeys("GUIProfile", gui);
}

bool TDeskTop::IsSnapToGrid() const {
  // GetKeyState returns a negative value while the key is down, so the sign is tested and not just
  // a nonzero result. With SnapToGrid on, holding Alt gives false; with it off, holding Alt gives
  // true.
  return kadro::platform::GetKeyState(VK_MENU) < 0 ? !SnapToGrid : SnapToGrid;
}

bool TDeskTop::IsGuideSnapActive() const {
  return kadro::platform::GetKeyState(VK_SHIFT) < 0 ? !SnapToGuidelines : SnapToGuidelines;
}

bool IsMachineKeyWritable(const char* objectName) {
  const std::string name = objectName ? objectName : "";
  // A null name has become an empty text and falls through to true. The test looks at the start of
  // the name and ignores case, so "machine\Software" asks about the machine hive as well.
  if (kadro::platform::StartsWithNoCase(name, "MACHINE")) return kadro::platform::IsMachineHiveWritable();
  return true;
}
