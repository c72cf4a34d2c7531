/*
 * Runs whole program starts through AppMain and checks what they leave behind: the start flags,
 * the registry, the run log, desktop files, dialogs, message boxes and the exit code. The fixture
 * puts the process-wide start state back, and Start builds an argument list as a real process
 * would get it. Tests with several starts call ResetStartState between them, because the flags
 * would otherwise carry over. The registry and the files are not touched by that reset, so one
 * start can undo or reuse what an earlier one in the same test has stored.
 */
#include "app/AppMain.h"
#include "app/ModuleRegistration.h"
#include "services/RunLog.h"
#include "app/StartFlags.h"
#include "services/JobState.h"
#include "services/StringResources.h"
#include "services/TDeskTop.h"
#include "services/TRegProfile.h"
#include "platform/core/Folders.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TXOwl.h"
#include "platform/gdi/TPrintDC.h"
#include "platform/print/Printers.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/registry/Registry.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/servers/QuickPrintDialogServer.h"
#include "tests/support/KadroFixture.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

using kadro::platform::RegGetDword;
using kadro::platform::RegGetString;
using kadro::platform::RegSetDword;
using kadro::platform::RegSetString;

// Puts the start state back as a fresh process has it.
void ResetStartState() {
  DeskTop = TDeskTop();
  ProgramPath.clear();
  RegistrationSwitch = false;
  AutomationStart = false;
  NoKadroDriver = false;
  SilentSwitch = false;
  CommandLineLanguage.clear();
  ProgramArguments.clear();
  SingleUse = false;
  ContextHelpArmed = false;
  JobRunFailed = false;
  // A single-use start changes this to "1", which would stay for the starts after it.
  AppRegInfo.Set("usage", "2");
  Registrar.reset();
  // One test turns the log on by setting this path directly; left in place, later starts would log
  // without the switch.
  RunLogPath.clear();
  ResetLogClock();
  // A start installs the label driver's factory for every later printer DC of the process.
  SetPrintDriverFactory(nullptr);
}

// A missing key gives "<missing>", so that it can be told from a key whose default value is empty
// or not set.
std::string ClassDefault(const std::string& key) {
  HKEY h = 0;
  std::string v;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key, KEY_READ, &h) != ERROR_SUCCESS) return "<missing>";
  RegGetString(h, "", &v);
  RegCloseKey(h);
  return v;
}

// ASSERT_EQ needs a function returning void, and on failure it leaves this helper, not the test
// that called it.
void DeclarePrinter(const std::string& name) {
  kadro::platform::PrinterInfo printer;
  printer.Name = name;
  printer.Driver = "Shelf Driver";
  printer.Port = "shelf.prn";
  ASSERT_EQ(kadro::platform::AddPrinter(printer), ERROR_SUCCESS);
}

// Creates the key when the start has not, so tests have to look for single values in it, not for
// the key. The caller closes the handle.
HKEY MainWindowKey() {
  HKEY h = 0;
  RegCreateKeyEx(HKEY_CURRENT_USER, std::string(ProductRegistryKey) + "\\MainWindow", KEY_ALL_ACCESS, &h);
  return h;
}

// Collects the message boxes as "caption: text" instead of showing them, and gives the program a
// place of its own below the test's home, where the run log is then found too.
class AppMainTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first and taken down last, so the resets here run while it is in
    // place.
    KadroTest::SetUp();
    ResetStartState();
    program_ = InHome("bin/kadro");
    // An empty file is enough, as AppMain is called directly and only the path is passed to it.
    WriteFile(program_, "");
    SetMessageBoxDisplay([this](const TMessageBoxInfo& b) { boxes_.push_back(b.caption + ": " + b.text); });
  }
  void TearDown() override {
    ResetStartState();
    // The display holds a pointer to this fixture and must be gone before the fixture is;
    // responders set by tests refer to their local variables in the same way.
    SetMessageBoxDisplay(nullptr);
    SetDialogResponder(nullptr);
    SetMessageBoxResponder(nullptr);
    KadroTest::TearDown();
  }

  // Takes the arguments without the program path, which is put in front as argv[0]. They are a
  // copy, so AppMain gets writable text, as a main function does.
  int Start(std::vector<std::string> args) {
    args.insert(args.begin(), program_);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until AppMain
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    // The closing null that C promises at argv[argc]; it is not part of the count passed on.
    argv.push_back(nullptr);
    const int rc = AppMain(static_cast<int>(args.size()), argv.data());
    // AppMain installs its own display; keep collecting for the next start.
    SetMessageBoxDisplay([this](const TMessageBoxInfo& b) { boxes_.push_back(b.caption + ": " + b.text); });
    return rc;
  }

  // The run log's lines without their time stamps.
  std::vector<std::string> LogLines() const { return kadro::test::RunLogLines(InHome("bin/KADRORUN.LOG")); }

  std::string program_;
  std::vector<std::string> boxes_;
};

