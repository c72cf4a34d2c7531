/*
 * Drives the application object through its message queue, timers, idle handling and shutdown, and
 * then checks window ownership, show states and geometry. Recording windows note what reaches
 * them, so the tests compare both the content and the order of delivery. Where time matters, the
 * clock is pinned first and moved by hand, and a pump or poll after each step shows what has
 * become due. Several tests rely on a run without display ending by itself once it is idle.
 */
#include "platform/framework/TXOwl.h"
#include "tests/platform/framework/FrameworkFixture.h"

namespace {

// Counts how often it is asked to close and answers with allowClose, so a test can tell a refused
// close from one that was not asked for.
class TRecordingFrame : public TFrameWindow {
 public:
  TRecordingFrame() : TFrameWindow(nullptr, "main") {}
  bool CanClose() override {
    ++canCloseCalls;
    return allowClose;
  }
  int canCloseCalls = 0;
  bool allowClose = true;
};

// Keeps a pointer to its frame so that tests can read the counters after the loop has ended;
// closing the window does not delete the object.
class TTestApp : public TApplication {
 public:
  TRecordingFrame* frame = nullptr;
  void InitMainWindow() override {
    frame = new TRecordingFrame;
    SetMainWindow(frame);
  }
};

// A main window that keeps the setting sections the system told it of.
class TSettingsFrame : public TFrameWindow {
  DECLARE_RESPONSE_TABLE(TSettingsFrame);

