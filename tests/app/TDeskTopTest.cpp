/*
 * Checks how the user's preferences travel between the registry, the data files and a TDeskTop. A
 * test first seeds the user's hive, the machine's hive or the system folder, then runs Load, which
 * takes defaults for what it does not find and saves at its end. The test then compares the fields
 * and reads the hive back to see in which form the values were stored. Seeding has to come before
 * Load, because Load itself rewrites the user's keys. Log paths, currency table, pictures and
 * providers are program-wide, so the fixture or the test itself resets them.
 */
#include "app/StartupDataFiles.h"
#include "services/TDeskTop.h"

#include "services/CurrencyTable.h"
#include "services/DefaultPictures.h"
#include "services/RunLog.h"
#include "services/TExternalOpProvider.h"
#include "services/TKadroProfile.h"
#include "services/TRegProfile.h"
#include "platform/core/Folders.h"
#include "platform/framework/Messages.h"
#include "platform/framework/TWindow.h"
#include "platform/registry/International.h"
#include "platform/registry/Registry.h"
#include "tests/support/KadroFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <variant>

namespace {

using Value = std::variant<std::string, DWORD>;

constexpr const char* kOneFormat = "[FORMAT0]\nID=0\nName=All characters\nCodes=1..255\n";

// Puts a usable formats file in both places a load may take its system folder from, so that a test
// can switch to "sys" just by storing "System directory".
class TDeskTopTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    InstallStartupDataFiles();
    // The program data of this test's own, which a fresh system folder starts from, and the
    // folder an administrator may set instead; without a format the load ends.
    WriteFile(InHome("share/kadro/FORMATS.DEF"), kOneFormat);
    WriteFile(InHome("sys/FORMATS.DEF"), kOneFormat);
    RunLogPath.clear();
    ErrorLogPath.clear();
  }
  // A load with logging switched on points these global paths into this test's home. Left set,
  // they would send the next test's log lines there.
  void TearDown() override {
    RunLogPath.clear();
    ErrorLogPath.clear();
    KadroTest::TearDown();
  }

  static std::string SectionPath(const std::string& section) { return std::string(ProductRegistryKey) + "\\" + section; }

  // The alternative held by the variant decides the registry type: a string is stored as text, a
  // DWORD as a number. Tests choose it deliberately, since some keys are read in one form and
  // written back in the other.
  static void SetUser(const std::string& section, const std::string& name, const Value& v) {
    HKEY key = 0;
    // A failed ASSERT leaves only this helper; the calling test runs on and is reported as failed.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, SectionPath(section), KEY_WRITE, &key), ERROR_SUCCESS);
    if (auto* s = std::get_if<std::string>(&v))
      kadro::platform::RegSetString(key, name, *s);
    else
      kadro::platform::RegSetDword(key, name, std::get<DWORD>(v));
    RegCloseKey(key);
  }

  // The value as stored in the user's hive; nullopt when missing.
  static std::optional<Value> GetUser(const std::string& section, const std::string& name) {
    // Asks for the type first, without a buffer, and then reads with the matching call. Whatever
    // is not a DWORD is read as text. A missing section and a missing value both give nullopt.
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionPath(section), KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<Value> result;
    if (RegQueryValueEx(key, name, &type, nullptr, &size) == ERROR_SUCCESS) {
      if (type == REG_DWORD) {
        DWORD d = 0;
        kadro::platform::RegGetDword(key, name, &d);
        result = d;
      } else {
        std::string s;
        kadro::platform::RegGetString(key, name, &s);
        result = s;
      }
    }
    RegCloseKey(key);
    return result;
  }

  // A machine-wide section written as the installer would.
  void SetMachine(const std::string& text) {
    // Replaces the complete machine hive, so a test that needs several sections has to pass them
    // in one text.
    WriteFile(kadro::platform::HivePath(HKEY_LOCAL_MACHINE), "Windows Registry Editor Version 5.00\n\n" + text);
  }

  // Loads as for a user at the screen. A test that has to set a flag before the load, such as
  // AutomationLaunch, creates its own object instead.
  static std::unique_ptr<TDeskTop> Loaded() {
    auto d = std::make_unique<TDeskTop>();
    d->Load();
    return d;
  }
};

