// The main frame: the side bars of the toolbar library, the button pass, and the labels saved
// for a restart when the session closes the program.
#include "designwin/TKadroFrame.h"
#include "designwin/TSideBarWindow.h"
#include "designwin/TWindowRunHost.h"
#include "label/TLabel.h"
#include "objects/TRectangle.h"
#include "designwin/kadroClient.h"
#include "designwin/kadroChild.h"
#include "designwin/kadroView.h"
#include "platform/core/Folders.h"
#include "platform/toolbars/KBarsMenu.h"
#include "platform/toolbars/TKBarWindow.h"
#include "platform/framework/SessionEnd.h"
#include "platform/ole/AutoServerRegistry.h"
#include "platform/ole/OleTypes.h"
#include "platform/ole/TAutoDispatch.h"
#include "platform/barcode/TBarServerBase.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TModule.h"
#include "platform/gdi/TBitmap.h"
#include "platform/registry/Registry.h"
#include "services/GlobalServices.h"
#include "tests/designwin/ShellFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

namespace tb = kadro::platform::toolbars;

// Drives the main frame through window messages and idle calls, then reads the outcome from
// process-wide state (DeskTop, KBarsState()), from pixels or from the restart file. SetUp
// initialises the toolbar library before it creates the frame, because the side bars get their
// library bars during creation; tests that need other starting conditions delete the frame and
// build it again. Open adds label windows whose documents stay in the fixture, so a test can still
// look at them after a message has changed or closed the windows. A derived fixture fills the bars
// with barcodes, a Tools entry and printer colours for the tests of single buttons.
class FrameTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    // DeskTop is global, so each test starts from a fresh one and TearDown puts another in its
    // place; otherwise settings such as GridVisible would carry over.
    DeskTop = TDeskTop();
    DeskTop.Loaded = true;
    // RestartManager.ini is written under SystemDir, so this must point into the test's own home
    // directory before any session message is sent.
    DeskTop.SystemDir = InHome("system");
    kadro::platform::EnsureDir(DeskTop.SystemDir);
    // The library's state outlives a single frame: it is cleared first, then initialised. Init has
    // to come before frame->Create(), or every side bar ends up with LibraryBar 0.
    tb::KBarsReset();
    tb::KBarsInit(6, 9, "", 0, "", "");
    client = new kadroClient();
    // Ownership moves to the application below; `frame` is only a way to reach the object and is
    // stale after DeleteMainWindow, so a test that rebuilds the frame must assign it again.
    auto owned = std::make_unique<TKadroFrame>("kadro", 0, *client, true, nullptr);
    frame = owned.get();
    frame->Attr.W = 1000, frame->Attr.H = 700;
    // Only this SetUp makes a status bar. Tests that rebuild the frame do not, so they must not
    // touch `bar` afterwards.
    bar = new TKadroStatusBar(frame, "Sans", -11, 400);
    frame->StatusBar = bar;
    frame->Insert(*bar, TDecoratedFrame::Bottom);
    app.SetMainWindow(std::move(owned));
    frame->Create();
  }
  // The windows go first because their views work on documents held in `docs`; clearing `docs`
  // earlier would leave the views with dead references.
  void TearDown() override {
    app.DeleteMainWindow();
    docs.clear();
    tb::KBarsReset();
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
  // Opens a label window on a new document. A non-empty path gives a document already written to
  // disk; an empty one gives a label that was never saved. The document stays in `docs`, the
  // window belongs to the client's children.
  kadroChild* Open(const std::string& path, bool dirty) {
    docs.push_back(std::make_unique<kadroDocument>());
    kadroDocument* doc = docs.back().get();
    if (!path.empty()) {
      doc->SetDocPath(path);
      EXPECT_TRUE(doc->Commit(true));
    }
    // Set after Commit, so the caller's value holds whatever the save did to the mark.
    doc->SetDirty(dirty);
    auto* child = new kadroChild(*client, path);
    child->Create();
    // TStandInView is enough where only the document and its label matter; the test that reads a
    // view's update region builds a real kadroView itself.
    child->SetClientWindow(new kadro::test::TStandInView(doc));
    child->SetLabel(doc->GetLabel());
    return child;
  }

  // Members are destroyed in reverse order, so `docs` would go before `app`; that is harmless only
  // because TearDown has already deleted the windows.
  TApplication app{"test"};
  kadroClient* client = nullptr;
  TKadroFrame* frame = nullptr;
  TKadroStatusBar* bar = nullptr;
  // Kept in the order of the Open calls: docs[0] is the first label opened, which the restart test
  // relies on when it compares by index.
  std::vector<std::unique_ptr<kadroDocument>> docs;
};

TEST_F(FrameTest, SideBarsHostTheLibrarysBarsAtTheirThickness) {
  for (int position = 0; position < 4; ++position) {
    SCOPED_TRACE(position);
    // The index in SideBars, the library's bar number and the window id run in step: position 2 is
    // id 9003 and bars[2].
    TSideBarWindow* side = frame->SideBars[static_cast<size_t>(position)];
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->GetId(), 9001 + position);
    EXPECT_EQ(side->LibraryBar, tb::KBarsState().bars[position]);
    TWindow* libraryBar = TWindow::FromHandle(side->LibraryBar);
    ASSERT_NE(libraryBar, nullptr);
    EXPECT_EQ(libraryBar->GetParent(), side);
    const RECT r = side->GetClientRect();
    // Positions 1 and 2 stand upright, so their thickness is the width; 0 and 3 lie flat, so
    // theirs is the height.
    EXPECT_EQ(position == 1 || position == 2 ? r.Width() : r.Height(), 28);
  }
  // A new thickness reaches the frame's layout and the library's bar.
  frame->SideBars[1]->SendMessage(tb::KBM_BARSIZE, 40, 0);
  EXPECT_EQ(frame->SideBars[1]->Attr.W, 40);
  EXPECT_EQ(TWindow::FromHandle(frame->SideBars[1]->LibraryBar)->Attr.W, 40);
  // Bar 1 is the left one: with a width of 40 the client begins at x = 40, which shows that the
  // frame laid itself out again.
  EXPECT_EQ(client->Attr.X, 40);
}

