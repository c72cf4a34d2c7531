// The docking bars: following the active label window, the database connection list and its
// removal, the align bar's selection enablers, and a bar's own button pass.
#include "database/TSeekOperator.h"
#include "designwin/TTextControlBar.h"
#include "designwin/TKadroFrame.h"
#include "designwin/kadroView.h"
#include "richobjects/CreateObjectOfKind.h"
#include "objects/TObject.h"
#include "platform/framework/ModalResponder.h"
#include "services/ErrorReport.h"
#include "services/TDeskTop.h"
#include "tests/designwin/ShellFixture.h"
#include "variables/TVar.h"

namespace {

namespace tb = kadro::platform::toolbars;

class ControlBarTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    tb::KBarsReset();
    tb::KBarsInit(6, 9, "", 0, "", "");
    client = new kadroClient();
    auto owned = std::make_unique<TKadroFrame>("kadro", 0, *client, true, nullptr);
    frame = owned.get();
    frame->Attr.W = 1000, frame->Attr.H = 700;
    frame->TextBar = new TTextControlBar(11101, "Text", frame);
    frame->AlignBar = new TAlignControlBar(11104, "Align", frame);
    frame->DBBar = new TDBControlBar(11105, "Database", frame);
    app.SetMainWindow(std::move(owned));
    frame->Create();
    SetMessageBoxResponder([this](const TMessageBoxInfo& box) {
      boxes.push_back(box.text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    app.DeleteMainWindow();
    docs.clear();
    tb::KBarsReset();
    KadroTest::TearDown();
  }
  // A label window as the program makes one: its client is the label's view.
  kadroChild* Open() {
    docs.push_back(std::make_unique<kadroDocument>());
    auto* child = new kadroChild(*client, "label");
    child->Attr.W = 900, child->Attr.H = 600;
    child->Create();
    auto* view = new kadroView(*docs.back(), child);
    view->Create();
    child->AttachLabelView(*view);
    client->ActivateChild(child);
    return child;
  }
  static kadroView* ViewOf(kadroChild* child) { return dynamic_cast<kadroView*>(child->GetClientWindow()); }
  // A 100 x 50 mm label with two rectangles, offset across and down, both selected.
  static std::vector<TObject*> SelectTwoRectangles(TLabel& label) {
    label.GetSettings().LabelSizeX = 10000;
    label.GetSettings().LabelSizeY = 5000;
    std::vector<TObject*> objects;
    for (int i = 0; i < 2; ++i) {
      TObject* o = CreateObjectOfKind(&label, KindRectangle, static_cast<uint32_t>(i + 1));
      o->Rect = RECT{1000 + 2000 * i, 500 + 700 * i, 2000 + 2000 * i, 1000 + 700 * i};
      o->SetupUnits();
      label.AddObject(std::unique_ptr<TObject>(o), false);
      label.GetSelection().Add(o);
      objects.push_back(o);
    }
    return objects;
  }
  // A database look-up with one field on the label.
  TSeekOperator* AddConnection(TLabel& label, const std::string& name, bool fieldInUse) {
    auto f = std::make_unique<TSeekOperator>(&label, 1);
    f->SetName(name);
    auto* field = new TVar(&label, 7);
    field->LongName = "Customer";
    field->UseCount = fieldInUse ? 1 : 0;
    label.GetVars()->Add(field);
    f->AddOutput(field);
    TSeekOperator* raw = f.get();
    label.Functions.Add(std::move(f));
    return raw;
  }
  TCommandEnabler Query(TWindow* w, UINT id) {
    TCommandEnabler ce(id, w->GetHandle());
    w->SendMessage(WM_COMMAND_ENABLE, reinterpret_cast<WPARAM>(&ce), 0);
    return ce;
  }

  TApplication app{"test"};
  kadroClient* client = nullptr;
  TKadroFrame* frame = nullptr;
  std::vector<std::unique_ptr<kadroDocument>> docs;
  std::vector<std::string> boxes;
};

TEST_F(ControlBarTest, TheDatabaseBarListsTheActiveLabelsConnection) {
  EXPECT_FALSE(Query(frame->DBBar, 402).Enabled);  // routed through the frame: no label window
  kadroChild* child = Open();
  AddConnection(*child->Label, "Customers", false);
  EXPECT_TRUE(Query(frame->DBBar, 402).Enabled);
  EXPECT_EQ(tb::KBarsState().databases, (std::vector<std::string>{"Customers"}));
  EXPECT_EQ(tb::KBarsState().databaseSelection, "Customers");
  EXPECT_TRUE(Query(frame->DBBar, 503).Enabled);

  child->Destroy();
  EXPECT_FALSE(Query(frame->DBBar, 506).Enabled);
  EXPECT_TRUE(tb::KBarsState().databases.empty());
  EXPECT_EQ(frame->DBBar->ShownDatabase, nullptr);
}

TEST_F(ControlBarTest, RemovingAConnectionInUseReportsAndKeepsIt) {
  kadroChild* child = Open();
  TLabel& label = *child->Label;
  AddConnection(label, "Customers", true);
  Query(frame->DBBar, 506);
  frame->DBBar->SendMessage(WM_COMMAND, 503, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(label.Functions.Size(), 1u);
  EXPECT_EQ(label.GetVars()->Size(), 1u);
  EXPECT_FALSE(docs[0]->IsDirty());

  label.GetVars()->operator[](0)->UseCount = 0;
  frame->DBBar->SendMessage(WM_COMMAND, 503, 0);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(label.Functions.Size(), 0u);
  EXPECT_EQ(label.GetVars()->Size(), 0u);
  EXPECT_TRUE(docs[0]->IsDirty());
  EXPECT_TRUE(tb::KBarsState().databases.empty());
  EXPECT_EQ(tb::KBarsState().databaseIndex, -1);
  EXPECT_FALSE(Query(frame->DBBar, 503).Enabled);
}

TEST_F(ControlBarTest, AlignButtonsNeedASelection) {
  EXPECT_FALSE(Query(frame->AlignBar, 170).Enabled);
  kadroChild* child = Open();
  EXPECT_FALSE(Query(frame->AlignBar, 170).Enabled);
  TObject* o = CreateObjectOfKind(child->Label, KindRectangle, 1);
  o->Rect = RECT{0, 0, 100, 100};
  child->Label->AddObject(std::unique_ptr<TObject>(o), false);
  child->Label->GetSelection().Add(o);
  EXPECT_TRUE(Query(frame->AlignBar, 170).Enabled);
  EXPECT_TRUE(Query(frame->AlignBar, 173).Enabled);
}

// A label window that refuses editing (layout mode, an edit-locked label) gets nothing from the
// bars: the Align bar neither offers nor runs its commands, the Database bar offers no new
// connection and runs none, nor removes the label's, and the Text bar offers and lists no fonts
// for it.
TEST_F(ControlBarTest, TheBarsLeaveAWindowThatRefusesEditingAlone) {
  kadroChild* child = Open();
  TLabel& label = *child->Label;
  const std::vector<TObject*> objects = SelectTwoRectangles(label);
  AddConnection(label, "Customers", false);
  struct Case {
    const char* name;
    std::function<void(bool)> refuse;
  } const cases[] = {
      {"layout mode", [&](bool on) { ViewOf(child)->LayoutMode = on ? 1 : 0; }},
      {"edit lock", [&](bool on) { label.GetSettings().Locked = on; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text bar follows the window and lists fonts for it.
    ASSERT_TRUE(Query(frame->TextBar, 301).Enabled);
    ASSERT_EQ(frame->TextBar->CurrentView, child);
    tb::KBarsTextBarAddFont("Stand-in face", 0);
    ASSERT_TRUE(Query(frame->DBBar, 506).Enabled);
    ASSERT_TRUE(Query(frame->DBBar, 503).Enabled);
    c.refuse(true);
    // Asked first, before the bar has looked at the window again: nothing is removed.
    EXPECT_FALSE(Query(frame->DBBar, 503).Enabled);
    frame->DBBar->SendMessage(WM_COMMAND, 503, 0);
    EXPECT_EQ(label.Functions.Size(), 1u) << "the connection was removed";
    EXPECT_FALSE(Query(frame->AlignBar, 170).Enabled);
    EXPECT_FALSE(Query(frame->AlignBar, 173).Enabled);
    const RECT before = objects[1]->Rect;
    frame->AlignBar->SendMessage(WM_COMMAND, 173, 0);
    EXPECT_EQ(objects[1]->Rect, before) << "Align moved an object";
    EXPECT_FALSE(Query(frame->DBBar, 506).Enabled);
    frame->DBBar->SendMessage(WM_COMMAND, 506, 0);
    EXPECT_EQ(label.Functions.Size(), 1u) << "a connection was made";
    EXPECT_FALSE(Query(frame->TextBar, 301).Enabled);
    EXPECT_EQ(frame->TextBar->CurrentView, nullptr);
    EXPECT_TRUE(tb::KBarsState().fonts.empty()) << "the text bar kept its fonts";
    c.refuse(false);
    EXPECT_TRUE(Query(frame->AlignBar, 170).Enabled);
    EXPECT_TRUE(Query(frame->DBBar, 506).Enabled);
    EXPECT_TRUE(Query(frame->TextBar, 301).Enabled);
  }
}

// A new database connection runs windows of its own (its wizard); answered, the label window it
// was made for is made active again.
TEST_F(ControlBarTest, ANewConnectionGivesTheLabelWindowBackItsActivation) {
  kadroChild* child = Open();
  std::vector<HWND> activated;
  SetLabelWindowHooks(TLabelWindowHooks{nullptr, [&](HWND w) { activated.push_back(w); }});
  SetDialogResponder([](TWindow&) { return IDCANCEL; });
  ASSERT_TRUE(Query(frame->DBBar, 506).Enabled);
  frame->DBBar->SendMessage(WM_COMMAND, 506, 0);
  SetDialogResponder(nullptr);
  SetLabelWindowHooks({});
  EXPECT_EQ(activated, std::vector<HWND>{child->GetHandle()});
}

// The bars' buttons say what their commands offer from the frame's start, before any idle
// moment (a message shown first must not find them all looking usable); later passes call the
// library only when an answer changed.
TEST_F(ControlBarTest, ABarsButtonPassSendsItsOwnRecords) {
  for (int id = 170; id <= 177; ++id) {
    ASSERT_EQ(tb::KBarsState().buttons.count(id), 1u) << id;
    EXPECT_FALSE(tb::KBarsState().buttons.at(id).first) << id;
  }
  kadroChild* child = Open();
  TExBarWindow* bar = frame->AlignBar;
  bar->PassToggle = false;
  const int calls = tb::KBarsState().buttonUpdateCalls;
  bar->IdleAction(0);  // a label without a selection: nothing to align still
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, calls);

  TObject* o = CreateObjectOfKind(child->Label, KindRectangle, 1);
  o->Rect = RECT{0, 0, 100, 100};
  child->Label->AddObject(std::unique_ptr<TObject>(o), false);
  child->Label->GetSelection().Add(o);
  bar->IdleAction(0);  // the idle period without a pass
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, calls);
  bar->IdleAction(0);
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, calls + 1);
  EXPECT_TRUE(tb::KBarsState().buttons.at(170).first);
  bar->IdleAction(0);
  bar->IdleAction(0);
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, calls + 1);
}

TEST_F(ControlBarTest, AProgramStartedForAutomationRunsNoButtonPasses) {
  Open();
  const bool before = DeskTop.AutomationLaunch;
  DeskTop.AutomationLaunch = true;
  const int calls = tb::KBarsState().buttonUpdateCalls;
  for (int period = 0; period < 2; ++period) {
    frame->IdleAction(0);
    frame->AlignBar->IdleAction(0);
  }
  DeskTop.AutomationLaunch = before;
  EXPECT_EQ(tb::KBarsState().buttonUpdateCalls, calls);
}

}  // namespace