// One expected registry value. Comparing the variant compares the type too: DWORD 0 does not equal
// the text "0", so a key that changes its form fails the test.
struct Saved {
  const char* section;
  const char* name;
  Value value;
};

// Every key a fresh user gets written by the load (which saves at its end), with its form.
const Saved FreshUserKeys[] = {
    {"DESKTOP", "Labels directory", std::string("")},
    {"DESKTOP", "Graphics directory", std::string("")},
    {"DESKTOP", "Globals directory", std::string("")},
    {"DESKTOP", "Database directory", std::string("")},
    {"DESKTOP", "Import directory", std::string("")},
    {"DESKTOP", "Export directory", std::string("")},
    {"DESKTOP", "Save preview", std::string("TRUE")},
    {"DESKTOP", "Preview barcode", std::string("TRUE")},
    {"DESKTOP", "Preview load", std::string("TRUE")},
    {"DESKTOP", "Preview load graphics", std::string("TRUE")},
    {"DESKTOP", "Current unit", DWORD{0}},
    {"DESKTOP", "Show phantom elements", DWORD{0}},
    {"DESKTOP", "ShowTTFonts", DWORD{1}},
    {"DESKTOP", "ShowPrinterFonts", DWORD{1}},
    {"DESKTOP", "AlignDirection", DWORD{0}},
    {"DESKTOP", "Quillon Print Settings", DWORD{2}},
    {"DESKTOP", "FontConversion", DWORD{0}},
    {"DESKTOP", "DetailedPrintingControl", DWORD{0}},
    {"DESKTOP", "Embed Graphics", std::string("0")},
    {"DESKTOP", "Compress Graphics", DWORD{0}},
    {"GRID", "Visible", std::string("FALSE")},
    {"GRID", "Snap to grid", std::string("FALSE")},
    {"GRID", "Guidelines Visible", std::string("TRUE")},
    {"GRID", "Snap to guidelines", std::string("TRUE")},
    {"GRID", "X offset", std::string("0.000")},
    {"GRID", "Y offset", std::string("0.000")},
    {"GRID", "X size", std::string("0.100")},
    {"GRID", "Y size", std::string("0.100")},
    {"CustomColors", "Color1", std::string("0")},
    {"CustomColors", "Color16", std::string("0")},
    {"Production", "LabelSetupWizard", std::string("1")},
    {"Production", "Default OSE", std::string("1")},
    {"Production", "Print invalid elements", std::string("1")},
    {"Production", "Show Codepages", std::string("0")},
    {"Production", "Revision History", std::string("0")},
    {"Production", "Revision History Comments", std::string("0")},
    {"Production", "Standard checking", std::string("0")},
    {"Production", "View Paragraphs", std::string("0")},
    {"Production", "View Locked", std::string("0")},
    {"Production", "View Printer Elements", std::string("TRUE")},
    {"Production", "View Printer Counters", std::string("TRUE")},
    {"Production", "View Variable Names", std::string("0")},
    {"Production", "View Object Names", std::string("0")},
    {"Production", "PrinterCheckEnabled", std::string("0")},
    {"Production", "Variable View Mode", DWORD{0}},
    {"Production", "Label View Mode", DWORD{0}},
    {"Production", "Expanded Progress", std::string("0")},
    {"Production", "Advanced Production Dialog", std::string("0")},
    {"GUIProfile", "WizardUsage", DWORD{935}},
    {"GUIProfile", "DialogModes", DWORD{0}},
};