TEST_F(FrameTest, WithoutTheLibraryTheSideBarsStayEmpty) {
  // The frame from SetUp already holds library bars, so it has to be replaced by one created while
  // the library is not initialised.
  app.DeleteMainWindow();
  tb::KBarsReset();
  client = new kadroClient();
  auto owned = std::make_unique<TKadroFrame>("kadro", 0, *client, true, nullptr);
  frame = owned.get();
  app.SetMainWindow(std::move(owned));
  frame->Create();
  for (TSideBarWindow* side : frame->SideBars) {
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->LibraryBar, 0u);
  }
  // Called directly, the library answers 0 as well, so callers can take 0 for "no bar" or "not
  // done" without asking first whether it is initialised.
  EXPECT_EQ(tb::KBarsCreateTopBar(frame->SideBars[0]->GetHandle(), frame->GetHandle()), 0u);
  EXPECT_EQ(tb::KBarsUpdateZoom(100), 0);
}

TEST_F(FrameTest, TheButtonPassRunsEverySecondIdlePeriodAndCallsOnlyOnChange) {
  ASSERT_EQ(TKadroFrame::ButtonIds().size(), 126u);
  // This global flag decides whether the next idle period runs the pass. Setting it fixes the
  // rhythm for the whole test: the calls of IdleAction(0) below go pass, skip, pass, skip, pass.
  ButtonPassToggle = false;
  frame->IdleAction(0);  // first pass: every record is sent
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, 1);
  EXPECT_EQ(tb::KBarsState().buttons.size(), 126u);
  // Sending a record clears its `changed` mark, which is what lets a later pass find nothing to
  // send and leave the library alone.
  for (const tb::ButtonState& r : frame->ButtonStates) EXPECT_EQ(r.changed, 0) << r.id;
  // An idle count other than 0 does not take a turn: the next IdleAction(0) is still the skipped
  // one.
  frame->IdleAction(1);
  frame->IdleAction(0);  // the idle period without a pass
  frame->IdleAction(0);  // a pass with nothing changed
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, 1);
  // The pair's second value is the check state: 0 while the grid is off, 1 after command 123.
  EXPECT_EQ(tb::KBarsState().buttons.at(123).second, 0);

  client->SendMessage(WM_COMMAND, 123, 0);  // the grid shows: its button is checked
  frame->IdleAction(0);
  // This period is the skipped one, so the library has not heard of the grid yet; the next pass
  // brings the count to 2.
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, 1);
  frame->IdleAction(0);
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, 2);
  EXPECT_EQ(tb::KBarsState().buttons.at(123).second, 1);
  // The library's top bar shows the grid button pressed.
  auto* top = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[0]->LibraryBar));
  ASSERT_NE(top, nullptr);
  // Starting from false makes the test fail as well when the bar has no button 123 at all.
  bool found = false;
  for (const auto& b : top->Buttons())
    if (b.Id == 123) found = b.Checked == 1;
  EXPECT_TRUE(found);
}

TEST_F(FrameTest, RestartSaveWritesTheLabelsAndTheirCopies) {
  // The three cases that matter to the file: saved and clean, never saved, saved and then
  // modified.
  Open(InHome("a.lbl"), false);
  Open("", true);  // never saved
  Open(InHome("c.lbl"), true);

  // Without ENDSESSION_CLOSEAPP in lParam nothing may be written; that flag alone separates a
  // restart from a log-off here.
  frame->SendMessage(WM_QUERYENDSESSION, 0, 0);  // an ordinary log-off
  const std::string ini = kadro::platform::JoinPath(DeskTop.SystemDir, "RestartManager.ini");
  EXPECT_FALSE(kadro::platform::FileExists(ini));

  EXPECT_EQ(frame->SendMessage(WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP), TRUE);
  const std::string text = ReadFile(ini);
  std::vector<std::string> temps;
  // The names of the copies cannot be known beforehand, so they are read from the file and put
  // into the expected text. All the rest, including key order, numbering from 1 and CRLF line
  // ends, is compared exactly.
  std::string expected = "[GENERAL]\r\nWasRMClosed=1\r\n[FILES]\r\n";
  const std::string origs[] = {InHome("a.lbl"), "", InHome("c.lbl")};
  for (int i = 1; i <= 3; ++i) {
    const std::string key = "FileTemp" + std::to_string(i) + "=";
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    // Cuts the value out between the key and the line end. With "FileTemp1=" (10 characters) found
    // at 60 and the CRLF at 100, the value starts at 70 and is 100 - 60 - 10 = 30 characters long.
    temps.push_back(text.substr(at + key.size(), text.find("\r\n", at) - at - key.size()));
    expected += "FileOrig" + std::to_string(i) + "=" + origs[i - 1] + "\r\n" + key + temps.back() + "\r\n" +
                "FileDirty" + std::to_string(i) + "=" + (i == 1 ? "0" : "1") + "\r\n";
  }
  expected += "nFiles=3\r\n";
  EXPECT_EQ(text, expected);
  for (const std::string& t : temps) {
    SCOPED_TRACE(t);
    // rfind with start position 0 can match only at the beginning, so 0 means that the path starts
    // with the temporary folder.
    EXPECT_EQ(t.rfind(kadro::platform::TempDir(), 0), 0u);
    EXPECT_EQ(t.substr(t.size() - 4), ".lbl");
    struct stat st{};
    ASSERT_EQ(::stat(t.c_str(), &st), 0);
    // The copies hold the user's labels in a shared folder, so only the owner may read or write
    // them.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_GT(st.st_size, 0);
  }
  EXPECT_NE(temps[0], temps[1]);
  // Each document keeps its path and is no longer marked modified.
  for (int i = 0; i < 3; ++i) {
    // Saving the copy must not turn it into the document's file: the path stays the original one,
    // and stays empty for the label never saved.
    EXPECT_EQ(docs[static_cast<size_t>(i)]->GetDocPath(), origs[i]);
    EXPECT_FALSE(docs[static_cast<size_t>(i)]->IsDirty());
  }
  // The program stays after all: the marks come back.
  frame->SendMessage(WM_ENDSESSION, 0, ENDSESSION_CLOSEAPP);
  // The first document was clean before the save, so the frame has to restore each document's own
  // mark instead of marking them all.
  EXPECT_FALSE(docs[0]->IsDirty());
  EXPECT_TRUE(docs[1]->IsDirty());
  EXPECT_TRUE(docs[2]->IsDirty());
}

