// The MDI client's workspace commands: the toggles saved with the preferences, the label view
// modes, the toolbar library's print-layout and zoom displays, and command 742 of the label
// window on labels bound to real label printers.
#include "richobjects/CreateObjectOfKind.h"
#include "objects/TObject.h"
#include "platform/print/Printers.h"
#include "printer/TKadroPrinters.h"
#include "services/CommandIds.h"
#include "services/TRegProfile.h"
#include "tests/designwin/ShellFixture.h"
#include "tests/printer/PrinterCatalog.h"
#include "platform/toolbars/TKBarWindow.h"

namespace {

using kadro::test::ShellTest;
namespace tb = kadro::platform::toolbars;

class ClientTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    DeskTop = TDeskTop();
    DeskTop.Loaded = true;
  }
  void TearDown() override {
    DeskTop = TDeskTop();
    ShellTest::TearDown();
  }
  TCommandEnabler Query(UINT id) {
    TCommandEnabler ce(id, client->GetHandle());
    client->EvCommandEnable(ce);
    return ce;
  }
  void Command(UINT id) { client->SendMessage(WM_COMMAND, id, 0); }
};

TEST_F(ClientTest, TogglesSaveTheirKeysAndShowChecks) {
  struct TCase {
    UINT id;
    const char* section;
    const char* key;
  };
  for (const TCase& c : {TCase{123, "GRID", "Visible"}, TCase{122, "GRID", "Snap to grid"},
                         TCase{813, "GRID", "Guidelines Visible"}, TCase{812, "GRID", "Snap to guidelines"}}) {
    SCOPED_TRACE(c.key);
    const int before = Query(c.id).Checked;
    Command(c.id);
    const std::string written = TRegProfile(c.section, true, false).GetString(c.key, "");
    // 812 shows its check only while guide lines show; 813 switched them off above.
    if (c.id != 812) {
      EXPECT_EQ(Query(c.id).Checked, 1 - before);
      EXPECT_EQ(written, before ? "FALSE" : "TRUE");
    } else {
      EXPECT_EQ(written, DeskTop.SnapToGuidelines ? "TRUE" : "FALSE");
    }
  }
  // Guide lines are hidden now: snapping to them is on but not checked until they show.
  EXPECT_FALSE(DeskTop.GuidelinesVisible);
  Command(812);
  EXPECT_TRUE(DeskTop.SnapToGuidelines);
  EXPECT_EQ(Query(812).Checked, 0);
  Command(813);
  EXPECT_EQ(Query(812).Checked, 1);

  Command(166);
  EXPECT_EQ(DeskTop.VariableViewMode, 1);
  EXPECT_EQ(Query(166).Checked, 1);
  EXPECT_EQ(Query(165).Checked, 0);
  EXPECT_EQ(TRegProfile("Production", true, false).GetInt("Variable View Mode", -1), 1);
}

// The View menu's switches and the grid of the Options reach every open label at once, the
// labels opened before them as well as after: two labels snap alike.
TEST_F(ClientTest, TheSnappingSwitchesReachEveryOpenLabel) {
  TLabel* older = LabelOf(OpenLabelWindow("older"));
  TLabel* newer = LabelOf(OpenLabelWindow("newer"));
  older->AddGuideLine(false, POINT{1000, 0});
  newer->AddGuideLine(false, POINT{1000, 0});
  const auto snapped = [](TLabel* label) {
    POINT p{1020, 1480};
    label->SnapToGuideLines(p);
    if (label->CurrentSnapPreferences().SnapToGrid) label->SnapToGrid(p, false, false);
    return p;
  };
  for (TLabel* label : {older, newer}) EXPECT_EQ(snapped(label), (POINT{1000, 1480}));
  Command(Cmd::SnapToGrid);
  DeskTop.GridXSize.SetIntValue(500);
  DeskTop.GridYSize.SetIntValue(500);
  for (TLabel* label : {older, newer}) EXPECT_EQ(snapped(label), (POINT{1000, 1500}));
  Command(Cmd::ShowGuideLines);
  for (TLabel* label : {older, newer}) {
    EXPECT_EQ(label->FindGuideLineNear(POINT{1000, 0}, true, false, false), -1);
    EXPECT_EQ(snapped(label), (POINT{1000, 1500})) << "the grid alone";
  }
}