TEST_F(TDeskTopTest, FreshUserGetsEveryDefaultAndHasItWrittenBack) {
  auto d = Loaded();
  EXPECT_TRUE(d->Loaded);
  EXPECT_EQ(d->DefaultZoom, 1);
  EXPECT_EQ(d->BackgroundColor, 12632256u);
  EXPECT_EQ(d->MediaColor, 8454143u);
  EXPECT_EQ(d->LabelColor, 16777215u);
  EXPECT_EQ(d->InactiveColor, 12632256u);
  // Centimetres are the default unit and are stored as 0. The other stored numbers seen in these
  // tests are 1 for inches and 3 for millimetres.
  EXPECT_EQ(d->CurrentUnit, TUnit::Cm);
  EXPECT_TRUE(d->SavePreview && d->PreviewBarcode && d->PreviewLoad && d->PreviewLoadGraphics);
  EXPECT_FALSE(d->ShowPhantomElements);
  EXPECT_TRUE(d->ShowTTFonts && d->ShowPrinterFonts);
  EXPECT_EQ(d->QuickPrintBits, 2);
  EXPECT_FALSE(d->FontConversion || d->RunLoggingEnabled || d->DriverCommunicationLogging);
  EXPECT_FALSE(d->EmbedGraphics || d->CompressGraphics);
  EXPECT_FALSE(d->GridVisible || d->SnapToGrid);
  EXPECT_TRUE(d->SnapToGuidelines && d->GuidelinesVisible);
  // The default passes through a float. Widened to double that is about 0.1000000015, which is too
  // far from 0.1 for EXPECT_DOUBLE_EQ, hence the cast.
  EXPECT_DOUBLE_EQ(d->GridXSize.GetValue(), static_cast<float>(0.1));
  EXPECT_DOUBLE_EQ(d->GridYSize.GetValue(), static_cast<float>(0.1));
  EXPECT_EQ(d->GridXOffset.GetValue(), 0.0);
  EXPECT_EQ(d->GridXSize.GetRes(), 300);
  EXPECT_EQ(d->GridXSize.GetUnit(), TUnit::Cm);
  EXPECT_TRUE(d->LabelSetupWizard && d->DefaultOSE && d->PrintInvalidElements);
  EXPECT_FALSE(d->StandardChecking || d->ShowCodepages || d->RevisionHistory || d->RevisionHistoryComments);
  EXPECT_FALSE(d->ViewParagraphs || d->ViewLocked || d->ViewVariableNames || d->ViewObjectNames);
  EXPECT_TRUE(d->ViewPrinterElements && d->ViewPrinterCounters);
  EXPECT_FALSE(d->PrinterCheckEnabled);
  // In binary this value contains the bit 0x200, which goes with LabelSetupWizard being on; the
  // next test stores a value without that bit.
  EXPECT_EQ(d->WizardUsage, 935);
  EXPECT_EQ(d->DialogModes, 0);
  // Special defaults.
  EXPECT_EQ(d->SplitCount, 1);
  EXPECT_TRUE(d->MergeDevMode && d->EnableQuietZonesByDefault && d->SystemTables && d->UpdateDateVariable);
  EXPECT_EQ(d->LineThickness, 300);
  EXPECT_EQ(d->LineXOffset, 1200);
  EXPECT_FALSE(d->CheckPrinterForms || d->NoDDEWarning || d->Version135 || d->DisableLogging);
  EXPECT_EQ(d->ImportFilterCount, 0);
  EXPECT_TRUE(d->OemMode);
  for (COLORREF c : d->CustomColors) EXPECT_EQ(c, 0u);
  // The system folder is the user's own, started from the shipped data files.
  EXPECT_EQ(d->SystemDir, InHome("system"));
  // Equal content shows that the file was copied from share/kadro, which SetUp filled, into the
  // new system folder.
  EXPECT_EQ(ReadFile(InHome("system/FORMATS.DEF")), kOneFormat);
  EXPECT_EQ(d->LocalSystemDir, d->SystemDir);

  for (const Saved& s : FreshUserKeys) {
    const auto got = GetUser(s.section, s.name);
    // Stops before the optional is read; dereferencing an empty one would be undefined.
    ASSERT_TRUE(got.has_value()) << s.section << "/" << s.name;
    EXPECT_EQ(*got, s.value) << s.section << "/" << s.name;
  }
  // Keys that are read but never saved stay away from the user's hive.
  for (const char* name : {"Default Zoom", "Background", "Forms directory", "RunLoggingEnabled", "System directory",
                           "TemplatesDirectory", "Additional Text delimiters"})
    EXPECT_FALSE(GetUser("DESKTOP", name).has_value()) << name;
  // The save at the end of a load leaves the language keys out; they are written only by
  // Save(true).
  EXPECT_FALSE(GetUser("LANGUAGE", "Current Module").has_value());
}