// A change made without the view (an automation client's Move) is drawn by the next idle pass of
// the window: the areas the label marked reach the view's update region, not only when the user
// next works in the window.
TEST_F(FrameTest, AnIdlePassDrawsWhatChangedALabelOutsideItsView) {
  docs.push_back(std::make_unique<kadroDocument>());
  kadroDocument* doc = docs.back().get();
  auto* child = new kadroChild(*client, "");
  child->Create();
  // A real view is needed here because the test asks for its update region.
  auto* view = new kadroView(*doc, child);
  child->SetClientWindow(view);
  child->SetLabel(doc->GetLabel());
  TLabel* label = doc->GetLabel();
  // The label takes ownership in AddObject; the plain pointer is kept only to move the box later.
  auto* box = new TRectangle(label, label->NewObjectId(), 500, 500, 1000, 1000, false, false, false);
  label->AddObject(std::unique_ptr<TObject>(box), false);
  // The second round shows that the mechanism still works after the list of areas has been emptied
  // once. The box goes to x = 1500 in round 1 and to 2500 in round 2.
  for (const int round : {1, 2}) {
    SCOPED_TRACE(round);
    // This pass uses up the areas left from adding the box or from the round before, and
    // ValidateRect clears the view. After that, only the Move can make the view invalid again.
    frame->IdleAction(0);
    view->ValidateRect();
    box->Move(500 + 1000 * round, 500);
    ASSERT_FALSE(label->InvalidAreas.empty());
    // Move only notes the area in the label; the view learns of it in the idle pass, not at once.
    EXPECT_FALSE(view->IsInvalid());
    frame->IdleAction(0);
    EXPECT_TRUE(view->IsInvalid());
    // The areas are used up when handed to the view, so the next pass does not draw them again.
    EXPECT_TRUE(label->InvalidAreas.empty());
  }
}

TEST_F(FrameTest, OnlyLabelWindowsAreCountedAndNumbered) {
  // Created before the label window on purpose: if it were counted, b.lbl would be number 2 and
  // nFiles would be 2.
  auto* other = new TMDIChild(*client, "other");  // a window that holds no label
  other->Create();
  Open(InHome("b.lbl"), false);
  frame->SendMessage(WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
  const std::string text = ReadFile(kadro::platform::JoinPath(DeskTop.SystemDir, "RestartManager.ini"));
  EXPECT_NE(text.find("FileOrig1=" + InHome("b.lbl") + "\r\n"), std::string::npos);
  EXPECT_EQ(text.find("FileOrig2"), std::string::npos);
  EXPECT_NE(text.find("nFiles=1\r\n"), std::string::npos);
}

TEST_F(FrameTest, TheSessionEndSavesThenCloses) {
  Open(InHome("d.lbl"), true);
  // Runs the whole end of the session instead of one message. The checks after it use only the
  // disk and the fixture's own document, which do not depend on the windows still being there.
  kadro::platform::DeliverSessionEnd(*frame);
  EXPECT_TRUE(kadro::platform::FileExists(kadro::platform::JoinPath(DeskTop.SystemDir, "RestartManager.ini")));
  EXPECT_FALSE(docs[0]->IsDirty());
}

}  // namespace

namespace {

TEST_F(FrameTest, InPlaceEditingTradesTheSideBarsForTheServersBorders) {
  RECT frameRect{};
  // lParam carries the address of a RECT that the frame fills in; the result 1 says that the event
  // was handled.
  EXPECT_EQ(frame->SendMessage(WM_OCEVENT, OC_APPFRAMERECT, reinterpret_cast<LPARAM>(&frameRect)), 1);
  // The area offered to the server ends above the status bar, which stays visible during in-place
  // editing.
  EXPECT_EQ(frameRect.bottom, frame->GetClientRect().bottom - bar->Attr.H);
  const RECT clientBefore{client->Attr.X, client->Attr.Y, client->Attr.X + client->Attr.W, client->Attr.Y + client->Attr.H};

  // Not coordinates but four border widths in the order left, top, right, bottom: 12, 30, none and
  // 8.
  RECT space{12, 30, 0, 8};
  EXPECT_EQ(frame->SendMessage(WM_OCEVENT, OC_APPBORDERSPACESET, reinterpret_cast<LPARAM>(&space)), 1);
  EXPECT_TRUE(TKadroFrame::InPlaceActive);
  EXPECT_TRUE(tb::KBarsState().hidden);
  // BorderPads follow the order of RECT (0 left, 1 top, 3 bottom), unlike SideBars, where 0 is the
  // top and 1 the left.
  EXPECT_EQ(frame->BorderPads[0]->Attr.W, 12);
  EXPECT_EQ(frame->BorderPads[1]->Attr.H, 30);
  EXPECT_EQ(frame->BorderPads[3]->Attr.H, 8);
  // The product is 0 as soon as one side is, so a bar may keep its length while its thickness
  // goes.
  for (TSideBarWindow* side : frame->SideBars) EXPECT_EQ(side->Attr.W * side->Attr.H, 0);
  // The client lies inside the pads, where the side bars were.
  EXPECT_EQ(client->Attr.X, 12);

  // A null rectangle ends in-place editing: the side bars return, the pads collapse and the client
  // must get exactly its former place.
  EXPECT_EQ(frame->SendMessage(WM_OCEVENT, OC_APPBORDERSPACESET, 0), 1);
  EXPECT_FALSE(TKadroFrame::InPlaceActive);
  EXPECT_FALSE(tb::KBarsState().hidden);
  for (TWindow* pad : frame->BorderPads) EXPECT_EQ(pad->Attr.W * pad->Attr.H, 0);
  // The outer parentheses keep the macro from taking the commas inside the braces as separators of
  // its arguments.
  EXPECT_EQ((RECT{client->Attr.X, client->Attr.Y, client->Attr.X + client->Attr.W, client->Attr.Y + client->Attr.H}),
            clientBefore);
}

}  // namespace

namespace {

// Compares both dimensions, length as well as thickness, so a library bar that kept an older
// length would show up here.
TEST_F(FrameTest, TheLibrarysBarsFillTheirSideBars) {
  for (TSideBarWindow* side : frame->SideBars) {
    const RECT outer = side->GetClientRect();
    const RECT inner = TWindow::FromHandle(side->LibraryBar)->GetClientRect();
    EXPECT_EQ(inner.Width(), outer.Width()) << side->Position;
    EXPECT_EQ(inner.Height(), outer.Height()) << side->Position;
  }
}

}  // namespace