// Rows that lie close together show where a switch begins and ends: "-RegServerX" counts as a
// registration switch and "-Register" does not, "-nokadro" is taken in lower case only,
// "/lang=ger" is kept as "GER" while the two letters of "/LANG=GE" are dropped, and "-silent"
// after "-Automation" takes back the automation start and with it the failure.
TEST_F(AppMainTest, CommandLinesSetTheStartFlags) {
  struct Case {
    std::vector<std::string> args;
    bool registration, automationLaunch, unattended, automationStart, noKadro;
    std::string language;
    int exitCode;
  };
  // No printer is declared here: a start asked to print, to open a label or to serve a client
  // cannot do it, and ends with a failure; a start asked for nothing ends with success.
  const Case cases[] = {
      {{}, false, false, false, false, false, "", 0},
      {{"/UnregServer"}, true, false, false, false, false, "", 0},
      {{"-RegServerX"}, true, false, false, false, false, "", 0},
      {{"-Register"}, false, false, false, false, false, "", 0},
      {{"-Automation"}, false, true, true, true, false, "", 1},
      {{"-Automation", "-silent"}, false, true, true, false, false, "", 0},
      {{"-embedding"}, false, true, true, true, false, "", 1},
      {{"-nokadro"}, false, false, false, false, true, "", 0},
      {{"-NoKadro"}, false, false, false, false, false, "", 0},
      {{"-SILENTLY"}, false, false, true, false, false, "", 0},
      {{"/lang=ger"}, false, false, false, false, false, "GER", 0},
      {{"x", "/LANG=GE"}, false, false, false, false, false, "", 0},
      {{"C:\\jobs\\a-ix.job"}, false, false, true, false, false, "", 1},
      {{"C:\\jobs\\a.job"}, false, false, false, false, false, "", 1},
      {{"-p", "C:\\labels\\a.LBL"}, false, false, false, false, false, "", 1},
      {{"C:\\labels\\a.lbt"}, false, false, false, false, false, "", 1},
      {{"/JOB", "/X"}, false, false, true, false, false, "", 0},
  };
  for (const auto& c : cases) {
    ResetStartState();
    // The arguments joined into one text, so that a failure message names the start it belongs to.
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    EXPECT_EQ(Start(c.args), c.exitCode) << line;
    EXPECT_EQ(RegistrationSwitch, c.registration) << line;
    EXPECT_EQ(DeskTop.AutomationLaunch, c.automationLaunch) << line;
    EXPECT_EQ(DeskTop.UnattendedStart, c.unattended) << line;
    EXPECT_EQ(AutomationStart, c.automationStart) << line;
    EXPECT_EQ(NoKadroDriver, c.noKadro) << line;
    EXPECT_EQ(CommandLineLanguage, c.language) << line;
  }
}

// Started for a run nobody watches, the quick-print dialog answers from its request at once;
// started for a user, it waits for the user's answer.
TEST_F(AppMainTest, TheQuickPrintDialogAsksNobodyInAnUnattendedRun) {
  // Calls the server as an automation client would and returns its number; the expectations below
  // take 1 for an accepted request and 0 for a cancelled dialog.
  const auto show = [] {
    kadro::platform::QuickPrintDialogServer server;
    std::vector<TAutoVal> args{TAutoVal(int32_t{0}), TAutoVal(std::u16string(u"Quantity=3")), TAutoVal(),
                               TAutoVal(), TAutoVal(int32_t{1})};
    bool ok = false;
    return server.Invoke(2, TDispatchKind::Method, args, ok).AsLong();
  };
  bool asked = false;
  // Cancels whatever window asks, and remembers that one did.
  SetDialogResponder([&](TWindow&) {
    asked = true;
    return IDCANCEL;
  });
  for (const auto& [args, unattended] : std::vector<std::pair<std::vector<std::string>, bool>>{
           {{}, false}, {{"-Automation"}, true}, {{"-SILENTLY"}, true}}) {
    ResetStartState();
    Start(args);
    // Cleared after the start and not before it, because without a printer the start can show a
    // dialog of its own, which must not count for the quick-print dialog.
    asked = false;
    EXPECT_EQ(show(), unattended ? 1 : 0) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(asked, !unattended);
  }
}