// Seeds values in mixed and older forms and follows each one twice: into the field after the load,
// and back into the hive in the one form that the save uses.
TEST_F(TDeskTopTest, StoredValuesAreReadAndWrittenBackInTheirForms) {
  SetUser("DESKTOP", "Default Zoom", DWORD{3});
  SetUser("DESKTOP", "Background", std::string("255"));
  // A Windows path from an older profile: the drive letter goes and the backslash turns, so that
  // "/Labels" is used and also written back.
  SetUser("DESKTOP", "Labels directory", std::string("C:\\Labels"));
  SetUser("DESKTOP", "Graphics directory", Home() + "/gfx");
  SetUser("DESKTOP", "Globals directory", Home() + "/glob");
  SetUser("DESKTOP", "Export directory", Home() + "/out");
  SetUser("DESKTOP", "Current unit", DWORD{3});
  SetUser("DESKTOP", "Save preview", std::string("false"));
  // Only a form of "true" counts as on for this key. "yes" reads as off and is saved as "FALSE",
  // although the default for a missing value is on.
  SetUser("DESKTOP", "Preview barcode", std::string("yes"));
  SetUser("DESKTOP", "ShowTTFonts", DWORD{0});
  // Text where the save writes a number: "1" is accepted as on and comes back as DWORD 1.
  SetUser("DESKTOP", "Show phantom elements", std::string("1"));
  SetUser("DESKTOP", "Quillon Print Settings", DWORD{3});
  SetUser("DESKTOP", "AlignDirection", DWORD{2});
  SetUser("DESKTOP", "Embed Graphics", std::string("1"));
  // Stored as on, but together with "Embed Graphics" it is expected to be off after the load and
  // to be saved as 0.
  SetUser("DESKTOP", "Compress Graphics", DWORD{1});
  SetUser("GRID", "Visible", std::string("TRUE"));
  SetUser("GRID", "Snap to grid", std::string("true"));
  SetUser("GRID", "Snap to guidelines", std::string("FALSE"));
  SetUser("GRID", "X offset", std::string("1.25"));
  // A grid size of zero is not accepted and is replaced by 0.1, while an offset may well be zero.
  SetUser("GRID", "X size", std::string("0"));
  // Tiny but not zero, so the loaded field keeps it. The save writes three decimals, which turns
  // it into "0.000".
  SetUser("GRID", "Y size", std::string("0.00002"));
  // The names count from 1 and the array from 0: Color4 lands in element 3 and Color6 in element
  // 5. Color5 is left out to show that a gap reads as 0.
  SetUser("CustomColors", "Color4", std::string("255"));
  SetUser("CustomColors", "Color6", std::string("65280"));
  // Registry names ignore case, so this is the key that the table above spells "Standard
  // checking". The number 1 is understood and saved back as the text "1".
  SetUser("Production", "Standard Checking", DWORD{1});
  SetUser("Production", "View Paragraphs", std::string("1"));
  // Earlier versions wrote these two as digits; now as their toggles write them.
  SetUser("Production", "View Printer Elements", std::string("0"));
  SetUser("Production", "View Printer Counters", std::string("false"));
  SetUser("Production", "Variable View Mode", DWORD{2});
  // The mask changes nothing in 0x1FF, it only makes plain that bit 0x200 is clear. The default
  // 935 has that bit, and without it LabelSetupWizard is expected to be off and saved as "0".
  SetUser("GUIProfile", "WizardUsage", DWORD{0x1FF & ~0x200});

  auto d = Loaded();
  EXPECT_EQ(d->DefaultZoom, 3);
  EXPECT_EQ(d->BackgroundColor, 255u);
  EXPECT_EQ(d->LabelsDir, "/Labels");
  // The folder in use and the one for print jobs both start from the labels folder, already in its
  // converted form.
  EXPECT_EQ(d->CurrentLabelsDir, "/Labels");
  EXPECT_EQ(d->PrintJobLabelsDir, "/Labels");
  EXPECT_EQ(d->CurrentGraphicsDir, Home() + "/gfx");
  // Empty database and import folders follow the labels folder.
  EXPECT_EQ(d->DatabaseDir, "/Labels");
  EXPECT_EQ(d->CurrentDatabaseDir, "/Labels");
  EXPECT_EQ(d->ImportDir, "/Labels");
  EXPECT_EQ(d->ExportDir, Home() + "/out");
  // The unit read here also applies to the grid values, as the check on GridXOffset shows.
  EXPECT_EQ(d->CurrentUnit, TUnit::Mm);
  EXPECT_FALSE(d->SavePreview);
  EXPECT_FALSE(d->PreviewBarcode);
  EXPECT_FALSE(d->ShowTTFonts);
  EXPECT_TRUE(d->ShowPhantomElements);
  EXPECT_EQ(d->QuickPrintBits, 3);
  EXPECT_TRUE(d->EmbedGraphics);
  EXPECT_FALSE(d->CompressGraphics);
  EXPECT_FALSE(d->GridVisible);
  EXPECT_TRUE(d->SnapToGrid);
  EXPECT_FALSE(d->SnapToGuidelines);
  EXPECT_EQ(d->GridXOffset.GetUnit(), TUnit::Mm);
  EXPECT_DOUBLE_EQ(d->GridXOffset.GetValue(), 1.25);
  // The replacement for a zero size is compared with the double 0.1, unlike the default of a fresh
  // user, which has float precision.
  EXPECT_DOUBLE_EQ(d->GridXSize.GetValue(), 0.1);
  // Stored text passes through a float too. 1.25 survives that exactly, 0.00002 does not, so it
  // needs the cast.
  EXPECT_DOUBLE_EQ(d->GridYSize.GetValue(), static_cast<float>(0.00002));
  EXPECT_EQ(d->CustomColors[3], 255u);
  EXPECT_EQ(d->CustomColors[4], 0u);
  EXPECT_EQ(d->CustomColors[5], 65280u);
  EXPECT_TRUE(d->StandardChecking);
  EXPECT_FALSE(d->ViewParagraphs);
  EXPECT_FALSE(d->ViewPrinterElements);
  EXPECT_FALSE(d->ViewPrinterCounters);
  EXPECT_EQ(d->VariableViewMode, 2);
  EXPECT_FALSE(d->LabelSetupWizard);

  // The hive after the load, which has saved by then. A few keys that were never seeded, such as
  // "Database directory", are listed because their values follow from others.
  const Saved expected[] = {
      {"DESKTOP", "Labels directory", std::string("/Labels")},
      {"DESKTOP", "Database directory", std::string("/Labels")},
      {"DESKTOP", "Save preview", std::string("FALSE")},
      {"DESKTOP", "Preview barcode", std::string("FALSE")},
      {"DESKTOP", "Current unit", DWORD{3}},
      {"DESKTOP", "ShowTTFonts", DWORD{0}},
      {"DESKTOP", "Show phantom elements", DWORD{1}},
      {"DESKTOP", "Quillon Print Settings", DWORD{3}},
      {"DESKTOP", "AlignDirection", DWORD{2}},
      {"DESKTOP", "Embed Graphics", std::string("1")},
      {"DESKTOP", "Compress Graphics", DWORD{0}},
      {"GRID", "Visible", std::string("FALSE")},
      {"GRID", "Snap to grid", std::string("TRUE")},
      {"GRID", "X offset", std::string("1.250")},
      {"GRID", "X size", std::string("0.100")},
      {"GRID", "Y size", std::string("0.000")},
      {"CustomColors", "Color4", std::string("255")},
      {"CustomColors", "Color5", std::string("0")},
      {"Production", "Standard Checking", std::string("1")},
      {"Production", "View Paragraphs", std::string("0")},
      {"Production", "View Printer Elements", std::string("FALSE")},
      {"Production", "View Printer Counters", std::string("FALSE")},
      {"Production", "LabelSetupWizard", std::string("0")},
      {"Production", "Variable View Mode", DWORD{2}},
      {"GUIProfile", "WizardUsage", DWORD{0x1FF & ~0x200}},
  };
  for (const Saved& s : expected) {
    const auto got = GetUser(s.section, s.name);
    ASSERT_TRUE(got.has_value()) << s.section << "/" << s.name;
    EXPECT_EQ(*got, s.value) << s.section << "/" << s.name;
  }
}