namespace {

TEST_F(FrameTest, TheBarcodePaletteListsTheEnginesKinds) {
  // The palette is filled while the frame is created, and SetUp made its frame without an engine.
  // The engine therefore has to exist before a second frame is built.
  app.DeleteMainWindow();
  CreateCheckDigitLibrary(Home(), nullptr);
  CreateBarcodeEngine(1, Home(), false, false);
  client = new kadroClient();
  auto owned = std::make_unique<TKadroFrame>("kadro", 0, *client, true, nullptr);
  frame = owned.get();
  app.SetMainWindow(std::move(owned));
  frame->Create();
  // With no buffer and a size of 0 the call only returns the number of kinds.
  const int kinds = GlobalBarServer()->EnumBarcodeInfos(nullptr, 0);
  // Released in reverse order of creation and before the assertion, since a failing ASSERT leaves
  // the test at once and would keep the global engine alive for the next one.
  ReleaseBarcodeEngine();
  ReleaseCheckDigitLibrary();
  ASSERT_GT(kinds, 0);
  EXPECT_EQ(tb::KBarsState().barcodeNames.size(), static_cast<size_t>(kinds));
  EXPECT_FALSE(tb::KBarsState().barcodeNames[0].empty());
}

// An automation server that answers nothing: enough to be bound.
struct TNoMembers : TAutoDispatch {
  TAutoVal Invoke(int32_t, TDispatchKind, std::vector<TAutoVal>&, bool& ok) override {
    // A false `ok` tells the caller that the call failed, so the empty value returned means
    // nothing.
    ok = false;
    return {};
  }
};

// Adds one condition at a time, registry key, program file, registered server, and expects false
// until the last is met.
TEST_F(FrameTest, TheFontDownloaderNeedsItsFolderItsProgramAndItsServer) {
  EXPECT_FALSE(TKadroFrame::FontDownloaderInstalled());  // no key
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\OrvekTechnologies\\Tessaly Font Downloader\\1.0\\Folders",
                           KEY_WRITE, &key),
            ERROR_SUCCESS);
  const std::string dir = InHome("downloader");
  // The size counts the closing zero character, which belongs to a REG_SZ value.
  RegSetValueEx(key, "AppDir", REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()), static_cast<DWORD>(dir.size() + 1));
  RegCloseKey(key);
  EXPECT_FALSE(TKadroFrame::FontDownloaderInstalled());  // no program file
  // An empty file will do, because only its presence is asked for.
  WriteFile(dir + "/QBDownloader2.exe", "");
  // The program is there, but its automation server is not registered: not offered.
  EXPECT_FALSE(TKadroFrame::FontDownloaderInstalled());
  // The frame was created in SetUp, when none of the conditions held, so it added no Tools entry.
  EXPECT_TRUE(tb::KBarsState().toolsMenu.empty());
  // With its server the folder is found, written with or without the closing separator.
  kadro::platform::RegisterAutoServer("QBDownloader2.App", [] { return std::make_shared<TNoMembers>(); });
  // Both spellings must lead to the same program file; simply appending the name to the first
  // would give "downloaderQBDownloader2.exe".
  for (const std::string& written : {dir, dir + "/"}) {
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\OrvekTechnologies\\Tessaly Font Downloader\\1.0\\Folders",
                             KEY_WRITE, &key),
              ERROR_SUCCESS);
    RegSetValueEx(key, "AppDir", REG_SZ, reinterpret_cast<const BYTE*>(written.c_str()),
                  static_cast<DWORD>(written.size() + 1));
    RegCloseKey(key);
    EXPECT_TRUE(TKadroFrame::FontDownloaderInstalled()) << written;
  }
  // The server registry is shared by the process, so the entry must not stay behind for other
  // tests.
  kadro::platform::UnregisterAutoServer("QBDownloader2.App");
}

TEST_F(FrameTest, TheClientsBackgroundRunsFromWhiteToTheFaceColour) {
  // Paints now, so that the backing bitmap read below holds the background.
  client->UpdateWindow();
  const RECT r = client->GetClientRect();
  ASSERT_GT(r.Height(), 10);
  EXPECT_EQ(client->GetBacking().GetPixel(r.right / 2, 0), RGB(255, 255, 255));
  // r.bottom lies just outside the rectangle, so the last painted row is r.bottom - 1.
  const COLORREF bottom = client->GetBacking().GetPixel(r.right / 2, r.bottom - 1);
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  // The tolerance leaves room for rounding and for a last row that stops a step short of the face
  // colour.
  EXPECT_NEAR(GetRValue(bottom), GetRValue(face), 3);
  EXPECT_NEAR(GetBValue(bottom), GetBValue(face), 3);
}

TEST_F(FrameTest, TimerOneChecksThePrintersOnceAndClearsThePendingRefresh) {
  client->PrinterRefreshPending = true;
  client->SetTimer(kadroClient::PrinterRefreshTimer, 5000);
  // Delivers the timer message by hand instead of waiting the 5000 ms.
  client->SendMessage(WM_TIMER, kadroClient::PrinterRefreshTimer, 0);
  EXPECT_FALSE(client->PrinterRefreshPending);
  // A window timer repeats until it is killed, so the handler has to stop it for the check to
  // happen only once.
  EXPECT_FALSE(app.HasTimer(client->GetHandle(), kadroClient::PrinterRefreshTimer));
}

TEST_F(FrameTest, TheLabelWindowUnderAScreenPoint) {
  kadroChild* a = Open(InHome("a.lbl"), false);
  // The windows cover x from 10 to 210 and from 300 to 500, which leaves a gap between them for
  // the third probe.
  a->MoveWindow(10, 10, 200, 150);
  kadroChild* b = Open(InHome("b.lbl"), false);
  b->MoveWindow(300, 10, 200, 150);
  // ChildFromPoint expects screen coordinates, so each client point is converted first. x = 50
  // falls in the first window, 350 in the second and 250 in the gap, which gives nullptr.
  EXPECT_EQ(client->ChildFromPoint(client->ClientToScreen(POINT{50, 50})), a);
  EXPECT_EQ(client->ChildFromPoint(client->ClientToScreen(POINT{350, 50})), b);
  EXPECT_EQ(client->ChildFromPoint(client->ClientToScreen(POINT{250, 50})), nullptr);
}

}  // namespace

