/*
 * Checks how a command, an enabler question or a child's notification finds its handler through
 * response tables. The test windows and the test application share some command ids and differ in
 * others, and their handlers append labels to one global list, so its content and order show which
 * table answered. A window's own table comes first, then its base's, and the application comes
 * last; a frame lets its client or active child's view answer. Fixture setup empties the list
 * before each test.
 */
#include "platform/framework/TControl.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TMDIClient.h"
#include "tests/platform/framework/FrameworkFixture.h"

namespace {

std::vector<std::string> calls;

// Its enabler for 100 says no while TDerived's says yes and sets a check, so one answer is enough
// to tell which of the two was asked.
class TBase : public TWindow {
  DECLARE_RESPONSE_TABLE(TBase);

 public:
  explicit TBase(TWindow* parent = nullptr) : TWindow(parent) {}
  void CmShared() { calls.push_back("base.shared"); }
  void CmBaseOnly() { calls.push_back("base.only"); }
  void CeShared(TCommandEnabler& ce) { ce.Enable(false); }
};

DEFINE_RESPONSE_TABLE1(TBase, TWindow)
  EV_COMMAND_AND_ENABLE(100, CmShared, CeShared),
  EV_COMMAND(200, CmBaseOnly),
END_RESPONSE_TABLE;

class TDerived : public TBase {
  DECLARE_RESPONSE_TABLE(TDerived);

 public:
  explicit TDerived(TWindow* parent = nullptr) : TBase(parent) {}
  void CmShared() { calls.push_back("derived.shared"); }
  void CeShared(TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(BF_CHECKED);
  }
  void CmOwn() { calls.push_back("derived.own"); }
  void ListChanged() { calls.push_back("list.selchange"); }
  void OkClicked() { calls.push_back("ok.command"); }
};

// Row 100 repeats an id of the base table on purpose, to shadow it. The notification row needs
// both the control id 11 and the code LBN_SELCHANGE to match.
DEFINE_RESPONSE_TABLE1(TDerived, TBase)
  EV_COMMAND_AND_ENABLE(100, CmShared, CeShared),
  EV_COMMAND(300, CmOwn),
  EV_CHILD_NOTIFY(11, LBN_SELCHANGE, ListChanged),
  EV_COMMAND(IDOK, OkClicked),
END_RESPONSE_TABLE;

class TAppWithCommand : public TApplication {
  DECLARE_RESPONSE_TABLE(TAppWithCommand);

 public:
  void CmApp() { calls.push_back("app"); }
};

// Id 400 stands in no window table here, so the label "app" proves that the command went past the
// windows.
DEFINE_RESPONSE_TABLE1(TAppWithCommand, TApplication)
  EV_COMMAND(400, CmApp),
END_RESPONSE_TABLE;

class ResponseTableTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The list is global and would otherwise carry labels from one test into the next.
    calls.clear();
  }
};

TEST_F(ResponseTableTest, OwnTableIsSearchedBeforeTheBaseTable) {
  TAppWithCommand app;
  TDerived w;
  w.Create();
  // 100 stops at the derived row, 200 misses there and is found in the base table, 300 is the
  // derived class's own, 400 gets as far as the application, and 999 leaves no label.
  for (UINT id : {100u, 200u, 300u, 400u, 999u}) w.SendMessage(WM_COMMAND, id);
  EXPECT_EQ(calls, (std::vector<std::string>{"derived.shared", "base.only", "derived.own", "app"}));

  TBase base;
  base.Create();
  calls.clear();
  base.SendMessage(WM_COMMAND, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"base.shared"}));
}

TEST_F(ResponseTableTest, EnablersAnswerAlongTheCommandRoute) {
  TAppWithCommand app;
  TFrameWindow frame(nullptr, "frame", new TDerived);
  frame.Create();
  struct Case {
    UINT id;
    bool enabled;
    int checked;
  };
  // 100: the derived enabler wins over the base's; 200: no enabler, a handler on the route;
  // 400: handled by the application; 999: nobody handles it.
  const Case cases[] = {{100, true, BF_CHECKED}, {200, true, 0}, {300, true, 0}, {400, true, 0}, {999, false, 0}};
  for (const auto& c : cases) {
    // The question is put to the frame, but the answers for 100, 200 and 300 come from the tables
    // of its client window.
    const TCommandEnabler ce = frame.QueryCommand(c.id);
    EXPECT_EQ(ce.Enabled, c.enabled) << c.id;
    EXPECT_EQ(ce.Checked, c.checked) << c.id;
  }
}