TEST_F(AppMainTest, LogSwitchWholeWordOnly) {
  for (const char* opt : {"-log", "/LOG", "-logfile"}) {
    ResetStartState();
    // The file of the round before would still be there and make "-logfile" look like a switch
    // that logs.
    std::remove(InHome("bin/KADRORUN.LOG").c_str());
    Start({opt});
    EXPECT_EQ(kadro::platform::FileExists(InHome("bin/KADRORUN.LOG")), std::string(opt) != "-logfile") << opt;
  }
}

TEST_F(AppMainTest, ArgumentsAreKeptWithTheProgramPathFirst) {
  Start({"a.lbl", "-p"});
  EXPECT_EQ(ProgramArguments, (std::vector<std::string>{program_, "a.lbl", "-p"}));
  // Empties the stored list, so the single entry expected below comes from the second start and
  // not from what the first one left.
  ResetStartState();
  Start({});
  EXPECT_EQ(ProgramArguments, (std::vector<std::string>{program_}));
}

TEST_F(AppMainTest, RegistrationRoundTripInAFreshHome) {
  EXPECT_EQ(Start({"-log", "-RegServer"}), 0);
  // The path the program itself reports, which is what the registration is expected to hold.
  const std::string program = kadro::platform::ProgramFile();
  EXPECT_EQ(ClassDefault("kadro.Application\\DefaultIcon"), program);
  // The number after the comma is the index of the icon within the program file.
  EXPECT_EQ(ClassDefault("kadro6.Document.1\\DefaultIcon"), program + ",1");
  EXPECT_EQ(ClassDefault("Tessaly2.Application"), "kadro");
  EXPECT_EQ(ClassDefault(".lbl"), "dadodudaz6.Document.1");
  EXPECT_EQ(ClassDefault(".lbt"), "dadodudaz6.Document.2");
  // An extension without a file type of its own, to show that the registration adds no more than
  // the two above.
  EXPECT_EQ(ClassDefault(".stk"), "<missing>");
  // LocalServer32 holds the command line that starts the server for a client. The path is quoted
  // because it may contain spaces.
  EXPECT_EQ(ClassDefault("CLSID\\" + AppRegInfo.Get("clsid") + "\\LocalServer32"),
            "\"" + program + "\" /Automation");
  // The first two lines are the log's heading and the program version, so the comparison begins
  // with the third.
  const auto lines = LogLines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{".SingleUse Registered", ".RegisterInfo called"}));
  // Run from a build, the program also gives the user's desktop its menu entry and file types.
  EXPECT_TRUE(kadro::platform::FileExists(InHome("share/applications/kadro.desktop")));
  EXPECT_TRUE(kadro::platform::FileExists(InHome("share/mime/packages/kadro.xml")));

  // Clears the flags only; the registration stays in the registry, so that the next start has
  // something to remove.
  ResetStartState();
  EXPECT_EQ(Start({"/UnregServer"}), 0);
  // The folders themselves have to be gone, not just the files in them.
  for (const char* folder : {"share/applications", "share/mime", "share/icons"})
    EXPECT_FALSE(kadro::platform::DirExists(InHome(folder))) << folder;
  for (const char* key : {"kadro.Application", "kadro6.Document.1", "Tessaly2.Application", "dadodudaz6.Document.1",
                          "dadodudaz6.Document.2", ".lbl", ".lbt"})
    EXPECT_EQ(ClassDefault(key), "<missing>") << key;
  // No window was made for either.
  EXPECT_TRUE(boxes_.empty());
}

// Taking away a registration that was never made is a success, and must not create the keys on the
// way.
TEST_F(AppMainTest, UnregisterWithoutRegistrationLeavesNothingBehind) {
  EXPECT_EQ(Start({"-UnregServer"}), 0);
  EXPECT_EQ(ClassDefault("kadro.Application"), "<missing>");
  EXPECT_EQ(ClassDefault("kadro6.Document.1"), "<missing>");
}