namespace {

TEST_F(FrameTest, F1InAnOpenMenuArmsContextHelpAndChoosesTheItem) {
  auto* menuWindow = new TWindow(frame, "menu");
  menuWindow->Create();
  const size_t queued = app.QueueSize();
  // The key state is simulated and global; it is released straight after the message so that later
  // checks see F1 up.
  kadro::platform::SetKeyState(VK_F1, true);
  frame->SendMessage(WM_ENTERIDLE, MSGF_MENU, static_cast<LPARAM>(menuWindow->GetHandle()));
  kadro::platform::SetKeyState(VK_F1, false);
  EXPECT_TRUE(ContextHelpArmed);
  EXPECT_EQ(app.QueueSize(), queued + 1);  // Return for the highlighted item
  // The client's toggle then opens its help topic instead of running.
  const bool grid = DeskTop.GridVisible;
  // While help is armed the command is used up by the help request: the grid stays as it was and
  // the flag is cleared, so one F1 serves one command.
  client->SendMessage(WM_COMMAND, 123, 0);
  EXPECT_EQ(DeskTop.GridVisible, grid);
  EXPECT_FALSE(ContextHelpArmed);
  // Without F1 the next idle message of a menu disarms it.
  ContextHelpArmed = true;
  frame->SendMessage(WM_ENTERIDLE, MSGF_MENU, static_cast<LPARAM>(menuWindow->GetHandle()));
  EXPECT_FALSE(ContextHelpArmed);
}

TEST_F(FrameTest, ActivatingTheProgramShowsTheLibrarysFloatingBars) {
  // wParam is 1 when the program becomes active and 0 when it loses activation; the library's flag
  // must follow both ways.
  frame->SendMessage(WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(tb::KBarsState().active);
  frame->SendMessage(WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(tb::KBarsState().active);
}

}  // namespace

namespace {

TEST_F(FrameTest, HiddenCommandsLeaveTheBarsAndTheBarsAreLaidOutAgain) {
  auto* top = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[0]->LibraryBar));
  ASSERT_NE(top, nullptr);
  // Reads the button list afresh at each call, so the same lambda serves before and after the
  // commands are hidden.
  auto shows = [&](int id) {
    return std::any_of(top->Buttons().begin(), top->Buttons().end(), [id](const auto& b) { return b.Id == id; });
  };
  ASSERT_TRUE(shows(742));
  const int hidden[] = {742, 744};
  EXPECT_EQ(tb::KBarsHideCommands(hidden, 2), 1);
  EXPECT_FALSE(shows(742));
  // The library also keeps the hidden ids, not only the shortened bar.
  EXPECT_EQ(tb::KBarsState().hiddenCommands, (std::vector<int>{742, 744}));

  // The size message changes the side bar to 40 but not what the library's bar asks for, so laying
  // out again must bring it back to 28.
  frame->SideBars[1]->SendMessage(tb::KBM_BARSIZE, 40, 0);
  ASSERT_EQ(frame->SideBars[1]->Attr.W, 40);
  EXPECT_EQ(tb::KBarsUpdateBarPositions(0), 1);
  EXPECT_EQ(frame->SideBars[1]->Attr.W, 28) << "each bar tells its thickness again";
}

TEST_F(FrameTest, AToolsEntryIsAButtonThatSendsItsCommandToTheFrame) {
  tb::KBarsAddToolsMenu(CM_FONT_DOWNLOADER, "&Font Downloader");
  auto* top = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[0]->LibraryBar));
  ASSERT_NE(top, nullptr);
  // A new Tools entry is appended, so it is the last button of the top bar.
  const auto& last = top->Buttons().back();
  EXPECT_EQ(last.Id, static_cast<int>(CM_FONT_DOWNLOADER));
  // The ampersand that marks the access key is dropped, and the caption is cut to six characters,
  // the space included.
  EXPECT_EQ(last.Caption, "Font D");
  const RECT r = top->ButtonRect(top->Buttons().size() - 1);
  const size_t queued = app.QueueSize();
  // A mouse message packs the client position into lParam, x in the low word and y in the high
  // one; the button's centre is sure to hit it.
  top->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // The command is only queued, so nothing has to be installed or run for this test.
  EXPECT_EQ(app.QueueSize(), queued + 1);  // posted to the frame
}

}  // namespace

namespace {

TEST_F(FrameTest, PaletteChangesRepaintTheLabelWindowsWhenTheProgramHasAPalette) {
  kadroChild* child = Open(InHome("p.lbl"), false);
  // Draws any pending paint first, so that the count taken next grows only through the palette
  // messages.
  child->HorizontalRuler->UpdateWindow();
  const int painted = child->HorizontalRuler->GetPaintCount();
  // Without a palette there is nothing to realise.
  EXPECT_EQ(frame->SendMessage(WM_QUERYNEWPALETTE, 0, 0), 0);
  frame->SendMessage(WM_PALETTECHANGED, 0, 0);
  // The count is compared without running a message loop, so any repaint by the frame would have
  // to happen at once to be seen.
  EXPECT_EQ(child->HorizontalRuler->GetPaintCount(), painted);

  app.Palette = {RGB(0, 0, 0), RGB(255, 255, 255)};
  EXPECT_EQ(frame->SendMessage(WM_QUERYNEWPALETTE, 0, 0), 1);
  EXPECT_EQ(child->HorizontalRuler->GetPaintCount(), painted + 1);
  // The frame's own change asks for nothing more.
  frame->SendMessage(WM_PALETTECHANGED, frame->GetHandle(), 0);
  EXPECT_EQ(child->HorizontalRuler->GetPaintCount(), painted + 1);
  frame->SendMessage(WM_PALETTECHANGED, 0, 0);
  EXPECT_EQ(child->HorizontalRuler->GetPaintCount(), painted + 2);
}

}  // namespace