TEST_F(ClientTest, LabelViewModesFollowThePagesOfTheLabel) {
  // Without a label window every mode is off.
  EXPECT_FALSE(Query(702).Enabled);
  kadroChild* child = OpenLabelWindow("pages");
  TLabelSettings& s = child->Label->GetSettings();
  EXPECT_FALSE(Query(702).Enabled);
  EXPECT_FALSE(Query(719).Enabled);
  s.Plane2 = true;
  s.PlaneCount = 2;
  EXPECT_TRUE(Query(702).Enabled);
  EXPECT_FALSE(Query(703).Enabled);
  EXPECT_TRUE(Query(719).Enabled);
  EXPECT_EQ(Query(719).Checked, 1);

  Command(702);
  EXPECT_EQ(DeskTop.LabelViewMode, 1);
  EXPECT_EQ(s.CurrentPlane, 2);
  EXPECT_EQ(Query(702).Checked, 1);
  EXPECT_EQ(Query(719).Checked, 0);
  EXPECT_EQ(TRegProfile("Production", true, false).GetInt("Label View Mode", -1), 1);

  // Already there: nothing changes, not even the selection.
  TObject* o = CreateObjectOfKind(child->Label, KindRectangle, 1);
  o->Rect = RECT{0, 0, 1000, 1000};
  child->Label->AddObject(std::unique_ptr<TObject>(o), false);
  child->Label->GetSelection().Add(o);
  Command(702);
  EXPECT_EQ(child->Label->GetSelection().Size(), 1u);
  Command(719);
  EXPECT_EQ(DeskTop.LabelViewMode, 0);
  EXPECT_EQ(s.CurrentPlane, 1);
  EXPECT_EQ(child->Label->GetSelection().Size(), 0u);
}

// Labels bound to label printers: "Dock 203" reports a print rotation (its driver inverts the
// page), "Dock 300" is the same model as "Dock 300R" with the print rotation taken out.
class BoundLabelTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    using kadro::test::LabelPrinter;
    ASSERT_EQ(kadro::platform::AddPrinter(LabelPrinter("Dock 203", "kadro-tl203.model", InHome("dock.prn"))), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::AddPrinter(LabelPrinter("Dock 300", NoRotationModel(), InHome("dock300.prn"))), ERROR_SUCCESS);
    ASSERT_EQ(kadro::platform::SetDefaultPrinter("Dock 203"), ERROR_SUCCESS);
    ASSERT_EQ(VerifyPrinters(nullptr, false), 2);
    JobFileRunning = true;  // nobody is asked while binding
  }
  void TearDown() override {
    JobFileRunning = false;
    ClientTest::TearDown();
    KadroPrinters.Flush();
  }
  // The 300-dpi model whose driver answers the print-rotation query with nothing.
  std::string NoRotationModel() {
    std::string text = ReadFile(kadro::platform::JoinPath(
        kadro::platform::JoinPath(kadro::platform::ProgramDataDir(), "printers"), "kadro-tl300r.model"));
    const std::string rotation = "Code = 304\nKind = 4";
    const size_t at = text.find(rotation);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, rotation.size(), "Code = 304\nKind = 0");
    return WriteFile(InHome("kadro-norotation.model"), text);
  }
  kadroChild* OpenBound(const std::string& printer) {
    JobFileRunning = false;
    kadroChild* child = OpenLabelWindow(printer);
    JobFileRunning = true;
    TLabel& label = *child->Label;
    label.Printer.SetPrinterByName(printer);
    label.Binding.ChangePrinter(false, false, true);
    TLabelSettings& s = label.GetSettings();
    s.LabelSizeX = 10000;
    s.LabelSizeY = 5000;
    s.LabelOffsetX = 120, s.LabelOffsetY = 340, s.GapX = 200, s.GapY = 300;
    s.SetupUnitValues(&label);
    // Bound again, so that what the binding derives (labels across, paper) is settled.
    label.Binding.ChangePrinter(false, false, true);
    return child;
  }
  struct TSnapshot {
    long phys[2], page[2], size[2], offset[2], gap[2], paper[2];
    int web[2];
    std::vector<RECT> rects;
    short orientation;
    bool operator==(const TSnapshot&) const = default;
  };
  static TSnapshot Snap(TLabel& label) {
    const TLabelSettings& s = label.GetSettings();
    TSnapshot t{{s.PhysPageSizeX, s.PhysPageSizeY}, {s.PageSizeX, s.PageSizeY}, {s.LabelSizeX, s.LabelSizeY},
                {s.LabelOffsetX, s.LabelOffsetY},   {s.GapX, s.GapY},           {s.PaperSizeX, s.PaperSizeY},
                {s.WebX, s.WebY},                   {},                         label.GetOrientation()};
    for (TObject* o : label.GetObjects()) t.rects.push_back(o->Rect);
    return t;
  }
};

