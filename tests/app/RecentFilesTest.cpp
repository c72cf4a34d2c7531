/*
 * Checks the recent-file list and the application commands that live beside it. Paths go in
 * through AddToRecentFiles or the Bars calls and are read back from the registry, so the tests see
 * what was stored and not only what a call answered. The outcome also depends on globals (DeskTop,
 * ToolbarLibraryReady, RestartRecoveryActive), which the base fixture puts back after each test. A
 * second fixture adds a running application, a default printer and a saved example label, and
 * opens entries by their place in the list. Errors are caught as ids instead of being displayed.
 */
#include "app/ExampleLabel.h"
#include "app/GlobalObjects.h"
#include "app/JobLabelDocuments.h"
#include "app/TOpenWizard.h"
#include "app/ToolbarCalls.h"
#include "app/kadroApp.h"
#include "labelfile/kadroDocManager.h"
#include "labelfile/kadroDocument.h"
#include "platform/framework/TEventHandler.h"
#include "platform/print/PrinterDriverAdapter.h"
#include "platform/print/Printers.h"
#include "platform/toolbars/ToolbarLibrary.h"
#include "platform/servers/ErrorHandlerServer.h"
#include "services/ErrorReport.h"
#include "services/StartState.h"
#include "services/TDeskTop.h"
#include "services/TExtKadroError.h"
#include "services/TRegProfile.h"
#include "tests/support/KadroFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
namespace bars = kadro::platform::toolbars;

namespace {

// The recent-file list as the open wizard and the toolbar library both see it.
std::vector<std::string> ListInRegistry() {
  // Reads MRU0 to MRU15, more places than the tests fill, so an entry left beyond the list's room
  // would show up. Empty values are skipped, so a gap between entries does not show.
  TRegProfile mru("MRU", true, false);
  std::vector<std::string> items;
  for (int i = 0; i < 16; ++i) {
    const std::string value = mru.GetString(("MRU" + std::to_string(i)).c_str(), "");
    if (!value.empty()) items.push_back(value);
  }
  return items;
}

class RecentFilesTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    bars::KBarsReset();
    // The library is reset first, so nothing from an earlier test remains, and is marked ready
    // only once it has been initialised.
    bars::KBarsInit(6, 9, "", 8, ProductRegistryKey, "Zarezur Ida");
    ToolbarLibraryReady = true;
    // Records the error's id and answers 1 in place of a display. The handler holds `this`, so
    // TearDown has to take it out before the fixture goes.
    kadro::platform::SetErrorDisplay([this](const kadro::platform::ShownError& e) {
      shown.push_back(e.id);
      return 1;
    });
  }
  void TearDown() override {
    kadro::platform::SetErrorDisplay(nullptr);
    ToolbarLibraryReady = false;
    RestartRecoveryActive = false;
    bars::KBarsReset();
    ExtKadroError().Clear();
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
  std::vector<int32_t> shown;
};

TEST_F(RecentFilesTest, TheListKeepsTheNewestFirstWithoutTwinsWithinItsRoom) {
  // The list grows a; b a; a b; c a b; d c a b. Adding e then needs a fifth place, so b, by now
  // the oldest, drops out and e d c a remain.
  for (const char* path : {"/l/a.lbl", "/l/b.lbl", "/l/a.lbl", "/l/c.lbl", "/l/d.lbl", "/l/e.lbl"})
    AddToRecentFiles(path);
  // Four places unless set; "a" came back to the top once and then fell off the end.
  EXPECT_EQ(ListInRegistry(), (std::vector<std::string>{"/l/e.lbl", "/l/d.lbl", "/l/c.lbl", "/l/a.lbl"}));
  // "/l/e.lbl" has eight characters. With the terminator there is room for seven, so the last
  // letter is lost and the answer is 7.
  char text[8];
  EXPECT_EQ(BarsGetMRUText(0, text, sizeof text), 7);  // cut to the buffer, terminated
  EXPECT_STREQ(text, "/l/e.lb");
  // Four entries have the indexes 0 to 3. Index 4 answers 0 and also empties the buffer, which
  // still held the text of the call before.
  EXPECT_EQ(BarsGetMRUText(4, text, sizeof text), 0);
  EXPECT_STREQ(text, "");

  BarsRemoveMRUItem("/l/d.lbl");
  // Removing a path that is not in the list changes nothing.
  BarsRemoveMRUItem("/l/not-there.lbl");
  EXPECT_EQ(ListInRegistry(), (std::vector<std::string>{"/l/e.lbl", "/l/c.lbl", "/l/a.lbl"}));

  // The room is stored beside the entries. With Count at 2, the next addition puts f in front,
  // keeps e and drops c and a.
  TRegProfile("MRU", true, false).SetInt("Count", 2);
  AddToRecentFiles("/l/f.lbl");
  EXPECT_EQ(ReadRecentFiles(), (std::vector<std::string>{"/l/f.lbl", "/l/e.lbl"}));
  EXPECT_EQ(BarsGetMRUText(2, text, sizeof text), 0);  // the library reads within the room too
}