TEST_F(TDeskTopTest, MachineSectionsAndFallbackAreRead) {
  // Stays open on purpose: each use below appends a section name and the closing bracket.
  const std::string key = "[HKEY_LOCAL_MACHINE\\" + std::string(ProductRegistryKey);
  // Values come in both registry forms. "LineThickness" is text and still has to arrive as the
  // number 250, and the filter list is as long as nFilters says.
  SetMachine(key + "\\Special]\n\"SplitCount\"=dword:00000004\n\"MergeDevMode\"=dword:00000000\n"
                   "\"135Version\"=dword:00000001\n\"GraphicsCutFolder\"=\"/srv/cut\"\n"
                   "\"LineThickness\"=\"250\"\n\n" +
             key + "\\Import]\n\"nFilters\"=dword:00000002\n\"Filter1\"=\"one\"\n\"Filter2\"=\"two\"\n\n" + key +
             "\\DESKTOP]\n\"Default Zoom\"=dword:00000004\n\"TemplatesDirectory\"=\"/srv/templates\"\n\n" + key +
             "\\GRID]\n\"Snap to grid\"=\"TRUE\"\n\n" + key + "\\GUIProfile]\n\"DialogModes\"=dword:00000002\n");
  auto d = Loaded();
  EXPECT_EQ(d->SplitCount, 4);
  EXPECT_FALSE(d->MergeDevMode);
  EXPECT_TRUE(d->Version135);
  EXPECT_EQ(d->GraphicsCutFolder, "/srv/cut");
  EXPECT_EQ(d->LineThickness, 250);
  EXPECT_EQ(d->ImportFilters, (std::vector<std::string>{"one", "two"}));
  // DESKTOP and GUIProfile fall back to the machine; GRID does not.
  EXPECT_EQ(d->DefaultZoom, 4);
  // Neither value was set for the user, so finding them shows that the fallback works value by
  // value for text as well as numbers.
  EXPECT_EQ(d->TemplatesDir, "/srv/templates");
  EXPECT_EQ(d->DialogModes, 2);
  // The machine says TRUE, but a fresh user keeps the default of the GRID section, which is off.
  EXPECT_FALSE(d->SnapToGrid);
}