// A registration switch the registrar does not take as its own lets the window start, whose pass
// over the command line registers, or with "-unregister" unregisters, and opens nothing else.
TEST_F(AppMainTest, ARegistrationSwitchLeftToTheWindowStartRegistersInTheCommandLinePass) {
  // With a printer declared, the start is not cut short by the check that ends a start without
  // one.
  DeclarePrinter("Shelf Printer");
  EXPECT_EQ(Start({"-RegServerX"}), 0);
  const std::string program = kadro::platform::ProgramFile();
  // The same values as the direct registration writes, although they are written on another road
  // here.
  EXPECT_EQ(ClassDefault("kadro.Application\\DefaultIcon"), program);
  EXPECT_EQ(ClassDefault("kadro6.Document.1\\DefaultIcon"), program + ",1");

  ResetStartState();
  std::vector<int> dialogs;
  SetDialogResponder([&](TWindow& w) {
    // The responder may be called for windows that are not dialogs; the pointer cast gives null
    // for those and they are left out.
    if (auto* d = dynamic_cast<TDialog*>(&w)) dialogs.push_back(static_cast<int>(d->GetResId()));
    return IDCANCEL;
  });
  EXPECT_EQ(Start({"-RegServerX", "-unregister"}), 0);
  EXPECT_EQ(ClassDefault("kadro.Application"), "<missing>");
  EXPECT_EQ(ClassDefault("kadro6.Document.1"), "<missing>");
  EXPECT_TRUE(dialogs.empty()) << "no open wizard after an unregistration";

  // Without a registration switch "-unregister" leaves the registration alone.
  ResetStartState();
  // The start before has removed the registration, so it is made again; otherwise the last check
  // would have nothing to find.
  EXPECT_EQ(Start({"-RegServerX"}), 0);
  ResetStartState();
  EXPECT_EQ(Start({"-unregister"}), 0);
  EXPECT_EQ(ClassDefault("kadro.Application\\DefaultIcon"), program);
}

TEST_F(AppMainTest, SingleUseChangesTheUsageOfTheRegistration) {
  // The machine hive has to be opened for writing before the key below can be created; the
  // override is taken back right after the start.
  kadro::platform::SetMachineHiveWritableForTesting(true);
  HKEY h = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, std::string(ProductRegistryKey) + "\\Special", KEY_ALL_ACCESS, &h),
            ERROR_SUCCESS);
  RegSetDword(h, "SingleUse", 1);
  RegCloseKey(h);
  Start({"-log", "-RegServer"});
  kadro::platform::SetMachineHiveWritableForTesting(std::nullopt);
  EXPECT_TRUE(SingleUse);
  // ResetStartState had set "2", so the "1" comes from this start.
  EXPECT_EQ(AppRegInfo.Get("usage"), "1");
  const auto lines = LogLines();
  // Against the plain registration the log has one line more, ".SingleUse Written".
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{".SingleUse Registered", ".SingleUse Written", ".RegisterInfo called"}));
}

