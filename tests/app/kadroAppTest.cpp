/*
 * Drives the application object through its message queue and checks help mode, context help,
 * closing and document templates. Key states are set by hand and messages are posted and pumped,
 * while a dialog responder notes each dialog's resource id and cancels it, so no test waits for a
 * person. Where a test asks for it, help calls go to a recording viewer, and a command is then
 * judged by whether it left a dialog id or a help entry. Several switches involved are globals,
 * which the fixture puts back after each test.
 */
#include "app/StartFlags.h"
#include "services/TDeskTop.h"
#include "app/kadroApp.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TCursor.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TMenu.h"
#include "platform/filelib/DocFileLibrary.h"
#include "platform/utility/THelpDialog.h"
#include "services/Help.h"
#include "tests/support/KadroFixture.h"

namespace {

class kadroAppTest : public kadro::test::KadroTest {
 protected:
  void SetUp() override {
    KadroTest::SetUp();
    DeskTop = TDeskTop();
    SetDialogResponder([this](TWindow& w) {
      // The cast to a reference throws if a window other than a TDialog arrives here, so an
      // unexpected kind of window can't pass unnoticed.
      dialogs_.push_back(static_cast<int>(dynamic_cast<TDialog&>(w).GetResId()));
      return IDCANCEL;
    });
  }
  void TearDown() override {
    // The recording viewer and the dialog responder both capture this fixture, so they are dropped
    // before it goes. Key states and the armed flag are cleared as well, or the next test would
    // start with a key held or help waiting.
    HtmlHelpDll.reset();
    kadro::platform::SetKeyState(VK_F1, false);
    SetDialogResponder(nullptr);
    kadro::platform::SetKeyState(VK_SHIFT, false);
    ContextHelpArmed = false;
    DeskTop = TDeskTop();
    KadroTest::TearDown();
  }
  // Posts to no particular window and pumps at once, so the effect can be checked as soon as this
  // returns. Keys that depend on a window's accelerator table are posted with that window's handle
  // instead.
  void Post(UINT msg, WPARAM wp) {
    app_.Post(TMsg{0, msg, wp, 0});
    app_.PumpWaitingMessages();
  }
  // Help goes to a viewer that notes each call as "command:data".
  void RecordHelp() {
    HtmlHelpDll = std::make_unique<THtmlHelpDll>([this](HWND, const std::string&, UINT command, uintptr_t data) {
      help_.push_back(std::to_string(command) + ":" + std::to_string(data));
      return true;
    });
  }
  kadroApp app_;
  std::vector<int> dialogs_;
  std::vector<std::string> help_;
};

TEST_F(kadroAppTest, ShiftF1TurnsTheNextCommandIntoHelpAndEscapeLeavesHelpMode) {
  // The plain case first: outside help mode command 2009 opens dialog 22001, which gives the later
  // counts their meaning.
  Post(WM_COMMAND, 2009);
  EXPECT_EQ(dialogs_, (std::vector<int>{22001}));

  kadro::platform::SetKeyState(VK_SHIFT, true);
  Post(WM_KEYDOWN, VK_F1);
  Post(WM_KEYUP, VK_F1);
  // Shift is released before the command, so it is the mode and not the held key that diverts it.
  kadro::platform::SetKeyState(VK_SHIFT, false);
  EXPECT_TRUE(app_.HelpMode);
  Post(WM_COMMAND, 2009);
  EXPECT_EQ(dialogs_.size(), 1u);  // the about box did not open
  EXPECT_FALSE(app_.HelpMode);

  kadro::platform::SetKeyState(VK_SHIFT, true);
  Post(WM_KEYDOWN, VK_F1);
  Post(WM_KEYUP, VK_F1);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  Post(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(app_.HelpMode);
  // Escape ended the mode without using up a command, so this one runs and the dialog count rises
  // from 1 to 2.
  Post(WM_COMMAND, 2009);
  EXPECT_EQ(dialogs_.size(), 2u);
}

TEST_F(kadroAppTest, ArmedContextHelpAnswersTheAboutCommandWithItsTopicInsteadOfTheBox) {
  RecordHelp();
  // Sets the flag directly, without Shift+F1. It serves one command and is then cleared, and the
  // command's number becomes the help topic.
  ContextHelpArmed = true;
  Post(WM_COMMAND, 2009);
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_FALSE(ContextHelpArmed);
  EXPECT_EQ(help_, (std::vector<std::string>{std::to_string(HH_HELP_CONTEXT) + ":2009"}));
}

TEST_F(kadroAppTest, HelpModeShowsItsPointerUntilItEndsAndAnswersTheCommandWithItsTopic) {
  RecordHelp();
  // A real main window is needed here: the idle messages and the accelerator keys below are
  // addressed to its handle.
  app_.SetMainWindow(std::make_unique<TFrameWindow>(nullptr, "main"));
  app_.GetMainWindow()->Create();
  kadro::platform::SetKeyState(VK_SHIFT, true);
  Post(WM_KEYDOWN, VK_F1);
  Post(WM_KEYUP, VK_F1);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  ASSERT_TRUE(app_.HelpMode);
  // The pointer of help mode: the program's picture, not a standard shape.
  EXPECT_NE(TCursor::Current().Picture(), nullptr);
  Post(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(app_.HelpMode);
  EXPECT_EQ(TCursor::Current().Picture(), nullptr);
  EXPECT_EQ(TCursor::Current().StandardId(), IDC_ARROW);
  EXPECT_TRUE(help_.empty());

  // F1 held while a menu waits: help mode, and the menu's item is chosen with Enter; the
  // command it sends opens its topic.
  kadro::platform::SetKeyState(VK_F1, true);
  // Two idle messages stand for a menu that goes on waiting while F1 is held; the second must not
  // produce another Enter.
  app_.Post(TMsg{app_.GetMainWindow()->GetHandle(), WM_ENTERIDLE, MSGF_MENU, 0});
  app_.Post(TMsg{app_.GetMainWindow()->GetHandle(), WM_ENTERIDLE, MSGF_MENU, 0});
  std::vector<WPARAM> keys;
  // Handling a message may queue another, so the queue is pumped in rounds, with a limit of four
  // so that a message that keeps returning can't hang the test.
  for (int round = 0; round < 4 && app_.QueueSize() > 0; ++round)
    app_.PumpWaitingMessagesFor([&](const TMsg& m) {
      if (m.message == WM_KEYDOWN) keys.push_back(m.wParam);
      return true;
    });
  kadro::platform::SetKeyState(VK_RETURN, false);
  EXPECT_TRUE(app_.HelpMode);
  EXPECT_EQ(keys, std::vector<WPARAM>{VK_RETURN}) << "one Enter, however long the menu waits";
  kadro::platform::SetKeyState(VK_F1, false);
  Post(WM_COMMAND, 24337);
  EXPECT_FALSE(app_.HelpMode);
  EXPECT_EQ(help_, (std::vector<std::string>{std::to_string(HH_HELP_CONTEXT) + ":24337"}));

  // A command's key in help mode is answered the same way; out of help mode it runs.
  std::vector<UINT> ran;
  // Ctrl+O now stands for command 2009, so the same key can be tried in help mode and out of it.
  app_.GetMainWindow()->SetAcceleratorTable(
      std::make_unique<TAccelerators>(std::vector<kadro::platform::AcceleratorEntry>{{'O', true, false, false, 2009}}));
  kadro::platform::SetKeyState(VK_SHIFT, true);
  Post(WM_KEYDOWN, VK_F1);
  Post(WM_KEYUP, VK_F1);
  kadro::platform::SetKeyState(VK_SHIFT, false);
  kadro::platform::SetKeyState(VK_CONTROL, true);
  app_.Post(TMsg{app_.GetMainWindow()->GetHandle(), WM_KEYDOWN, 'O', 0});
  app_.PumpWaitingMessages();
  EXPECT_FALSE(app_.HelpMode);
  EXPECT_EQ(help_.back(), std::to_string(HH_HELP_CONTEXT) + ":2009");
  EXPECT_EQ(dialogs_.size(), 0u) << "the about box did not open";
  // The key before this ended help mode, so the same key now reaches the command and opens the
  // box.
  app_.Post(TMsg{app_.GetMainWindow()->GetHandle(), WM_KEYDOWN, 'O', 0});
  app_.PumpWaitingMessages();
  kadro::platform::SetKeyState(VK_CONTROL, false);
  kadro::platform::SetKeyState('O', false);
  EXPECT_EQ(dialogs_, (std::vector<int>{22001}));
  app_.DeleteMainWindow();
}

// F1 in the about box opens the box's own topic; F1 anywhere else opens the contents.
TEST_F(kadroAppTest, F1InTheAboutBoxOpensItsTopic) {
  RecordHelp();
  // The dialogs' help goes to the program's help, as the start sets it up.
  THelpDialog::SetHelpHandler([](unsigned topic) { ShowHelp(0, HELP_CONTEXT, topic); });
  // Replaces the fixture's responder, so dialogs_ stays empty here. F1 is posted to the box's own
  // handle and pumped while the box is still open, then the box closes with OK.
  SetDialogResponder([this](TWindow& w) {
    app_.Post(TMsg{w.GetHandle(), WM_KEYDOWN, VK_F1, 0});
    app_.PumpWaitingMessages();
    return IDOK;
  });
  Post(WM_COMMAND, 2009);
  // The box is closed by now, so this F1 asks for the contents. The expected list holds both calls
  // in order: topic 22000 from the box, then the contents.
  Post(WM_KEYDOWN, VK_F1);
  EXPECT_EQ(help_, (std::vector<std::string>{std::to_string(HH_HELP_CONTEXT) + ":22000",
                                             std::to_string(HH_DISPLAY_TOC) + ":0"}));
  THelpDialog::SetHelpHandler(nullptr);
}

TEST_F(kadroAppTest, ClosingEndsTheHelpThatWasUsed) {
  RecordHelp();
  Post(WM_COMMAND, 2001);
  EXPECT_TRUE(app_.HelpUsed);
  EXPECT_TRUE(app_.CanClose());
  // Only the last help entry is compared: closing must end with the call that shuts the help
  // windows.
  EXPECT_EQ(help_.back(), std::to_string(HH_CLOSE_ALL) + ":0");
}

// The label-file library keeps the main window as its dialogs' parent: the application that goes
// takes that with it.
TEST_F(kadroAppTest, TheLabelFileLibraryIsReleasedWithTheApplication) {
  namespace lib = kadro::platform::filelib;
  {
    // A second application in its own scope, so that its destructor runs before the checks below.
    // The parent 7 is no real window; it only has to differ from the 0 expected afterwards.
    kadroApp app;
    lib::Init(6, 1, u"");
    lib::KSetParent(HWND(7));
    ASSERT_TRUE(lib::IsInitialised());
  }
  EXPECT_FALSE(lib::IsInitialised());
  EXPECT_EQ(lib::CurrentParent(), HWND{0});
}

TEST_F(kadroAppTest, APrintRunInProgressRefusesEveryClose) {
  // A count above zero blocks closing, and the same application agrees to close once the count is
  // back to 0.
  app_.PrintRunCount = 1;
  EXPECT_FALSE(app_.CanClose());
  app_.PrintRunCount = 0;
  EXPECT_TRUE(app_.CanClose());
}

TEST_F(kadroAppTest, TheDocumentManagerMatchesOnlyTheLabelTemplateByDefault) {
  TDocManager* dm = app_.GetDocManager();
  ASSERT_NE(dm, nullptr);
  // Stops the test here if the count differs, so that the index below is valid. Three templates
  // are registered, yet only the first answers to a file name: .lbt and .stk find none.
  ASSERT_EQ(dm->GetTemplates().size(), 3u);
  EXPECT_EQ(dm->MatchTemplate("shelf.lbl"), dm->GetTemplates()[0]);
  EXPECT_EQ(dm->MatchTemplate("shelf.lbt"), nullptr);
  EXPECT_EQ(dm->MatchTemplate("shelf.stk"), nullptr);
}

}  // namespace