// An enabler that keeps its own record of the answer (a toolbar button's) is told through Enable
// also when the answer comes from the route: a command nobody handles any more (its window
// closed) must grey the button, not leave the last answer standing.
TEST_F(ResponseTableTest, AnEnablerWithARecordIsToldTheRoutesAnswer) {
  TAppWithCommand app;
  TFrameWindow frame(nullptr, "frame", new TDerived);
  frame.Create();
  struct TRecording : TCommandEnabler {
    using TCommandEnabler::TCommandEnabler;
    void Enable(bool on) override {
      TCommandEnabler::Enable(on);
      told = on ? 1 : 0;
    }
    // Stays -1 if Enable is not called, so an enabler that was told nothing cannot pass for one
    // told false.
    int told = -1;
  };
  for (const auto& [id, expected] : {std::pair{200u, 1}, std::pair{400u, 1}, std::pair{999u, 0}}) {
    TRecording ce(id);
    // The enabler travels as a pointer in WPARAM. A sent message is handled before SendMessage
    // returns, so the local object outlives its use.
    frame.SendMessage(WM_COMMAND_ENABLE, reinterpret_cast<WPARAM>(&ce), 0);
    EXPECT_EQ(ce.told, expected) << id;
    EXPECT_FALSE(ce.IsHandled()) << id << ": no enabler answered it";
  }
}

TEST_F(ResponseTableTest, IdleProcessingUpdatesTheShownMenuFromTheEnablers) {
  TAppWithCommand app;
  const std::string folder = InHome("module");
  WriteFile(folder + "/menus.txt",
            "MENU 1\n  POPUP \"&Edit\"\n    ITEM 100 \"Shared\"\n    ITEM 999 \"Nobody\"\n  END\n  ITEM 400 \"App\"\nEND\n");
  TModule module("test", std::make_shared<kadro::platform::ResourceModule>(
                             kadro::platform::ResourceModule::FromFolder(folder, "TST")));
  auto* frame = new TFrameWindow(nullptr, "frame", new TDerived, false, &module);
  app.SetMainWindow(frame);
  ASSERT_TRUE(frame->AssignMenu(1));
  frame->Create();
  TMenu* menu = frame->GetMenu();
  // A hidden main window (a program serving automation) is not brought up to date: nobody sees it.
  ASSERT_FALSE(app.IdleAction(0));
  EXPECT_TRUE(menu->FindItem(999)->enabled);
  // Showing the frame is what lets the next idle pass ask the enablers: 100 gains its check mark,
  // 999 turns grey for want of a handler, and 400 stays enabled through the application.
  frame->ShowWindow(SW_SHOW);
  ASSERT_FALSE(app.IdleAction(0));
  EXPECT_TRUE(menu->FindItem(100)->enabled);
  EXPECT_EQ(menu->FindItem(100)->checked, BF_CHECKED);
  EXPECT_FALSE(menu->FindItem(999)->enabled);
  EXPECT_TRUE(menu->FindItem(400)->enabled);
  // The ids come in menu order with the popup's items in place, and the popup itself adds none.
  EXPECT_EQ(menu->CommandIds(), (std::vector<UINT>{100, 999, 400}));
}

TEST_F(ResponseTableTest, ChildNotificationsGoByControlIdAndCode) {
  TApplication app;
  TDerived w;
  auto* list = new TListBox(&w, 11);
  auto* other = new TListBox(&w, 12);
  auto* ok = new TButton(&w, IDOK, "OK");
  // Creating the parent also creates the three controls that were attached to it before.
  w.Create();
  list->AddString("a");
  list->Pick(0);
  other->AddString("b");
  other->Pick(0);  // no row for control 12
  ok->Click();
  ok->EnableWindow(false);
  ok->Click();  // a disabled button says nothing
  EXPECT_EQ(calls, (std::vector<std::string>{"list.selchange", "ok.command"}));
}

TEST_F(ResponseTableTest, MDIFrameRoutesCommandsToTheActiveChildsViewFirst) {
  TApplication app;
  auto* client = new TMDIClient;
  TDecoratedMDIFrame frame("frame", 0, *client);
  frame.Create();
  auto* view1 = new TDerived;
  auto* view2 = new TBase;
  auto* child1 = new TMDIChild(*client, "one", view1);
  auto* child2 = new TMDIChild(*client, "two", view2);
  child1->Create();
  child2->Create();
  // The child created last is the active one, so the first command 100 reaches view2, a plain
  // TBase.
  EXPECT_EQ(client->GetActiveMDIChild(), child2);
  frame.SendMessage(WM_COMMAND, 100);
  client->SendMessage(WM_MDIACTIVATE, child1->GetHandle());
  EXPECT_EQ(client->GetActiveMDIChild(), child1);
  frame.SendMessage(WM_COMMAND, 100);
  EXPECT_EQ(calls, (std::vector<std::string>{"base.shared", "derived.shared"}));

  // Deleting the active child must hand activation to the one that remains.
  delete child1;
  EXPECT_EQ(client->GetActiveMDIChild(), child2);
}

}  // namespace