TEST_F(RecentFilesTest, UnattendedRunsRecoveryAndAStoppedLibraryLeaveTheListAlone) {
  AddToRecentFiles("/l/a.lbl");
  // Each flag is set alone and cleared before the next, so b and c are each kept out by one
  // condition only.
  DeskTop.UnattendedStart = true;
  AddToRecentFiles("/l/b.lbl");
  DeskTop.UnattendedStart = false;
  RestartRecoveryActive = true;
  AddToRecentFiles("/l/c.lbl");
  RestartRecoveryActive = false;
  EXPECT_EQ(ListInRegistry(), std::vector<std::string>{"/l/a.lbl"});

  // Closing clears both the program's ready flag and the library's own state, so both are checked.
  EXPECT_EQ(BarsCloseBars(), 0);
  EXPECT_FALSE(ToolbarLibraryReady);
  EXPECT_FALSE(bars::KBarsState().initialised);
  // Every call now answers 0 and does nothing.
  BarsAddMRUItem("/l/d.lbl");
  char text[64] = "x";
  EXPECT_EQ(BarsGetMRUText(0, text, sizeof text), 0);
  EXPECT_EQ(BarsCheckToolbox(202), 0);
  EXPECT_EQ(ListInRegistry(), std::vector<std::string>{"/l/a.lbl"});
}

// Five calls but three changes: 202, then the pointer, then 220. The repeats of 202 and 220 are
// not passed on, so checkCalls ends at 3.
TEST_F(RecentFilesTest, TheToolboxHearsATool_OnlyWhenItChanges) {
  CheckToolboxItem202();
  CheckToolboxItem202();
  CheckPointerTool();
  CheckToolboxItem220();
  CheckToolboxItem220();
  EXPECT_EQ(bars::KBarsState().checkedTool, 220);
  EXPECT_EQ(bars::KBarsState().checkCalls, 3);
}

// The application's commands over a saved label.
class RecentFileCommandTest : public RecentFilesTest {
 protected:
  // The printer is declared and made the default before the example label is made. A failed step
  // ends the setup there.
  void SetUp() override {
    RecentFilesTest::SetUp();
    kadro::platform::InstallPrintDriverFactory();
    kadro::platform::PrinterInfo shelf;
    shelf.Name = "Shelf";
    shelf.Driver = kadro::platform::LabelDriverName;
    shelf.Model = "kadro-tl203.model";
    shelf.Port = InHome("shelf-port.prn");
    ASSERT_EQ(kadro::platform::AddPrinter(shelf), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter("Shelf"), ERROR_SUCCESS);
    std::string error;
    label = MakeExampleLabel(&error);
    ASSERT_FALSE(label.empty()) << error;
    // The example label stays open after it was made; the tests start with none.
    while (TDocument* d = app.GetDocManager()->FirstDocument()) app.GetDocManager()->DeleteDocument(d);
  }
  // Takes the first document afresh on each pass, because deleting one changes the list. The
  // documents go before the base fixture resets the globals.
  void TearDown() override {
    if (app.GetDocManager())
      while (TDocument* d = app.GetDocManager()->FirstDocument()) app.GetDocManager()->DeleteDocument(d);
    RecentFilesTest::TearDown();
  }
  // The index is the place in the recent list, 0 being the newest, and travels as the command's
  // WPARAM.
  void Choose(int index) { app.CmRecentFile(static_cast<WPARAM>(index), 0); }
  size_t Documents() { return app.GetDocManager()->GetDocuments().size(); }
  // The manager keeps ownership. An index past the end throws, and a document of another kind
  // gives null.
  kadroDocument* Document(size_t i) {
    return dynamic_cast<kadroDocument*>(app.GetDocManager()->GetDocuments().at(i).get());
  }

