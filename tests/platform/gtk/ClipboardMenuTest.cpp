// The clipboard shared with other programs (xclip reads what we copy and gives us what it
// copies) and menus of the menu bar chosen with the keyboard while they are open.
#include "platform/framework/TClipboard.h"
#include "platform/framework/TModule.h"
#include "platform/resources/ResourceScript.h"
#include "tests/platform/gtk/GtkFixture.h"

#include <signal.h>

namespace {

using kadro::test::GtkTest;

using ClipboardTest = GtkTest;

TEST_F(ClipboardTest, OtherProgramsReadTextPicturesAndRegisteredFormatsWeCopy) {
  const UINT mine = RegisterClipboardFormat("Kadro Objects");
  const std::string objects("\x01\x00\x02objects\xFF", 11);
  const std::string png("\x89PNG\r\n\x1a\n fake picture", 22);
  {
    TClipboard cb;
    cb.EmptyClipboard();
    cb.SetClipboardData(CF_UNICODETEXT, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    cb.SetClipboardData(mine, objects);
    cb.SetClipboardData(CF_BITMAP, png);
  }
  std::string out;
  EXPECT_EQ(Run("xclip -selection clipboard -o -t UTF8_STRING", &out), 0);
  EXPECT_EQ(out, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
  EXPECT_EQ(Run("xclip -selection clipboard -o -t 'Kadro Objects'", &out), 0);
  EXPECT_EQ(out, objects);
  EXPECT_EQ(Run("xclip -selection clipboard -o -t image/png", &out), 0);
  EXPECT_EQ(out, png);
  EXPECT_EQ(Run("xclip -selection clipboard -o -t TARGETS", &out), 0);
  EXPECT_NE(out.find("Kadro Objects"), std::string::npos) << out;
}

TEST_F(ClipboardTest, WhatAnotherProgramCopiesIsPastedHere) {
  {
    TClipboard cb;
    cb.EmptyClipboard();
    cb.SetClipboardData(CF_UNICODETEXT, "ours");
  }
  // xclip stays in the background to serve what it copied.
  ASSERT_EQ(Run("printf 'from \\342\\202\\254 outside' | xclip -selection clipboard -i >/dev/null 2>&1"), 0);
  ASSERT_TRUE(WaitFor([] { return !TClipboard::Contents().ours; })) << "we never heard that we lost the clipboard";
  TClipboard cb;
  EXPECT_EQ(cb.GetClipboardData(CF_UNICODETEXT), "from \xE2\x82\xAC outside");
  EXPECT_FALSE(cb.IsClipboardFormatAvailable(RegisterClipboardFormat("Kadro Objects")));
  const UINT mine = RegisterClipboardFormat("Kadro Objects");
  ASSERT_EQ(Run("printf 'abc' | xclip -selection clipboard -i -t 'Kadro Objects' >/dev/null 2>&1"), 0);
  EXPECT_TRUE(WaitFor([&] { return TClipboard().GetClipboardData(mine) == std::string("abc"); }));
}

// Every copy while the clipboard is still ours replaces what other programs read (the toolkit
// clears the offer it replaces while the new one is made: that is no loss of the clipboard).
TEST_F(ClipboardTest, EveryCopyOfTheSessionReachesOtherPrograms) {
  for (const char* copied : {"first", "second", "third"}) {
    {
      TClipboard cb;
      cb.EmptyClipboard();
      cb.SetClipboardData(CF_UNICODETEXT, copied);
    }
    EXPECT_EQ(TClipboard().GetClipboardData(CF_UNICODETEXT), std::string(copied));
    std::string out;
    EXPECT_EQ(Run("xclip -selection clipboard -o -t UTF8_STRING", &out), 0) << copied;
    EXPECT_EQ(out, copied);
  }
}

// What the clipboard offers is asked once, when its owner changes: an owner that no longer
// answers still counts as offering what it offered, and the next owner's offer replaces it.
TEST_F(ClipboardTest, WhatTheClipboardOffersIsKnownFromItsOwnersNotice) {
  const UINT mine = RegisterClipboardFormat("Kadro Objects");
  {
    TClipboard cb;
    cb.EmptyClipboard();
    cb.SetClipboardData(CF_UNICODETEXT, "ours");
  }
  // xclip stays in the foreground of its shell, which names it; it goes with the test.
  struct TOwners {
    std::vector<int> pids;
    ~TOwners() {
      for (const int pid : pids) {
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGTERM);
      }
    }
  } owners;
  const auto copy = [&](const std::string& target) {
    std::string pid;
    Run("printf 'abc' | xclip -quiet -selection clipboard -i" + target + " >/dev/null 2>&1 & echo $!", &pid);
    owners.pids.push_back(std::stoi(pid));
    return owners.pids.back();
  };
  const int text = copy("");
  ASSERT_TRUE(WaitFor([] { return !TClipboard::Contents().ours; }));
  ASSERT_TRUE(WaitFor([] { return TClipboard().IsClipboardFormatAvailable(CF_UNICODETEXT); }));
  ::kill(text, SIGSTOP);
  EXPECT_TRUE(TClipboard().IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(TClipboard().IsClipboardFormatAvailable(mine));
  copy(" -t 'Kadro Objects'");
  EXPECT_TRUE(WaitFor([&] { return TClipboard().IsClipboardFormatAvailable(mine); }));
  EXPECT_FALSE(TClipboard().IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// At start the program has never copied: what another program copied is pasted all the same
// (it used to be read only once the program had copied something and then lost the clipboard).
TEST_F(ClipboardTest, WhatWasCopiedBeforeWeEverCopiedIsPastedHere) {
  TClipboard::Contents() = TClipboard::Store{};
  ASSERT_EQ(Run("printf 'copied first' | xclip -selection clipboard -i >/dev/null 2>&1"), 0);
  EXPECT_TRUE(WaitFor([] { return TClipboard().GetClipboardData(CF_UNICODETEXT) == std::string("copied first"); }));
}

// A frame whose menu answers its own open menu with Return, as a script of the user would.
class TMenuFrame : public TFrameWindow {
  DECLARE_RESPONSE_TABLE(TMenuFrame);

 public:
  TMenuFrame() : TFrameWindow(nullptr, "menus") {
    Attr.X = 100, Attr.Y = 100, Attr.W = 300, Attr.H = 200;
    Attr.Style |= WS_VISIBLE;
  }
  LRESULT EvEnterIdle(WPARAM source, LPARAM) {
    if (source == MSGF_MENU && !answered) {
      answered = true;
      kadro::platform::PostKey(GetHandle(), VK_RETURN, true);
      kadro::platform::PostKey(GetHandle(), VK_RETURN, false);
    }
    return 0;
  }
  LRESULT EvInitMenuPopup(WPARAM, LPARAM) {
    ++popups;
    return 0;
  }
  void CmFirst() {
    ++first;
    mode = 1;
    ctrlAtFirst = kadro::platform::GetKeyState(VK_CONTROL) < 0;
  }
  void CmSecond() {
    ++second;
    mode = 2;
  }
  // The two commands are the two choices of one mode: the enabler checks the chosen one.
  void CeMode(TCommandEnabler& ce) { ce.SetCheck(static_cast<int>(ce.GetId()) - 300 == mode ? 1 : 0); }
  bool answered = false;
  bool ctrlAtFirst = false;
  int popups = 0, first = 0, second = 0, mode = 0;
};

DEFINE_RESPONSE_TABLE1(TMenuFrame, TFrameWindow)
  EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle),
  EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup),
  EV_COMMAND_AND_ENABLE(301, CmFirst, CeMode),
  EV_COMMAND_AND_ENABLE(302, CmSecond, CeMode),
END_RESPONSE_TABLE;

class MenuTest : public GtkTest {
 protected:
  // A frame shown with the menu bar of the menu resource text given (menu 7), ready for clicks.
  // With `answered` no scripted Return is expected.
  TMenuFrame* ShowMenuFrame(const std::string& menus, bool answered) {
    const std::string folder = InHome("module");
    WriteFile(folder + "/menus.txt", menus);
    module_ = std::make_unique<TModule>("test", std::make_shared<kadro::platform::ResourceModule>(
                                                    kadro::platform::ResourceModule::FromFolder(folder, "TST")));
    auto* frame = new TMenuFrame;
    frame->answered = answered;
    frame->SetModule(module_.get());
    if (!frame->AssignMenu(7)) ADD_FAILURE() << "the menu was not built";
    app_->SetMainWindow(frame);
    frame->Create();
    frame->ShowWindow(SW_SHOW);
    if (!WaitFor([&] { return Backend().ClientOriginOnScreen(*frame).has_value(); }))
      ADD_FAILURE() << "the frame did not show";
    return frame;
  }
  std::unique_ptr<TModule> module_;
};

TEST_F(MenuTest, AnOpenMenuSaysItIsIdleAndAPostedReturnChoosesItsItem) {
  TMenuFrame* frame = ShowMenuFrame(
      "MENU 7\n  POPUP \"&File\"\n    ITEM 301 \"&First\"\n    ITEM 302 \"&Second\"\n  END\nEND\n", false);
  ASSERT_FALSE(HasFailure());
  // The menu bar lies just above the client area.
  const POINT origin = *Backend().ClientOriginOnScreen(*frame);
  Run("xdotool mousemove " + std::to_string(origin.x + 20) + " " + std::to_string(origin.y - 12) + " click 1");
  EXPECT_TRUE(WaitFor([&] { return frame->first + frame->second > 0; }));
  EXPECT_TRUE(frame->answered);
  EXPECT_GE(frame->popups, 1);
  EXPECT_EQ(frame->first, 1);
  EXPECT_EQ(frame->second, 0);
  app_->DeleteMainWindow();
}

}  // namespace

namespace {

TEST_F(MenuTest, TheMenuBarChecksTheItemItsEnablerChecksAndMovesTheMarkWithTheChoice) {
  TMenuFrame* frame = ShowMenuFrame(
      "MENU 7\n  POPUP \"&View\"\n    ITEM 301 \"&First\"\n    ITEM 302 \"&Second\"\n  END\nEND\n", true);
  ASSERT_FALSE(HasFailure());
  // Neither is chosen yet: both items were built plain.
  frame->IdleAction(0);
  Backend().Flush(50);
  EXPECT_EQ(Backend().ShownMenuCheck(*frame, 301), false);
  EXPECT_EQ(Backend().ShownMenuCheck(*frame, 302), false);
  // Each choice by the user's click moves the mark to its item, and only there.
  const POINT origin = *Backend().ClientOriginOnScreen(*frame);
  for (const UINT chosen : {302u, 301u, 301u}) {
    frame->SendMessage(WM_COMMAND, chosen, 0);
    frame->IdleAction(0);
    Backend().Flush(50);
    EXPECT_EQ(Backend().ShownMenuCheck(*frame, chosen), true) << chosen;
    EXPECT_EQ(Backend().ShownMenuCheck(*frame, chosen == 301 ? 302 : 301), false) << chosen;
  }
  // Chosen again from the open menu: GTK's own turning of a check item does not take the mark
  // away from the chosen mode.
  Run("xdotool mousemove " + std::to_string(origin.x + 20) + " " + std::to_string(origin.y - 12) + " click 1");
  ASSERT_TRUE(WaitFor([&] { return frame->popups > 0; }));
  Backend().Flush(200);
  Run("xdotool key Down key Return");
  EXPECT_TRUE(WaitFor([&] { return frame->first == 3; }));
  frame->IdleAction(0);
  Backend().Flush(50);
  EXPECT_EQ(Backend().ShownMenuCheck(*frame, 301), true);
  EXPECT_EQ(Backend().ShownMenuCheck(*frame, 302), false);
  EXPECT_EQ(Backend().ShownMenuCheck(*frame, 999), std::nullopt);
  app_->DeleteMainWindow();
}

// Ctrl pressed while the menu is open never reaches our windows (the menu holds the keyboard),
// yet the chosen command sees it, and sees it let go again for the next choice.
TEST_F(MenuTest, ACommandChosenInAnOpenMenuSeesTheCtrlKeyAsTheChoiceHadIt) {
  TMenuFrame* frame = ShowMenuFrame(
      "MENU 7\n  POPUP \"&Edit\"\n    ITEM 301 \"&First\"\n  END\nEND\n", true);
  ASSERT_FALSE(HasFailure());
  const POINT origin = *Backend().ClientOriginOnScreen(*frame);
  const std::string bar = std::to_string(origin.x + 20) + " " + std::to_string(origin.y - 12);
  const std::string item = std::to_string(origin.x + 30) + " " + std::to_string(origin.y + 14);
  for (const bool ctrl : {true, false}) {
    SCOPED_TRACE(ctrl);
    const int before = frame->first, opened = frame->popups;
    Run("xdotool mousemove " + bar + " click 1");
    ASSERT_TRUE(WaitFor([&] { return frame->popups > opened; }));
    Backend().Flush(200);
    Run("xdotool mousemove " + item + (ctrl ? " keydown ctrl click 1 keyup ctrl" : " click 1"));
    ASSERT_TRUE(WaitFor([&] { return frame->first == before + 1; }));
    EXPECT_EQ(frame->ctrlAtFirst, ctrl);
  }
  app_->DeleteMainWindow();
}

TEST_F(MenuTest, APopupMenuAnswersTheItemReturnChoosesWhileItIsOpen) {
  auto* frame = new TMenuFrame;
  app_->SetMainWindow(frame);
  frame->Create();
  frame->ShowWindow(SW_SHOW);
  ASSERT_TRUE(WaitFor([&] { return Backend().ClientOriginOnScreen(*frame).has_value(); }));
  TMenu menu;
  menu.AppendItem(301, "First");
  menu.AppendItem(302, "Second");
  const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, frame->ClientToScreen(POINT{50, 50}), *frame);
  EXPECT_EQ(chosen, 301u);
  EXPECT_TRUE(frame->answered);
  EXPECT_EQ(frame->popups, 1) << "WM_INITMENUPOPUP once, before the menu shows";
  app_->DeleteMainWindow();
}

}  // namespace