// A run that serves automation must not disturb how the user has arranged the program, so these
// three values are neither taken over nor written back.
TEST_F(TDeskTopTest, StartedForAutomationLeavesViewModesAndPrinterCheckAlone) {
  SetUser("Production", "Variable View Mode", DWORD{5});
  SetUser("Production", "Label View Mode", DWORD{6});
  SetUser("Production", "PrinterCheckEnabled", DWORD{1});
  TDeskTop d;
  // Has to be set before Load, which both reads the flag's effect on these values and saves at its
  // end.
  d.AutomationLaunch = true;
  d.Load();
  EXPECT_EQ(d.VariableViewMode, 0);
  EXPECT_EQ(d.LabelViewMode, 0);
  EXPECT_FALSE(d.PrinterCheckEnabled);
  // Differs from the stored 5, so that a save which did write the mode would be caught.
  d.VariableViewMode = 9;
  d.Save(false);
  EXPECT_EQ(GetUser("Production", "Variable View Mode"), Value(DWORD{5}));
  EXPECT_EQ(GetUser("Production", "Label View Mode"), Value(DWORD{6}));
  EXPECT_EQ(GetUser("Production", "PrinterCheckEnabled"), Value(DWORD{1}));

  // The same hive read without the flag gives 5 and an enabled printer check: the values were
  // skipped before, not lost.
  TDeskTop user;
  user.Load();
  EXPECT_EQ(user.VariableViewMode, 5);
  EXPECT_TRUE(user.PrinterCheckEnabled);
}

TEST_F(TDeskTopTest, SaveDoesNothingBeforeLoadAndWritesLanguageOnlyWhenAsked) {
  TDeskTop d;
  // Nothing has been loaded yet, so writing now would replace the user's stored preferences with
  // the bare values of a new object.
  d.Save(true);
  EXPECT_FALSE(GetUser("DESKTOP", "Current unit").has_value());
  d.Load();
  d.LanguageCount = 2;
  // Modules and identifiers are parallel lists: the entry at one position in both describes one
  // language, here RESGER.DLL with identifier 4.
  d.LanguageModules = {"RESENG.DLL", "RESGER.DLL"};
  d.LanguageIds = {1, 4};
  d.CurrentModule = "RESGER.DLL";
  d.Save(false);
  EXPECT_FALSE(GetUser("LANGUAGE", "Current Module").has_value());
  d.Save(true);
  EXPECT_EQ(GetUser("LANGUAGE", "Current Module"), Value(std::string("RESGER.DLL")));
  EXPECT_EQ(GetUser("LANGUAGE", "Current ID"), Value(std::string("4")));
  // CurrentIndex counts from 1, so the second module gives 2. It is brought up to date by
  // Save(true) from the name in CurrentModule.
  EXPECT_EQ(d.CurrentIndex, 2);
  EXPECT_EQ(d.CurrentLanguageId(), 4);
  // A module that is not in the list falls back to the first one: index 1 and identifier 1.
  d.CurrentModule = "RESXXX.DLL";
  d.Save(true);
  EXPECT_EQ(GetUser("LANGUAGE", "Current ID"), Value(std::string("1")));
  EXPECT_EQ(d.CurrentIndex, 1);
}