 public:
  TSettingsFrame() : TFrameWindow(nullptr, "main") {}
  LRESULT EvWinIniChange(WPARAM, LPARAM lParam) {
    // The section name arrives as a char pointer in lParam. Building a std::string from it copies
    // the text, so the record does not depend on the sender's buffer.
    sections.emplace_back(reinterpret_cast<const char*>(lParam));
    return 0;
  }
  std::vector<std::string> sections;
};

DEFINE_RESPONSE_TABLE1(TSettingsFrame, TFrameWindow)
  EV_MESSAGE(WM_WININICHANGE, EvWinIniChange),
END_RESPONSE_TABLE;

using ApplicationTest = FrameworkTest;

// A watched setting is asked once a period; what it answers reaches the main window as the
// system's setting change, and the watch keeps no idle loop without display alive.
TEST_F(ApplicationTest, AWatchedSettingReachesTheMainWindowOncePerPeriod) {
  PinClock(2026, 1, 5, 10, 0, 0, 0);
  TApplication app("test");
  auto* frame = new TSettingsFrame;
  app.SetMainWindow(frame);
  frame->Create();
  std::vector<std::vector<std::string>> answers = {{}, {"windows", "devices"}};
  size_t polls = 0;
  // Once both prepared answers are used up the lambda returns an empty list, so the index cannot
  // run past the end. It holds references to locals, which must live as long as the watch.
  app.WatchSystemSettings([&] { return polls < answers.size() ? answers[polls++] : std::vector<std::string>(); }, 5000);
  EXPECT_FALSE(app.PollSystemSettings());
  EXPECT_EQ(polls, 0u);
  AdvanceClock(5000);
  // The period has passed and the setting is asked, but an empty answer still gives false; the
  // result tells whether something was reported, not whether a poll took place.
  EXPECT_FALSE(app.PollSystemSettings());
  EXPECT_EQ(polls, 1u);
  // The next period counts from the last poll: 4999 is one short, and the single step after it
  // completes 5000.
  AdvanceClock(4999);
  EXPECT_FALSE(app.PollSystemSettings());
  EXPECT_EQ(polls, 1u);
  AdvanceClock(1);
  EXPECT_TRUE(app.PollSystemSettings());
  EXPECT_EQ(frame->sections, (std::vector<std::string>{"windows", "devices"}));

  EXPECT_EQ(app.MessageLoop(), 0);
  EXPECT_FALSE(frame->IsWindow());
  // An empty function ends the watch, so even 10000 later there is nothing to ask.
  app.WatchSystemSettings(nullptr, 0);
  AdvanceClock(10000);
  EXPECT_FALSE(app.PollSystemSettings());
}

TEST_F(ApplicationTest, SentMessagesRunAtOncePostedOnesInOrderThroughTheQueue) {
  TApplication app("test");
  TRecorder w;
  w.Create();
  w.PostMessage(WM_USER, 1);
  w.PostMessage(WM_USER, 2);
  // A sent message skips the queue and returns the handler's own result, so 3 is seen before 1 and
  // 2 although they were posted earlier.
  EXPECT_EQ(w.SendMessage(WM_USER, 3), 3);
  EXPECT_EQ(w.seen, (std::vector<std::string>{"user3"}));
  app.PumpWaitingMessages();
  EXPECT_EQ(w.seen, (std::vector<std::string>{"user3", "user1", "user2"}));
  EXPECT_EQ(app.QueueSize(), 0u);
}

// A pump for one window only (a print's abort window between pages) serves what it takes and
// leaves the rest, the quit included, queued in its order ahead of what comes later.
TEST_F(ApplicationTest, AFilteredPumpLeavesWhatItDoesNotTakeInItsOrder) {
  TApplication app("test");
  TRecorder served, waiting;
  served.Create();
  waiting.Create();
  waiting.PostMessage(WM_USER, 1);
  served.PostMessage(WM_USER, 2);
  app.PostQuitMessage(3);
  waiting.PostMessage(WM_USER, 4);
  served.PostMessage(WM_USER, 5);
  const HWND own = served.GetHandle();
  // The queue holds 1, 2, quit, 4, 5. The filter takes 2 and 5, which belong to this window, and
  // leaves 1, quit, 4.
  app.PumpWaitingMessagesFor([own](const TMsg& msg) { return msg.hwnd == own; });
  EXPECT_EQ(served.seen, (std::vector<std::string>{"user2", "user5"}));
  EXPECT_TRUE(waiting.seen.empty());
  EXPECT_FALSE(app.QuitReceived());
  waiting.PostMessage(WM_USER, 6);
  // The full pump delivers 1, meets the quit and returns false with 4 and 6 still queued. The
  // second pump below carries on with those two.
  EXPECT_FALSE(app.PumpWaitingMessages());
  EXPECT_EQ(waiting.seen, (std::vector<std::string>{"user1"})) << "the quit keeps its place";
  EXPECT_EQ(app.GetExitCode(), 3);
  EXPECT_TRUE(app.PumpWaitingMessages());
  EXPECT_EQ(waiting.seen, (std::vector<std::string>{"user1", "user4", "user6"}));

  EXPECT_FALSE(TApplication::OutsideRequestsHeld());
  TApplication::HoldOutsideRequests();
  TApplication::HoldOutsideRequests();
  TApplication::ReleaseOutsideRequests();
  EXPECT_TRUE(TApplication::OutsideRequestsHeld()) << "holds count";
  // The second release matches the second hold. The third has no hold left to undo, and the state
  // stays released.
  TApplication::ReleaseOutsideRequests();
  TApplication::ReleaseOutsideRequests();
  EXPECT_FALSE(TApplication::OutsideRequestsHeld());
}

TEST_F(ApplicationTest, PostingToAGoneWindowIsDroppedQuietly) {
  TApplication app("test");
  HWND gone = 0;
  {
    // The window dies at the end of this block with its message still queued, so the pump has to
    // cope with a handle that no longer leads to a window.
    TRecorder w;
    w.Create();
    gone = w.GetHandle();
    w.PostMessage(WM_USER, 1);
  }
  EXPECT_TRUE(app.PumpWaitingMessages());
  EXPECT_EQ(TWindow::FromHandle(gone), nullptr);
}

TEST_F(ApplicationTest, TimersFireOncePerDueTimeWhenTheQueueIsEmpty) {
  PinClock(2026, 1, 5, 10, 0, 0, 0);
  TApplication app("test");
  TRecorder w;
  w.Create();
  ASSERT_EQ(w.SetTimer(7, 1000), 7u);

  app.PumpWaitingMessages();
  EXPECT_TRUE(w.seen.empty());
  AdvanceClock(999);
  app.PumpWaitingMessages();
  EXPECT_TRUE(w.seen.empty());
  AdvanceClock(1);
  app.PumpWaitingMessages();
  EXPECT_EQ(w.seen, (std::vector<std::string>{"timer7"}));

  // However late the loop comes back, one WM_TIMER and the next one a whole period later.
  AdvanceClock(3500);
  // Three whole periods went by in 3500, yet one message comes. The next is due 1000 after this
  // pump, so another 999 brings nothing.
  app.PumpWaitingMessages();
  EXPECT_EQ(w.seen.size(), 2u);
  AdvanceClock(999);
  app.PumpWaitingMessages();
  EXPECT_EQ(w.seen.size(), 2u);

  EXPECT_TRUE(w.KillTimer(7));
  AdvanceClock(5000);
  app.PumpWaitingMessages();
  EXPECT_EQ(w.seen.size(), 2u);
  // A timer that is already gone is reported with false.
  EXPECT_FALSE(w.KillTimer(7));
}

TEST_F(ApplicationTest, DestroyingAWindowStopsItsTimers) {
  PinClock(2026, 1, 5, 10, 0, 0, 0);
  TApplication app("test");
  TRecorder w;
  w.Create();
  w.SetTimer(1, 10);
  const HWND h = w.GetHandle();
  w.Destroy();
  EXPECT_FALSE(app.HasTimer(h, 1));
  AdvanceClock(100);
  app.PumpWaitingMessages();
  EXPECT_TRUE(w.seen.empty());
}

TEST_F(ApplicationTest, IdleRunWithoutDisplayClosesTheMainWindowAndEnds) {
  TTestApp app;
  // Run creates the frame through InitMainWindow, goes idle, asks CanClose once, closes the window
  // and returns 0.
  EXPECT_EQ(app.Run(), 0);
  ASSERT_NE(app.frame, nullptr);
  EXPECT_EQ(app.frame->canCloseCalls, 1);
  EXPECT_FALSE(app.frame->IsWindow());
  EXPECT_TRUE(app.QuitReceived());
}

TEST_F(ApplicationTest, ARefusedCloseStillEndsAnIdleRunWithoutDisplay) {
  TTestApp app;
  // Called by hand, and MessageLoop used in place of Run, because the refusal must be set on the
  // frame before the loop starts.
  app.InitMainWindow();
  app.frame->allowClose = false;
  app.frame->Create();
  EXPECT_EQ(app.MessageLoop(), 0);
  // The refusal is respected, as the window still exists, but the question is not repeated and the
  // loop ends anyway.
  EXPECT_EQ(app.frame->canCloseCalls, 1);
  EXPECT_TRUE(app.frame->IsWindow());
}

TEST_F(ApplicationTest, BreakFlagEndsTheLoopBeforeAnyMessage) {
  TApplication app("test");
  TRecorder w;
  w.Create();
  w.PostMessage(WM_USER, 1);
  app.BreakMessageLoop = true;
  EXPECT_EQ(app.MessageLoop(), 0);
  EXPECT_TRUE(w.seen.empty());
}

TEST_F(ApplicationTest, AHoldKeepsTheLoopAliveUntilReleased) {
  TApplication app("test");
  TRecorder w;
  w.Create();
  // Without a hold, the idle loop could end before the timer below is due.
  app.Hold();
  // Released from a timer that fires after the loop went idle several times.
  class TReleaser : public TRecorder {
   public:
    // A local class cannot use the local variables of the function around it, so the application
    // is passed in through this pointer.
    TApplication* app = nullptr;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
      // The timer id in wp, 42, doubles as the exit code. Killing the timer keeps it from firing
      // again, and the call to the base afterwards still records the message.
      if (msg == WM_TIMER) {
        app->Release();
        KillTimer(static_cast<UINT>(wp));
        PostQuitMessage(wp);
      }
      return TRecorder::HandleMessage(msg, wp, lp);
    }
    // The qualified name matters: without it the call would find this member again and recurse
    // without end.
    void PostQuitMessage(WPARAM code) { kadro::platform::PostQuitMessage(static_cast<int>(code)); }
  } releaser;
  releaser.app = &app;
  releaser.Create();
  releaser.SetTimer(42, 30);
  EXPECT_EQ(app.MessageLoop(), 42);
  EXPECT_EQ(releaser.seen, (std::vector<std::string>{"timer42"}));
}