namespace {

// Every button of the four bars, as the user sees them once the barcode engine listed its kinds
// and the font downloader joined the Tools entries.
class BarButtonsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Two records of 76 bytes each, filled with zeros so that the text copied to the start of each
    // one is terminated.
    char records[2][76] = {};
    std::strcpy(records[0], "Code 128");
    std::strcpy(records[1], "QR Code");
    tb::KBarsUpdateBarcodeList(records, 2);
    tb::KBarsAddToolsMenu(CM_FONT_DOWNLOADER, "&Font Downloader");
    // Black is also one of the palette's own colours; it is included to show that a printer colour
    // is not dropped as a duplicate.
    const COLORREF printerColours[] = {RGB(0, 0, 0), RGB(0x12, 0x34, 0xAB)};
    tb::KBarsSetCustomColors(printerColours, 2);
  }
  // Needs a position from 0 to 3 and a side bar that has a library bar; without one there is
  // nothing to dereference.
  tb::TKBarWindow& Bar(int position) {
    return *dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(frame->SideBars[static_cast<size_t>(position)]->LibraryBar));
  }
  // The tip the bar gives at the button's centre.
  std::string TipAt(tb::TKBarWindow& bar, size_t index) {
    const RECT r = bar.ButtonRect(index);
    std::string text;
    RECT area{};
    // The marker text keeps "no tip here" apart from a tip that is present but empty; the first
    // test checks for both.
    if (!bar.GetToolTip(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, text, area)) return "(none)";
    // The area returned with the tip has to be exactly the button, so that the tip belongs to this
    // button and not to its neighbour.
    EXPECT_EQ(area, r) << text;
    return text;
  }
  std::shared_ptr<const TBitmap> PictureOf(const tb::TKBarWindow::TButton& b) {
    const std::string folder = kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), "toolbars");
    // Static, so the folder is read on the first call only and the module is shared by all later
    // calls in the process.
    static TModule pictures("pictures", std::make_shared<const kadro::platform::ResourceModule>(
                                            kadro::platform::ResourceModule::FromFolder(folder, "KBARS")));
    // An id of 0 means that the button has no picture, which the caller sees as nullptr.
    const int id = tb::TKBarWindow::PictureIdOf(b);
    return id ? pictures.LoadBitmap(static_cast<unsigned>(id)) : nullptr;
  }
};

TEST_F(BarButtonsTest, EveryButtonHasATipAndEveryButtonButColoursAndDisplaysAPicture) {
  // Counts the pictures checked, so that empty bars cannot let the loops pass without testing
  // anything.
  int pictures = 0;
  for (int position = 0; position < 4; ++position) {
    tb::TKBarWindow& bar = Bar(position);
    for (size_t i = 0; i < bar.Buttons().size(); ++i) {
      const auto& b = bar.Buttons()[i];
      SCOPED_TRACE(std::to_string(position) + ": " + b.Caption);
      const std::string tip = TipAt(bar, i);
      EXPECT_NE(tip, "(none)");
      EXPECT_FALSE(tip.empty());
      // These two kinds have no stored picture. They leave the loop only after the tip checks, so
      // a tip is required of them too.
      const bool drawn = b.Action == tb::TKBarWindow::TButton::Colour || b.Action == tb::TKBarWindow::TButton::Display;
      const auto picture = PictureOf(b);
      if (drawn) continue;
      ASSERT_NE(picture, nullptr) << "no picture";
      EXPECT_EQ(picture->Width(), tb::TKBarWindow::PictureSize);
      EXPECT_EQ(picture->Height(), tb::TKBarWindow::PictureSize);
      ++pictures;
    }
  }
  EXPECT_GE(pictures, 40);
}

TEST_F(BarButtonsTest, TipsNameWhatTheButtonDoes) {
  // Returns the tip of the first button that matches, or a text no button uses, so a missing
  // button gives a readable failure.
  auto tipOf = [&](int position, auto match) {
    tb::TKBarWindow& bar = Bar(position);
    for (size_t i = 0; i < bar.Buttons().size(); ++i)
      if (match(bar.Buttons()[i])) return TipAt(bar, i);
    return std::string("(no such button)");
  };
  using B = tb::TKBarWindow::TButton;
  // The action is compared along with the id because the meaning of Id depends on it: a command
  // number, a colour value, a barcode's index or a zoom percentage.
  auto command = [](int id) { return [id](const B& b) { return b.Id == id && b.Action == B::Command; }; };
  // Commands from the language module's texts (the part after the line feed), the rest the
  // library's own.
  EXPECT_EQ(tipOf(0, command(24331)), "New label");
  EXPECT_EQ(tipOf(0, [](const B& b) { return b.Id == 301 && b.Action == B::TextCommand; }), "Bold");
  EXPECT_EQ(tipOf(1, command(201)), "Pointer");
  EXPECT_EQ(tipOf(1, command(205)), "Inverse box");
  EXPECT_EQ(tipOf(0, command(static_cast<int>(CM_FONT_DOWNLOADER))), "Font downloader");
  EXPECT_EQ(tipOf(0, [](const B& b) { return b.Action == B::Justify; }), "Justify");
  EXPECT_EQ(tipOf(2, [](const B& b) { return b.Action == B::Colour && b.Id == static_cast<int>(RGB(255, 0, 0)); }), "Red");
  // Id is the zero-based place in the list given to the library, so 1 is the second record.
  EXPECT_EQ(tipOf(2, [](const B& b) { return b.Action == B::Barcode && b.Id == 1; }), "QR Code");
  // RGB puts red in the lowest byte, so the stored value is 0xAB3412, while the tip writes red
  // first: 1234AB.
  EXPECT_EQ(tipOf(2, [](const B& b) { return b.Custom && b.Id == static_cast<int>(RGB(0x12, 0x34, 0xAB)); }),
            "Printer colour #1234AB");
  EXPECT_EQ(tipOf(3, [](const B& b) { return b.Action == B::Zoom && b.Id == 200; }), "Zoom 200%");
  // A matrix code and a linear one look different.
  const auto& barcodes = Bar(2).Buttons();
  const auto code128 = std::find_if(barcodes.begin(), barcodes.end(), [](const B& b) { return b.Name == "Code 128"; });
  const auto qr = std::find_if(barcodes.begin(), barcodes.end(), [](const B& b) { return b.Name == "QR Code"; });
  ASSERT_TRUE(code128 != barcodes.end() && qr != barcodes.end());
  EXPECT_NE(tb::TKBarWindow::PictureIdOf(*code128), tb::TKBarWindow::PictureIdOf(*qr));
  // Between buttons there is no tip.
  std::string text;
  RECT area{};
  // The right and bottom edges of a rectangle lie outside it, so this corner point no longer
  // belongs to the first button.
  const RECT first = Bar(1).ButtonRect(0);
  EXPECT_FALSE(Bar(1).GetToolTip(POINT{first.right, first.bottom}, text, area));
}