TEST_F(BoundLabelTest, TurningWithoutPrintRotationSwapsEverythingAndBack) {
  kadroChild* child = OpenBound("Dock 300");
  TLabel& label = *child->Label;
  ASSERT_FALSE(label.GetVisor().HasPrintRotation());
  TObject* o = CreateObjectOfKind(&label, KindRectangle, 7);
  o->Rect = RECT{1000, 500, 3000, 1500};  // 20 x 10 mm near the top left
  o->SetupUnits();
  label.AddObject(std::unique_ptr<TObject>(o), false);
  const TSnapshot before = Snap(label);
  ASSERT_EQ(before.orientation, 1);

  child->SendMessage(WM_COMMAND, kadroChild::CmSwapOrientationId, 0);
  const TSnapshot turned = Snap(label);
  EXPECT_EQ(turned.orientation, 2);
  EXPECT_EQ(turned.size[0], 5000);
  EXPECT_EQ(turned.size[1], 10000);
  EXPECT_EQ(turned.offset[0], before.offset[1]);
  EXPECT_EQ(turned.offset[1], before.offset[0]);
  EXPECT_EQ(turned.gap[0], before.gap[1]);
  // The object is turned onto the turned label: its extents exchanged, still inside the label.
  const RECT r = turned.rects[0];
  EXPECT_EQ(r.right - r.left, 1000);
  EXPECT_EQ(r.bottom - r.top, 2000);
  EXPECT_GE(r.left, 0);
  EXPECT_LE(r.right, 5000);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, 10000);
  EXPECT_TRUE(label.CanUndo());

  child->SendMessage(WM_COMMAND, kadroChild::CmSwapOrientationId, 0);
  EXPECT_EQ(Snap(label), before);
}

// Undo of a turn gives back the page with the objects, redo turns both again: objects kept on a
// page that stayed turned would stick out of it.
TEST_F(BoundLabelTest, UndoTurnsThePageBackWithItsObjectsAndRedoTurnsItAgain) {
  kadroChild* child = OpenBound("Dock 203");
  TLabel& label = *child->Label;
  TObject* o = CreateObjectOfKind(&label, KindRectangle, 7);
  o->Rect = RECT{1000, 500, 7000, 1500};  // 60 mm wide: wider than the turned label
  o->SetupUnits();
  label.AddObject(std::unique_ptr<TObject>(o), false);
  const TSnapshot before = Snap(label);
  const int rotationBefore = label.GetVisor().GetQueryValue();

  child->SendMessage(WM_COMMAND, kadroChild::CmSwapOrientationId, 0);
  const TSnapshot turned = Snap(label);
  const int rotationTurned = label.GetVisor().GetQueryValue();
  ASSERT_NE(turned, before);
  ASSERT_NE(rotationTurned, rotationBefore);

  // What the view's Undo and Redo commands do.
  ASSERT_TRUE(label.UndoRedoStep(nullptr, true));
  EXPECT_EQ(Snap(label), before);
  EXPECT_EQ(label.GetPrinter().GetDevMode().dmOrientation(), before.orientation);
  EXPECT_EQ(label.GetVisor().GetQueryValue(), rotationBefore);

  ASSERT_TRUE(label.Redo(nullptr));
  EXPECT_EQ(Snap(label), turned);
  EXPECT_EQ(label.GetVisor().GetQueryValue(), rotationTurned);
}