TEST_F(ApplicationTest, WithoutMainWindowTheStartFails) {
  TApplication app("test");
  // A plain TApplication sets no main window of its own, which Run reports by throwing.
  EXPECT_THROW(app.Run(), TXInvalidMainWindow);
}

TEST_F(ApplicationTest, ParentOwnsChildrenAndFamilyFollowsReparenting) {
  TRecorder parent;
  auto* a = new TRecorder(&parent, 1);
  auto* b = new TRecorder(&parent, 2);
  EXPECT_EQ(parent.ChildWithId(2), b);
  TRecorder other;
  // Moves b out of the first family, so creating parent makes a window for a alone, and b stays
  // without one because other is not created.
  b->SetParent(&other);
  EXPECT_EQ(parent.GetChildren(), (std::vector<TWindow*>{a}));
  EXPECT_EQ(other.ChildWithId(2), b);
  parent.Create();
  EXPECT_TRUE(a->IsWindow());
  EXPECT_FALSE(b->IsWindow());
  parent.Destroy();
  EXPECT_FALSE(a->IsWindow());
}

TEST_F(ApplicationTest, ShowCommandsSetVisibleMinimisedAndMaximisedStates) {
  struct Case {
    int cmd;
    bool visible, iconic, zoomed;
  };
  const Case cases[] = {
      {SW_HIDE, false, false, false},           {SW_SHOWNORMAL, true, false, false},
      {SW_SHOWMINIMIZED, true, true, false},    {SW_SHOWMAXIMIZED, true, false, true},
      {SW_MINIMIZE, true, true, false},         {SW_RESTORE, true, false, false},
  };
  for (const auto& c : cases) {
    // A fresh window for each command keeps the state left by one case out of the next.
    TRecorder w;
    w.Create();
    w.ShowWindow(c.cmd);
    EXPECT_EQ(w.IsWindowVisible(), c.visible) << c.cmd;
    EXPECT_EQ(w.IsIconic(), c.iconic) << c.cmd;
    EXPECT_EQ(w.IsZoomed(), c.zoomed) << c.cmd;
  }
  // SW_SHOW keeps the size state a window had.
  TRecorder w;
  w.ShowWindow(SW_SHOWMAXIMIZED);
  w.ShowWindow(SW_HIDE);
  w.ShowWindow(SW_SHOW);
  EXPECT_TRUE(w.IsZoomed());
}

TEST_F(ApplicationTest, ChildGeometryIsRelativeToTheParent) {
  TRecorder parent;
  parent.Attr.Style = WS_OVERLAPPEDWINDOW;
  parent.MoveWindow(100, 50, 400, 300);
  auto* child = new TRecorder(&parent);
  child->Attr.Style = WS_CHILD | WS_VISIBLE;
  child->MoveWindow(10, 20, 30, 40);
  // The child's offset is added to the parent's corner: 100 + 10 and 50 + 20 give 110, 70, and the
  // size 30 by 40 gives the far corner 140, 110.
  EXPECT_EQ(child->GetWindowRect(), (RECT{110, 70, 140, 110}));
  EXPECT_EQ(child->GetClientRect(), (RECT{0, 0, 30, 40}));
  // SWP_NOSIZE makes the two zeros for width and height count for nothing, so 400 by 300 stays and
  // the far corner becomes 405, 306.
  parent.SetWindowPos(0, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(parent.GetWindowRect(), (RECT{5, 6, 405, 306}));
}

}  // namespace