  // As a member it is built before SetUp and destroyed after TearDown, so it outlives the library
  // state both of them handle.
  kadroApp app;
  std::string label;
};

TEST_F(RecentFileCommandTest, ARecentFileOpensOnceAndAGoneOneLeavesTheList) {
  // No file is ever written at this path. It is added first, so the label takes place 0 and this
  // one place 1.
  const std::string gone = fs::path(label).parent_path().string() + "/gone.lbl";
  AddToRecentFiles(gone);
  AddToRecentFiles(label);

  Choose(0);
  ASSERT_EQ(Documents(), 1u);
  EXPECT_EQ(Document(0)->GetDocPath(), label);
  EXPECT_EQ(Document(0)->OpenedFilePath().Narrow(), label);
  EXPECT_EQ(Document(0)->GetOpenMode(), kadroDocument::ReadWriteMode);
  // Chosen again while open: nothing opens a second time.
  Choose(0);
  EXPECT_EQ(Documents(), 1u);
  EXPECT_TRUE(shown.empty());

  // The missing file gives one error and loses its entry, while the open label stays as it was.
  Choose(1);
  EXPECT_EQ(shown, std::vector<int32_t>{32504});
  EXPECT_EQ(ListInRegistry(), std::vector<std::string>{label});
  EXPECT_EQ(Documents(), 1u);
}

TEST_F(RecentFileCommandTest, AReadOnlyRecentFileOpensWithoutTheSaveQuestion) {
  ::chmod(label.c_str(), 0444);
  // File modes do not bind the superuser, for whom the label would still be writable and the case
  // could not arise.
  if (::access(label.c_str(), W_OK) == 0) GTEST_SKIP() << "the superuser may write every file";
  AddToRecentFiles(label);
  auto* manager = dynamic_cast<kadroDocManager*>(app.GetDocManager());
  Choose(0);
  ASSERT_EQ(Documents(), 1u);
  EXPECT_EQ(Document(0)->GetOpenMode(), kadroDocument::ReadOnlyMode);
  // Only that open was read-only.
  EXPECT_FALSE(manager->GetNoSavePrompt());
  EXPECT_FALSE(manager->bReadOnlyOpen);
  EXPECT_TRUE(shown.empty());
}

TEST_F(RecentFileCommandTest, TheEmbeddingPreferenceTurnsOverAndIsSavedEachTime) {
  DeskTop.Loaded = true;  // preferences are written back only after they were read
  TCommandEnabler ce(818);
  app.DispatchCommandEnable(ce);
  EXPECT_EQ(ce.Checked, 0);
  ASSERT_TRUE(app.DispatchCommand(818));
  EXPECT_TRUE(DeskTop.EmbedGraphics);
  EXPECT_EQ(TRegProfile("DESKTOP", true, false).GetString("Embed Graphics", ""), "1");
  // A fresh enabler is needed, since the first one still holds the answer from before the command.
  TCommandEnabler again(818);
  app.DispatchCommandEnable(again);
  EXPECT_EQ(again.Checked, 1);
  ASSERT_TRUE(app.DispatchCommand(818));
  EXPECT_FALSE(DeskTop.EmbedGraphics);
  EXPECT_EQ(TRegProfile("DESKTOP", true, false).GetString("Embed Graphics", ""), "0");
}