TEST_F(AppMainTest, WithoutPrinterTheStartEndsBeforeTheLoopAfterTheAddPrinterDialog) {
  std::vector<int> dialogs;
  SetDialogResponder([&](TWindow& w) {
    // A cast to a reference throws when the window is not a dialog, so another kind of window
    // cannot go unnoticed here.
    dialogs.push_back(static_cast<int>(dynamic_cast<TDialog&>(w).GetResId()));
    return IDCANCEL;
  });
  EXPECT_EQ(Start({"-log"}), 0);
  EXPECT_EQ(dialogs, (std::vector<int>{307}));
  // The number of formats is asked from an engine made for this test, so the expected log need not
  // change with the engine's list.
  const int engineFormats = TBarServerBase(1, Home(), true, nullptr, false, 12).EnumFormats(nullptr, 0);
  // With no formats at all, the count of format lines at the end would agree without proving
  // anything.
  ASSERT_GT(engineFormats, 0);
  // The log is compared line by line and in order, so a step added, removed or moved in the start
  // has to be changed here as well. Compared with a start that has a printer, the end lacks the
  // lines for the global formats, the destroyed splash and the end of InitMainWindow.
  const std::vector<std::string> expected = {
      "LOG FILE BEGIN",
      "Program version: 2.0.0 Build: 1",
      ".SingleUse Registered",
      ".Arguments added",
      ".CommandLine pre-processed",
      "..InitInstance BEGIN",
      "...InitMainWindow BEGIN",
      "....Splash Created",  // a switch alone does not hide it
      "....StartupInfo set",
      "....ConstructGlobals BEGIN",
      // The preferences load of the global objects.
      ".LoadPreferences", "LoadPreferences Begin...", ".CheckFolder...", ".DONE", ".Db", ".Import", ".Export",
      ".CheckFolders DONE", ".ARMConfig", ".ARMConfig DONE", ".LoadPreferences OK", ".Pictures", ".Pictures OK",
      ".CP", ".CP OK", ".Filters", ".Formats.def", ".Formats.def OK", ".euro.def", ".euro.def OK", ".GUI",
      ".Save OK",
      // The services of the global objects; the engine's formats are counted below.
      "....HelpFileName Set", ".....Algo set", ".....Creating TBarServerBase", ".....Created TBarServerBase",
      ".....BarSserverBase Formats: " + std::to_string(engineFormats),
      ".....InitAppIDList DONE",
      "....ARDS5 session intialized",
      ".....Bind error for FormBridge.Application: Invalid class string",
      "....LabelDir & StockDir Set",
      "....mdiClient Created",
      "....Frame Created",
      "....ResourceModule Got",
      "....Goodies Initialized",
      "....KPrinter Initialized",
      "....Icons Set",
      "....StatusBar Created",
      "....StatusBar Initialized",
      "....Docking Initialized",
      "....MainWindow Set",
      "....MenuDescr Set",
      ".....GetCXPrinterInfo BEGIN",
      "......Need 0 space for printers",
      "......Got info for 0 printers",
      ".....GetCXPrinterInfo END",
      "....No printers installed",
      "...MainWindow Created",
      "..InitInstance END",
  };
  // Each engine format logs a line before and one after it joins the format list.
  std::vector<std::string> lines;
  int formatLines = 0;
  for (const std::string& line : LogLines()) {
    // Position 0 as the starting point makes rfind a test for the beginning of the line. The
    // summary line with the total is spelled differently and stays among the compared lines.
    if (line.rfind("......BarServerBase Format: ", 0) == 0)
      ++formatLines;
    else
      lines.push_back(line);
  }
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(formatLines, 2 * engineFormats);
  // The window's placement is neither applied nor stored on this road.
  HKEY key = MainWindowKey();
  DWORD v = 0;
  // RegGetDword returns false for a value that is not there; the key itself has just been created
  // by MainWindowKey.
  EXPECT_FALSE(RegGetDword(key, "CmdShow", &v));
  RegCloseKey(key);
}

// The placement is stored before the start, and what the start saves at its end is read back:
// three of the sides come back unchanged, the right one corrected.
TEST_F(AppMainTest, WithAPrinterTheFullStartRunsTheLoopAndSavesThePlacement) {
  DeclarePrinter("Shelf Printer");
  HKEY key = MainWindowKey();
  RegSetDword(key, "Left", 30);
  RegSetDword(key, "Top", 40);
  RegSetDword(key, "Right", 40);  // too narrow: Left + 900
  RegSetDword(key, "Bottom", 540);
  RegCloseKey(key);

  EXPECT_EQ(Start({"-log"}), 0);
  const auto lines = LogLines();
  const std::vector<std::string> tail = {".....GetCXPrinterInfo END", "....Getting global formats", "....Splash destroyed",
                                         "...InitMainWindow END", "...MainWindow Created",      "..InitInstance END"};
  // Stops the test when the log is too short, because the next line steps back from its end by the
  // length of tail.
  ASSERT_GE(lines.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - tail.size(), lines.end()), tail);

  key = MainWindowKey();
  // Zero is none of the expected numbers, so a value that was not saved fails its check below.
  DWORD left = 0, top = 0, right = 0, bottom = 0, cmdShow = 0;
  RegGetDword(key, "Left", &left);
  RegGetDword(key, "Top", &top);
  RegGetDword(key, "Right", &right);
  RegGetDword(key, "Bottom", &bottom);
  RegGetDword(key, "CmdShow", &cmdShow);
  RegCloseKey(key);
  EXPECT_EQ(left, 30u);
  EXPECT_EQ(top, 40u);
  // The stored right side of 40 lies just 10 from the left one, so the start uses 30 + 900 = 930
  // and saves that.
  EXPECT_EQ(right, 930u);
  EXPECT_EQ(bottom, 540u);
  EXPECT_EQ(cmdShow, 5u);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AppMainTest, AStartWithoutArgumentsShowsTheSplashUntilThePrinterCheckIsDone) {
  DeclarePrinter("Shelf Printer");
  // The log is on without the switch, so that the program path is the only argument.
  RunLogPath = InHome("bin/KADRORUN.LOG");
  EXPECT_EQ(Start({}), 0);
  const auto lines = LogLines();
  // The index of a line, or the number of lines when it is missing. A missing line therefore fails
  // where it is expected to come before another.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  EXPECT_LT(at("...InitMainWindow BEGIN"), at("....Splash Created"));
  EXPECT_LT(at("....Splash Created"), at("....StartupInfo set"));
  EXPECT_LT(at("....Getting global formats"), at("....Splash destroyed"));
  // The chain ends with the number of lines, which proves that the last line of it was found at
  // all.
  EXPECT_LT(at("....Splash destroyed"), static_cast<std::ptrdiff_t>(lines.size()));

  // Switches alone still show it; a file to open or print hides it.
  const struct {
    std::vector<std::string> args;
    bool splash;
  } cases[] = {
      {{"-log"}, true},
      {{"-log", "/LANG=ENG"}, true},
      {{"-log", InHome("shelf.lbl")}, false},
      {{"-log", "-p", InHome("shelf.lbl")}, false},
  };
  for (const auto& c : cases) {
    // This also clears the log path set by hand above, which is why the rows carry "-log"
    // themselves.
    ResetStartState();
    // A splash line left in the old file would otherwise answer for the next start.
    std::remove(InHome("bin/KADRORUN.LOG").c_str());
    Start(c.args);
    const auto lines = LogLines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "....Splash Created") != lines.end(), c.splash)
        << ::testing::PrintToString(c.args);
  }
}