TEST_F(BoundLabelTest, APrintRotationIsSwitchedOnlyWhenLandscapeDiffersFromTheDriversInversion) {
  kadroChild* child = OpenBound("Dock 203");
  TLabel& label = *child->Label;
  ASSERT_TRUE(label.GetVisor().HasPrintRotation());
  // The driver's option word has 0x4 alone: inverted. Portrait differs, so the rotation turns.
  const int rotation = label.GetVisor().GetQueryValue();
  ASSERT_EQ(rotation, 0);
  child->SendMessage(WM_COMMAND, kadroChild::CmSwapOrientationId, 0);
  EXPECT_EQ(label.GetOrientation(), 2);
  EXPECT_EQ(label.GetVisor().GetQueryValue(), 1);
  // Landscape equals inverted now: the rotation stays.
  child->SendMessage(WM_COMMAND, kadroChild::CmSwapOrientationId, 0);
  EXPECT_EQ(label.GetOrientation(), 1);
  EXPECT_EQ(label.GetVisor().GetQueryValue(), 1);
}

TEST_F(ClientTest, TurningALabelWithoutPrinterChangesNothing) {
  kadroChild* child = OpenLabelWindow("unbound");
  TLabel& label = *child->Label;
  label.GetSettings().LabelSizeX = 10000;
  label.GetSettings().LabelSizeY = 5000;
  child->SendMessage(WM_COMMAND, kadroChild::CmSwapOrientationId, 0);
  EXPECT_EQ(label.GetSettings().LabelSizeX, 10000);
  EXPECT_EQ(label.GetSettings().LabelSizeY, 5000);
}

TEST_F(BoundLabelTest, TheLibraryDisplaysAreSentOnlyWhenTheyChange) {
  kadroChild* a = OpenBound("Dock 203");
  kadroChild* b = OpenBound("Dock 300");
  kadroClient::SentOrientation = kadroClient::SentRotation = kadroClient::SentZoom = -999;
  const int layouts = tb::KBarsState().printLayoutCalls;
  Query(650);
  EXPECT_EQ(tb::KBarsState().printLayoutCalls, layouts + 1);
  EXPECT_EQ(tb::KBarsState().printOrientation, 1);
  EXPECT_EQ(tb::KBarsState().printRotation, -1);  // Dock 300 has none
  EXPECT_EQ(tb::KBarsState().zoom, b->Label->Zoom);
  Query(650);
  EXPECT_EQ(tb::KBarsState().printLayoutCalls, layouts + 1);
  client->ActivateChild(a);
  Query(650);
  EXPECT_EQ(tb::KBarsState().printLayoutCalls, layouts + 2);
  EXPECT_EQ(tb::KBarsState().printRotation, 0);
  const int zooms = tb::KBarsState().zoomCalls;
  a->SendMessage(tb::KBM_ZOOM, 175, 0);
  Query(650);
  EXPECT_EQ(tb::KBarsState().zoomCalls, zooms + 1);
  EXPECT_EQ(tb::KBarsState().zoom, 175);
  EXPECT_EQ(tb::KBarsState().printLayoutCalls, layouts + 2);
  // The turn sends the new layout at once.
  a->SendMessage(WM_COMMAND, kadroChild::CmSwapOrientationId, 0);
  EXPECT_EQ(tb::KBarsState().printOrientation, 2);
}

// File > Print upright / turned over: offered only while the label in front is bound to a label
// printer that takes a print rotation, the rotation in force checked.
TEST_F(BoundLabelTest, PrintRotationIsOfferedForAPrinterThatTakesItAndTheOneInForceIsChecked) {
  auto state = [&](UINT id) {
    const TCommandEnabler ce = Query(id);
    return std::pair<bool, int>{ce.Enabled, ce.Checked};
  };
  using State = std::pair<bool, int>;
  EXPECT_EQ(state(650), (State{false, 0})) << "no label window";
  EXPECT_EQ(state(651), (State{false, 0}));
  OpenBound("Dock 300");
  EXPECT_EQ(state(650), (State{false, 0})) << "a printer without print rotation";
  EXPECT_EQ(state(651), (State{false, 0}));
  kadroChild* turning = OpenBound("Dock 203");
  EXPECT_EQ(state(650), (State{true, 1}));
  EXPECT_EQ(state(651), (State{true, 0}));
  turning->Label->GetVisor().SetPrintRotation(&turning->Label->GetPrinter(), 1);
  ASSERT_EQ(turning->Label->GetVisor().GetQueryValue(), 1);
  EXPECT_EQ(state(650), (State{true, 0}));
  EXPECT_EQ(state(651), (State{true, 1}));
}

}  // namespace