// The printer's colours follow the palette's own, before the barcodes; another printer's take
// their place, and none leaves the palette's own.
TEST_F(BarButtonsTest, ThePrintersColoursJoinThePaletteAfterItsOwn) {
  using B = tb::TKBarWindow::TButton;
  // Writes the bar as a list of texts: a barcode by name, a colour by its decimal value, with "*"
  // in front when the printer supplied it. Its own red reads "255", the printer's black "*0".
  auto palette = [&] {
    std::vector<std::string> shown;
    for (const B& b : Bar(2).Buttons())
      shown.push_back(b.Action == B::Barcode ? b.Name : (b.Custom ? "*" : "") + std::to_string(b.Id));
    return shown;
  };
  const std::string k = std::to_string(RGB(0, 0, 0)), w = std::to_string(RGB(255, 255, 255)),
                    r = std::to_string(RGB(255, 0, 0)), g = std::to_string(RGB(0, 128, 0)),
                    b = std::to_string(RGB(0, 0, 255));
  // Black appears twice, as "0" and as "*0": the printer's list is shown whole, even where it
  // repeats a colour.
  EXPECT_EQ(palette(), (std::vector<std::string>{k, w, r, g, b, "*" + k, "*" + std::to_string(RGB(0x12, 0x34, 0xAB)),
                                                 "Code 128", "QR Code"}));
  const COLORREF red = RGB(200, 0, 0);
  // The new list replaces the old one, so both earlier printer colours disappear.
  tb::KBarsSetCustomColors(&red, 1);
  EXPECT_EQ(palette(), (std::vector<std::string>{k, w, r, g, b, "*" + std::to_string(red), "Code 128", "QR Code"}));
  tb::KBarsSetCustomColors(nullptr, 0);
  EXPECT_EQ(palette(), (std::vector<std::string>{k, w, r, g, b, "Code 128", "QR Code"}));
}

TEST_F(BarButtonsTest, AButtonShowsItsPictureOnTheFaceAndADisabledOneCarvedIn) {
  tb::TKBarWindow& toolbox = Bar(1);
  using B = tb::TKBarWindow::TButton;
  const auto at = std::find_if(toolbox.Buttons().begin(), toolbox.Buttons().end(),
                               [](const B& b) { return b.Id == 203; });  // the picture tool: many colours
  ASSERT_NE(at, toolbox.Buttons().end());
  const size_t index = static_cast<size_t>(at - toolbox.Buttons().begin());
  const auto picture = PictureOf(*at);
  ASSERT_NE(picture, nullptr);
  const RECT r = toolbox.ButtonRect(index);
  // Centres the 16-pixel picture in the button. For edges at 10 and 34 this gives (44 - 16) / 2 =
  // 14, so the picture covers 14 to 29 with 4 pixels free on each side.
  const int x0 = (r.left + r.right - 16) / 2, y0 = (r.top + r.bottom - 16) / 2;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);

  // Sets the state explicitly, so the comparison does not depend on what the frame last reported
  // for this command.
  tb::KBarsUpdateButtonState(203, true, 0);
  toolbox.Invalidate(false);
  toolbox.UpdateWindow();
  int mismatches = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Magenta marks the see-through pixels of the picture; there the button's face has to show.
      const COLORREF want = picture->GetPixel(x, y) == RGB(255, 0, 255) ? face : picture->GetPixel(x, y);
      mismatches += toolbox.GetBacking().GetPixel(x0 + x, y0 + y) != want ? 1 : 0;
    }
  EXPECT_EQ(mismatches, 0) << "the picture pixel for pixel, the face where it is see-through";

  // Disabled: only the shadow and light colours of the face; the sky's light blue is gone.
  tb::KBarsUpdateButtonState(203, false, 0);
  // There is no Invalidate here: the change of state itself must ask for the repaint, or the
  // coloured pixels would still be found.
  toolbox.UpdateWindow();
  std::set<COLORREF> shown;
  // One row and one column more than the picture, since the carved look may reach a pixel past it.
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) shown.insert(toolbox.GetBacking().GetPixel(x0 + x, y0 + y));
  // Equal sets mean that no other colour is left and that each of the three really occurs.
  EXPECT_EQ(shown, (std::set<COLORREF>{face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)}));
}