// The counterpart of the full start: a printer is there, so the missing values are due to the
// silent switch and not to an early end.
TEST_F(AppMainTest, UnattendedStartsKeepThePlacementUntouched) {
  DeclarePrinter("Shelf Printer");
  EXPECT_EQ(Start({"-silent"}), 0);
  HKEY key = MainWindowKey();
  DWORD v = 0;
  EXPECT_FALSE(RegGetDword(key, "CmdShow", &v));
  EXPECT_FALSE(RegGetDword(key, "Left", &v));
  RegCloseKey(key);
}

// The start's settings reach the user hive in a few writes (they once took some eighty, each
// with a flush to disk), and none of them is lost on the way: the placement saved at the end of
// a full start is in the file.
TEST_F(AppMainTest, AStartWritesTheUserHiveAHandfulOfTimes) {
  DeclarePrinter("Shelf Printer");
  // Taken after the printer is declared, so that the difference below covers the start alone.
  const auto before = kadro::platform::HiveFileActivity(HKEY_CURRENT_USER);
  EXPECT_EQ(Start({"-log"}), 0);
  const auto after = kadro::platform::HiveFileActivity(HKEY_CURRENT_USER);
  EXPECT_LE(after.writes - before.writes, 5u);
  EXPECT_LE(after.reads - before.reads, 5u);
  // Reads the file and not the registry functions, which could also answer from values not yet
  // written out. The 5 is the number the full start saves as CmdShow.
  EXPECT_NE(ReadFile(kadro::platform::HivePath(HKEY_CURRENT_USER)).find("\"CmdShow\"=dword:00000005"),
            std::string::npos);
}

TEST_F(AppMainTest, AnEscapingErrorEndsWithMinusOneAndABox) {
  // An error of the class library raised while the application runs (here by the add-printer
  // dialog) reaches the main function's guard.
  SetDialogResponder([](TWindow&) -> int { throw TXOwl("boom"); });
  EXPECT_EQ(Start({}), -1);
  // Stops here when no box was collected, because back() needs a vector that is not empty.
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back(), "Exception: boom");
}

TEST_F(AppMainTest, PrinterDCsOfDeclaredPrintersHaveTheirDriversFromTheStart) {
  kadro::platform::PrinterInfo shelf;
  shelf.Name = "Shelf Labels";
  shelf.Driver = kadro::platform::LabelDriverName;
  shelf.Model = "kadro-tl203.model";
  shelf.Port = "shelf.prn";
  ASSERT_EQ(kadro::platform::AddPrinter(shelf), ERROR_SUCCESS);
  // This holds after earlier tests too, since ResetStartState takes out the driver factory that
  // their starts installed.
  EXPECT_FALSE(TPrintDC(shelf.Driver, shelf.Name, shelf.Port).IsValid()) << "no driver before the start";

  // Even a start that just unregisters and opens no window installs the factory, so the same three
  // names now give a valid device context.
  EXPECT_EQ(Start({"-UnregServer"}), 0);
  TPrintDC dc(shelf.Driver, shelf.Name, shelf.Port);
  EXPECT_TRUE(dc.IsValid());
  // A valid context alone would not show which driver answers; the resolution of 203 does so for
  // the model declared above.
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 203);
}

}  // namespace