TEST_F(RecentFileCommandTest, EnablersFollowPrintingAndTheActiveLabelWindow) {
  // 130 is greyed while a print run is going on and 814 is not. The last three need a label
  // window, and none is open.
  struct Case {
    UINT id;
    int printRuns;
    bool enabled;
  } cases[] = {
      {130, 0, true}, {130, 1, false}, {814, 1, true},
      // View commands without a label window.
      {107, 0, false}, {205, 0, false}, {822, 0, false},
  };
  for (const Case& c : cases) {
    app.PrintRunCount = c.printRuns;
    TCommandEnabler ce(c.id);
    // The return value says that somebody answered for the id, which must hold for a greyed
    // command too.
    EXPECT_TRUE(app.DispatchCommandEnable(ce)) << c.id;
    EXPECT_EQ(ce.Enabled, c.enabled) << c.id << " with " << c.printRuns << " runs";
  }
  app.PrintRunCount = 0;
  // The reserved range is answered and stays as it was.
  for (UINT id : {31920u, 31935u}) {
    TCommandEnabler ce(id);
    EXPECT_TRUE(app.DispatchCommandEnable(ce));
    EXPECT_TRUE(ce.Enabled);
    EXPECT_TRUE(app.DispatchCommand(id));
  }
  // 31936 is the first id past the range, whose two ends were tried above.
  EXPECT_FALSE(app.HasCommand(31936));
}

}  // namespace

namespace {

TEST_F(RecentFileCommandTest, MailingALabelSendsACopyAndLeavesTheLabelAsItWas) {
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string bin = InHome("bin");
  fs::create_directories(bin);
  // Writes each argument on a line of its own. PATH will hold only this directory, which is enough
  // because the shell is named by its full path and printf is normally built into it.
  const std::string script = bin + "/xdg-email";
  WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$KADRO_HOME/mail-args\"; done\n");
  ::chmod(script.c_str(), 0755);
  setenv("PATH", bin.c_str(), 1);

  kadroDocument* doc = OpenLabelDocument(*app.GetDocManager(), label);
  ASSERT_NE(doc, nullptr);
  // Unsaved changes make a hidden save visible: it would clear the flag or alter the file compared
  // below.
  doc->SetDirty(true);
  const std::string title = doc->GetTitle();
  const std::string before = ReadFile(label);
  TCommandEnabler ce(24345);
  app.DispatchCommandEnable(ce);
  EXPECT_TRUE(ce.Enabled);
  EXPECT_TRUE(app.DispatchCommand(24345));
  setenv("PATH", savedPath.c_str(), 1);

  // Read without waiting, so the mail program must have finished by the time the command returns.
  const std::string args = ReadFile(InHome("mail-args"));
  // Takes what lies between the first and the last newline, the second of two arguments. For
  // "A\n/b.lbl\n" these are at 1 and 8, so six characters from 2 give "/b.lbl".
  const std::string copy = args.substr(args.find('\n') + 1, args.rfind('\n') - args.find('\n') - 1);
  EXPECT_EQ(fs::path(copy).filename(), fs::path(label).filename());  // the title holds ".lbl" already
  // The copy is a label of its own, and the label itself was neither renamed nor saved.
  EXPECT_NE(OpenLabelDocument(*app.GetDocManager(), copy), nullptr);
  EXPECT_EQ(doc->GetDocPath(), label);
  EXPECT_EQ(doc->GetTitle(), title);
  EXPECT_TRUE(doc->IsDirty());
  EXPECT_EQ(ReadFile(label), before);
  EXPECT_TRUE(shown.empty());
}

}  // namespace

namespace {

TEST_F(RecentFilesTest, AnAgreedCloseClosesTheBarsExceptInAnUnattendedRun) {
  {
    // The application lives in an inner block, so the last two checks are made after it is gone.
    kadroApp app;
    DeskTop.UnattendedStart = true;
    ASSERT_TRUE(app.CanClose());
    EXPECT_TRUE(ToolbarLibraryReady);
    DeskTop.UnattendedStart = false;
    // A print run in progress refuses the close, and a refused close must leave the bars working.
    app.PrintRunCount = 1;
    EXPECT_FALSE(app.CanClose());
    EXPECT_TRUE(ToolbarLibraryReady);
    app.PrintRunCount = 0;
    ASSERT_TRUE(app.CanClose());
  }
  EXPECT_FALSE(ToolbarLibraryReady);
  EXPECT_FALSE(bars::KBarsState().initialised);
}

}  // namespace