TEST_F(TDeskTopTest, UnitFollowsTheMeasurementSystemAndLogsTheirSettings) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kadro::platform::InternationalKey, KEY_WRITE, &key), ERROR_SUCCESS);
  // In the Windows international settings "1" means the U.S. system of measurement. With no unit
  // stored for the user, the load then picks inches instead of centimetres.
  kadro::platform::RegSetString(key, "iMeasure", "1");
  RegCloseKey(key);
  SetUser("DESKTOP", "RunLoggingEnabled", DWORD{1});
  // A folder with its trailing slash; the load appends the file name KADRORUN.LOG to it. The
  // driver log below is given as a complete file path instead.
  SetUser("DESKTOP", "RunLoggingDirectory", Home() + "/logs/");
  SetUser("DESKTOP", "DriverCommunicationLogging", DWORD{1});
  SetUser("DESKTOP", "DriverCommunicationLog", Home() + "/driver.log");
  // Made before the load, which logs its own steps into this folder.
  kadro::platform::EnsureDir(Home() + "/logs");
  auto d = Loaded();
  EXPECT_EQ(d->CurrentUnit, TUnit::In);
  EXPECT_EQ(RunLogPath, Home() + "/logs/KADRORUN.LOG");
  EXPECT_EQ(ErrorLogPath, Home() + "/driver.log");
  // The load's own steps go to that log.
  const std::string log = ReadFile(RunLogPath);
  EXPECT_NE(log.find(".ARMConfig DONE\r\n"), std::string::npos);
  EXPECT_NE(log.find(".Save OK\r\n"), std::string::npos);
  // The positions in the log show the order in which the load runs these two steps.
  EXPECT_LT(log.find(".CP\r\n"), log.find(".Filters\r\n"));
}

TEST_F(TDeskTopTest, EventLoggingComesFromTheConfigurationFileOfTheSystemFolder) {
  SetUser("DESKTOP", "System directory", Home() + "/sys");
  // The flags count as on for any number but zero, so LogWarningEvents=2 is on. LogInfoEvents is
  // not in the file and stays off.
  WriteFile(Home() + "/sys/ARMConfig.cfg",
            "[Events]\nLogPrintEvents=1\nLogErrorEvents=0\nLogWarningEvents=2\n[Log]\nMSAccessMode=0\nTextMode=1\n"
            "[Other]\nDetailedPrintingControl=1\n");
  auto d = Loaded();
  EXPECT_EQ(d->SystemDir, Home() + "/sys");
  EXPECT_TRUE(d->LogPrintEvents);
  EXPECT_FALSE(d->LogErrorEvents);
  EXPECT_TRUE(d->LogWarningEvents);
  EXPECT_FALSE(d->LogInfoEvents);
  EXPECT_TRUE(d->EventLogging);
  EXPECT_TRUE(d->DetailedPrintingControl);
  // A setting from the configuration file reaches the user's hive as well, since the load saves at
  // its end.
  EXPECT_EQ(GetUser("DESKTOP", "DetailedPrintingControl"), Value(DWORD{1}));

  WriteFile(Home() + "/sys/ARMConfig.cfg", "[Log]\nMSAccessMode=2\nTextMode=1\n");
  // The file has just been replaced under the same name; without this the second load could be
  // given the first text again.
  DropProfileCache();
  auto again = Loaded();
  EXPECT_FALSE(again->EventLogging);
  // The hive holds 1 from the first load, yet the result is off: the configuration file decides,
  // and it no longer has the entry.
  EXPECT_FALSE(again->DetailedPrintingControl);
}