// The bars say what can be used from the frame's start, before any idle moment; while a message
// box is up nothing can, and every button looks it.
TEST_F(BarButtonsTest, FromTheStartAndWhileAMessageIsUpTheButtonsLookAsUsableAsTheyAre) {
  tb::TKBarWindow& top = Bar(0);
  using B = tb::TKBarWindow::TButton;
  auto indexOf = [&](int id) {
    const auto at = std::find_if(top.Buttons().begin(), top.Buttons().end(),
                                 [id](const B& b) { return b.Id == id && b.Action == B::Command; });
    EXPECT_NE(at, top.Buttons().end()) << id;
    return static_cast<size_t>(at - top.Buttons().begin());
  };
  // The two buttons differ in state when no label is open: the grid (123) can be used, saving
  // (24333) cannot.
  const size_t grid = indexOf(123), save = indexOf(24333);
  // Only the face's own colours in the picture's place: the button is drawn greyed.
  auto greyed = [&](size_t index) {
    // Drawn afresh at each call, so the pixels show the state of this moment and not an earlier
    // painting.
    top.Invalidate(false);
    top.UpdateWindow();
    const RECT r = top.ButtonRect(index);
    const int x0 = (r.left + r.right - 16) / 2, y0 = (r.top + r.bottom - 16) / 2;
    const std::set<COLORREF> greys{GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (greys.count(top.GetBacking().GetPixel(x0 + x, y0 + y)) == 0) return false;
    return true;
  };
  // No label open and no idle moment yet: the grid can be turned on, nothing saved.
  EXPECT_TRUE(top.Buttons()[grid].Enabled);
  EXPECT_FALSE(top.Buttons()[save].Enabled);
  EXPECT_FALSE(greyed(grid));
  EXPECT_TRUE(greyed(save));

  // Starts as false, so the test also fails if the box never calls the responder.
  bool gridGreyedDuringBox = false;
  // The responder runs while the box is up, the only moment at which the greyed look can be
  // observed; IDOK then closes the box.
  SetMessageBoxResponder([&](const TMessageBoxInfo&) {
    gridGreyedDuringBox = greyed(grid);
    return IDOK;
  });
  kadro::platform::MessageBox(frame->GetHandle(), "The file was not found.", "kadro", MB_OK);
  // The lambda refers to local variables, so it must be removed before they go out of scope.
  SetMessageBoxResponder(nullptr);
  EXPECT_TRUE(gridGreyedDuringBox);
  EXPECT_FALSE(greyed(grid));
}

// The menu the window-menu button shows, as the user saw it; the item the user picks.
std::vector<std::pair<std::string, int>> shownWindowMenu;
// Zero-based row that PickWindow chooses; set it before the click, because the menu is answered
// during that message.
size_t pickedWindow = 0;
// Plays the user: it notes each row with its check state, or -1 if disabled, and returns the
// chosen row's id. A row that is disabled or out of range gives 0, meaning nothing was chosen.
UINT PickWindow(const TMenu& menu) {
  shownWindowMenu.clear();
  for (const auto& item : menu.Items()) shownWindowMenu.emplace_back(item.text, item.enabled ? item.checked : -1);
  return pickedWindow < menu.Items().size() && menu.Items()[pickedWindow].enabled ? menu.Items()[pickedWindow].id : 0;
}

TEST_F(BarButtonsTest, TheWindowMenuListsTheLabelWindowsAndMakesTheChosenOneActive) {
  tb::TKBarWindow& top = Bar(3);
  using B = tb::TKBarWindow::TButton;
  const auto at = std::find_if(top.Buttons().begin(), top.Buttons().end(), [](const B& b) { return b.Action == B::WindowMenu; });
  ASSERT_NE(at, top.Buttons().end());
  const RECT r = top.ButtonRect(static_cast<size_t>(at - top.Buttons().begin()));
  const LPARAM centre = MAKELONG((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  TMenu::SetPopupMenuResponder(PickWindow);
  // No label window: one item that cannot be chosen.
  top.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, centre);
  EXPECT_EQ(shownWindowMenu, (std::vector<std::pair<std::string, int>>{{"(No label windows)", -1}}));

  kadroChild* first = Open("", false);
  kadroChild* second = Open("", false);
  // The labels have no path, so the names seen in the menu can come only from these entries.
  tb::KBarsAddWindowMenuEntry(first->GetHandle(), "box.lbl");
  tb::KBarsAddWindowMenuEntry(second->GetHandle(), "shelf.lbl");
  // Makes the first window active, so that choosing the second is a real change and the check mark
  // has a known place.
  client->ActivateChild(first);
  pickedWindow = 1;
  top.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, centre);
  TMenu::SetPopupMenuResponder(nullptr);
  // The active one is checked; the one chosen becomes active.
  EXPECT_EQ(shownWindowMenu, (std::vector<std::pair<std::string, int>>{{"box.lbl", 1}, {"shelf.lbl", 0}}));
  // The choice has to reach both sides: the client's active window and the library's own record of
  // it.
  EXPECT_EQ(client->GetActiveMDIChild(), second);
  EXPECT_EQ(tb::KBarsState().activeChild, second->GetHandle());
}

// The frame's hint texts: the status part before a string's first line feed, the tooltip after it.
TEST_F(FrameTest, HintTextsSplitAtTheFirstLineFeed) {
  char buffer[64];
  // The result is the number of characters without the closing zero: 9 for "New label".
  EXPECT_EQ(frame->GetHintText(24331, buffer, sizeof buffer, TDecoratedFrame::htTooltip), 9);
  EXPECT_STREQ(buffer, "New label");
  // A buffer of 4 holds three characters and the closing zero, so the text is cut to "New".
  EXPECT_EQ(frame->GetHintText(24331, buffer, 4, TDecoratedFrame::htTooltip), 3);
  EXPECT_STREQ(buffer, "New");
  // An unknown id also empties the buffer, so "New" from the previous call does not remain.
  EXPECT_EQ(frame->GetHintText(999999, buffer, sizeof buffer, TDecoratedFrame::htTooltip), 0);
  EXPECT_STREQ(buffer, "");
}

// While the user is on a menu item the status bar shows its hint; the rows of the recent files
// and of the label windows share their list's hint; a submenu's title shows none; when the menu
// closes the bar gets its text back.
TEST_F(FrameTest, TheStatusBarShowsTheHintOfTheMenuItemTheUserIsOn) {
  ASSERT_TRUE(frame->AssignMenu(100));
  ASSERT_EQ(tb::KBarsAttachMenu(frame->GetHandle()), 1);
  bar->SetText("3 objects");
  // Packs the item id into the low word and the flags into the high word, as the menu does, and
  // returns what the status bar shows afterwards.
  const auto select = [&](UINT id, UINT flags) {
    frame->SendMessage(WM_MENUSELECT, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(flags)), 0);
    return bar->GetText();
  };
  EXPECT_EQ(select(24334, 0), "Saves the active label under a new name.");
  EXPECT_EQ(select(24333, 0), "Saves the active label.");
  // An offset into the range shows that the hint belongs to the whole list and not just to its
  // first row.
  EXPECT_EQ(select(tb::KBarsMruItem + 2, 0), "Opens this label again.");
  EXPECT_EQ(select(tb::KBarsWindowItem + 1, 0), "Brings this label window to the front.");
  EXPECT_EQ(select(0, MF_POPUP), "");
  // The bar's text is kept from before the first selection, so neither the hints nor the empty
  // text of the submenu replace it.
  EXPECT_EQ(select(0, MF_MENUCLOSED), "3 objects");
  // A second opening starts from the bar's text of then.
  bar->SetText("Ready");
  // Had the text of the first opening been kept, closing would bring back "3 objects" instead of
  // "Ready".
  EXPECT_EQ(select(2009, 0), "Shows the program's version and copyright.");
  EXPECT_EQ(select(0, MF_MENUCLOSED), "Ready");
}

// A long run shows its progress in the status bar; once it ended the bar no longer says that it
// prints, and a menu opened afterwards gives the bar back empty.
TEST_F(FrameTest, TheStatusBarLetsGoOfARunsProgressWhenTheRunEnds) {
  kadroChild* child = Open(InHome("series.lbl"), false);
  TWindowRunHost host(*client);
  host.ShowProgress("Printing series.lbl: 5 labels");
  EXPECT_EQ(bar->GetText(), "Printing series.lbl: 5 labels");
  // Ending the run must clear two places: the status bar itself and the text kept with the label.
  host.RunEnded(*child->Label);
  EXPECT_EQ(bar->GetText(), "");
  EXPECT_EQ(child->Label->MessagePaneText, "");
  // Opening and closing a menu saves and restores the bar's text, so progress still kept somewhere
  // would come back here.
  frame->SendMessage(WM_MENUSELECT, MAKELONG(24333, 0), 0);
  frame->SendMessage(WM_MENUSELECT, MAKELONG(0, static_cast<WORD>(MF_MENUCLOSED)), 0);
  EXPECT_EQ(bar->GetText(), "");
}

}  // namespace