namespace {

// The bottom bar's zoom and layout displays are empty and greyed while no label is open, and
// empty again once the last label window closed.
TEST_F(BoundLabelTest, TheDisplaysAreEmptyWithoutALabel) {
  const HWND made = tb::KBarsCreateBottomBar(frame_->GetHandle(), frame_->GetHandle());
  auto* bottom = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(made));
  ASSERT_NE(bottom, nullptr);
  auto shown = [&] {
    std::vector<std::pair<std::string, bool>> displays;
    for (const auto& b : bottom->Buttons())
      if (b.Action == tb::TKBarWindow::TButton::Display) displays.emplace_back(b.Caption, b.Enabled);
    return displays;
  };
  kadroClient::SentOrientation = kadroClient::SentRotation = kadroClient::SentZoom = -999;
  Query(650);
  for (const auto& [text, enabled] : shown()) {
    EXPECT_EQ(text, "");
    EXPECT_FALSE(enabled);
  }
  kadroChild* child = OpenBound("Dock 203");
  child->Label->SetZoom(150);
  Query(650);
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown()[0], (std::pair<std::string, bool>{"150%", true}));
  child->Destroy();
  Query(650);
  for (const auto& [text, enabled] : shown()) EXPECT_EQ(text, "") << "the closed label's display stays";
}

// A zoom typed into the zoom field zooms the label in front and gives it the keys back; a text
// that is no zoom (or one beyond the zoom's range) leaves it as it was.
TEST_F(BoundLabelTest, TheZoomFieldTakesATypedZoom) {
  const HWND made = tb::KBarsCreateBottomBar(frame_->GetHandle(), frame_->GetHandle());
  auto* bottom = dynamic_cast<tb::TKBarWindow*>(TWindow::FromHandle(made));
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(bottom->ZoomCombo(), nullptr);
  kadroChild* child = OpenBound("Dock 203");
  child->Label->SetZoom(100);
  kadroClient::SentZoom = -999;
  Query(650);
  const struct {
    const char* typed;
    bool taken;
    int zoom;
  } cases[] = {{"150", true, 150}, {" 75 % ", true, 75}, {"abc", false, 75}, {"4", false, 75},
               {"3001%", false, 75}, {"120x", false, 75}, {"", false, 75}, {"3000", true, 3000}};
  for (const auto& c : cases) {
    bottom->ZoomCombo()->SetFocus();
    EXPECT_EQ(bottom->TypeZoom(c.typed), c.taken) << c.typed;
    EXPECT_EQ(child->Label->Zoom, c.zoom) << c.typed;
    EXPECT_EQ(bottom->ZoomCombo()->GetCaption(), std::to_string(c.zoom) + "%") << c.typed;
    EXPECT_EQ(TWindow::GetFocus(), child->GetClientWindow()) << c.typed;
    Query(650);
  }
}

TEST_F(ClientTest, InsertingALabelFileNeedsAnUnlockedLabel) {
  TCommandEnabler none(704, client->GetHandle());
  client->EvCommandEnable(none);
  EXPECT_FALSE(none.Enabled);
  kadroChild* child = OpenLabelWindow("insert");
  EXPECT_TRUE(Query(704).Enabled);
  child->Label->GetSettings().Locked = true;
  EXPECT_FALSE(Query(704).Enabled);
}

}  // namespace

namespace {

TEST_F(ClientTest, LabelSetUpIsOfferedForAWindowWithALabel) {
  EXPECT_FALSE(Query(113).Enabled);
  OpenLabelWindow("setup");
  EXPECT_TRUE(Query(113).Enabled);
}

}  // namespace