TEST_F(TDeskTopTest, LabelsFolderPlaceholderExpandsIntoTheDocumentsFolder) {
  // Placeholder and backslash together: the first is replaced by the documents folder and the
  // second becomes a path separator.
  SetUser("DESKTOP", "Labels directory", std::string("%MyDocumentsDir%\\My Labels"));
  auto d = Loaded();
  const std::string expected = kadro::platform::JoinPath(kadro::platform::DocumentsDir(), "My Labels");
  EXPECT_EQ(d->LabelsDir, expected);
  // The load creates the folder; the test has not made it.
  EXPECT_TRUE(kadro::platform::DirExists(expected));
  EXPECT_EQ(d->DatabaseDir, expected);
  // The save stores the expanded path, so the placeholder is resolved only once and later loads
  // find a plain folder.
  EXPECT_EQ(GetUser("DESKTOP", "Labels directory"), Value(expected));
}

TEST_F(TDeskTopTest, LoadReadsTheDataFilesOfTheSystemFolder) {
  SetUser("DESKTOP", "System directory", Home() + "/sys");
  // No symbol and no second section are needed; one name and one rate make a complete currency for
  // this check.
  WriteFile(Home() + "/sys/EURO.DEF", "[GENERAL]\nnCurrencies=1\n[CURRENCY1]\nName=USD\nRate=1.25\n");
  WriteFile(Home() + "/sys/PICTURES.DEF", "[Default pictures]\nNumber of pictures=1\nPicture1=999\n");
  SetMachine("[HKEY_LOCAL_MACHINE\\" + std::string(ProductRegistryKey) +
             "\\Special]\n\"nExtProviders\"=dword:00000001\n\"ExtProviderClass1\"=\"No.SuchProvider\"\n");
  // Set directly, as no logging preference is stored here. The load leaves the path alone and its
  // messages can be read from this file.
  RunLogPath = Home() + "/run.log";
  auto d = Loaded();
  ASSERT_EQ(CurrencyCount, 1);
  EXPECT_EQ(CurrencyTable[0].Name, "USD");
  ASSERT_EQ(DefaultPictures.size(), 1u);
  EXPECT_EQ(DefaultPictures[0]->Picture, "999");
  // A provider whose server is missing stays in its slot; the failure is logged, not shown.
  ASSERT_NE(ExternalProviders[0], nullptr);
  EXPECT_EQ(ExternalProviders[0]->ClassName, "No.SuchProvider");
  EXPECT_NE(ReadFile(RunLogPath).find(".....Bind error for No.SuchProvider"), std::string::npos);
  EXPECT_EQ(ReadFile(RunLogPath).find("Contents Provider Error: "), std::string::npos);
  // The load filled these program-wide tables, and this fixture's TearDown does not release them.
  ReleaseCurrencyTable();
  ReleaseDefaultPictures();
  ReleaseExternalProviders();
}

// The stored preferences stay as they are while a key is held; only the answers of the two methods
// turn round, so on becomes off for the grid and off becomes on for the guidelines.
TEST_F(TDeskTopTest, ModifierKeysReverseSnapping) {
  TDeskTop d;
  d.SnapToGrid = true;
  d.SnapToGuidelines = false;
  EXPECT_TRUE(d.IsSnapToGrid());
  EXPECT_FALSE(d.IsGuideSnapActive());
  // Alt and Shift are pressed together, so the test shows that both answers flip but not which key
  // belongs to which.
  kadro::platform::SetKeyState(VK_MENU, true);
  kadro::platform::SetKeyState(VK_SHIFT, true);
  EXPECT_FALSE(d.IsSnapToGrid());
  EXPECT_TRUE(d.IsGuideSnapActive());
  // The key state is shared by the whole program, and a key left down would reverse snapping in
  // later tests.
  kadro::platform::SetKeyState(VK_MENU, false);
  kadro::platform::SetKeyState(VK_SHIFT, false);
}

TEST_F(TDeskTopTest, MachineKeyWritableFollowsTheMachineHive) {
  kadro::platform::SetMachineHiveWritableForTesting(false);
  EXPECT_FALSE(IsMachineKeyWritable("MACHINE"));
  // The user's own key does not depend on the machine hive and stays writable while that one is
  // closed.
  EXPECT_TRUE(IsMachineKeyWritable("CURRENT_USER"));
  kadro::platform::SetMachineHiveWritableForTesting(true);
  EXPECT_TRUE(IsMachineKeyWritable("MACHINE"));
  // An empty value lifts the override, so later tests see the real state of the hive again.
  kadro::platform::SetMachineHiveWritableForTesting(std::nullopt);
}

}  // namespace