namespace {

TEST_F(ControlBarTest, AlignCommandsLineUpTheSelection) {
  kadroChild* child = Open();
  TLabel& label = *child->Label;
  const std::vector<TObject*> objects = SelectTwoRectangles(label);
  Query(frame->AlignBar, 170);
  frame->AlignBar->SendMessage(WM_COMMAND, 173, 0);  // left edges
  EXPECT_EQ(objects[0]->Rect.left, objects[1]->Rect.left);
  EXPECT_EQ(objects[1]->Rect.top, 1200);  // only across
  EXPECT_TRUE(docs[0]->IsDirty());

  // With Ctrl held the label is the reference: the tops go to its top.
  kadro::platform::SetKeyState(VK_CONTROL, true);
  frame->AlignBar->SendMessage(WM_COMMAND, 170, 0);
  kadro::platform::SetKeyState(VK_CONTROL, false);
  EXPECT_EQ(objects[0]->Rect.top, objects[1]->Rect.top);
  EXPECT_EQ(objects[0]->Rect.top, 0);
}

}  // namespace

#include "designwin/kadroView.h"
#include "platform/framework/TScroller.h"

namespace {

// An align command chosen in the menu bar reaches the label window, which hands it to the
// Align bar: the selection lines up as with the bar's own button.
TEST_F(ControlBarTest, AnAlignCommandFromTheMenuReachesTheAlignBarThroughTheLabelWindow) {
  docs.push_back(std::make_unique<kadroDocument>());
  kadroDocument& doc = *docs.back();
  auto* child = new kadroChild(*client, "label");
  child->Attr.W = 900, child->Attr.H = 600;
  child->Create();
  auto* view = new kadroView(doc, child);
  view->Create();
  child->AttachLabelView(*view);
  child->Layout(true);
  client->ActivateChild(child);
  TLabel& label = *doc.GetLabel();
  const std::vector<TObject*> objects = SelectTwoRectangles(label);
  Query(frame, 170);
  EXPECT_TRUE(Query(frame, 174).Enabled);
  // The window scrolled to show the objects, near its corner.
  const RECT before = label.GetSelectionRect(true);
  TScroller* scroller = view->GetScroller();
  ASSERT_NE(scroller, nullptr);
  scroller->XPos = (before.left - 50) / scroller->XUnit;
  scroller->YPos = (before.top - 50) / scroller->YUnit;
  view->UpdateWindow();
  view->SendMessage(WM_COMMAND, 174, 0);  // right edges
  EXPECT_EQ(objects[0]->Rect.right, objects[1]->Rect.right);
  EXPECT_EQ(objects[1]->Rect.top, 1200);
  EXPECT_TRUE(doc.IsDirty());
  // What the window repaints covers the objects where they now show.
  const POINT o = view->GetScrollOffset();
  ASSERT_TRUE(o.x != 0 || o.y != 0);
  const RECT moved = label.GetSelectionRect(true);
  RECT update{};
  ASSERT_TRUE(view->GetUpdateRect(update));
  EXPECT_LE(update.left, moved.left - o.x);
  EXPECT_LE(update.top, moved.top - o.y);
  EXPECT_GE(update.right, moved.right - o.x);
  EXPECT_GE(update.bottom, moved.bottom - o.y);
}

}  // namespace
