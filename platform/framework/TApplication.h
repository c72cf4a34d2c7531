// The application of the class framework: the one message queue and loop of the program's
// user-interface thread, idle processing (command enablers of the main window), timers, modal
// windows, the main window and the document manager.
//
// The loop ends when the main window goes (WM_QUIT), or, with no display, when the queue is idle
// and nothing is pending: no modal window, no timer due, and no hold (an automation client or
// another outside channel holds the application while it may still send work).
#pragma once

#include "platform/framework/Messages.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TWindow.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>


class TApplication : public TModule, public TEventHandler {
 public:
  // The application's own response table first, then the document manager's: the file
  // commands reach the manager from any window's command route.
  bool Find(TEventInfo& info) override;

 private:
  static const TResponseTable<TApplication>& ResponseTableOf();

 public:
  explicit TApplication(const std::string& name = std::string());
  ~TApplication() override;

  // The application of the running program (the last one constructed), or null.
  static TApplication* Current();

  // Start: InitApplication (first instance), InitInstance, the loop unless broken, TermInstance.
  virtual int Run();
  virtual void InitApplication() {}
  virtual void InitInstance();
  virtual void InitMainWindow();
  virtual int TermInstance(int status) { return status; }
  virtual int MessageLoop();
  // Idle processing: answers true while it wants to be called again before waiting.
  virtual bool IdleAction(long idleCount);
  // A queued message before it is dispatched; true when handled.
  virtual bool ProcessAppMsg(TMsg& msg);
  virtual bool CanClose();

  // Main window (owned).
  TFrameWindow* GetMainWindow() const { return mainWindow_.get(); }
  bool IsMainWindow(const TWindow* window) const;
  void SetMainWindow(TFrameWindow* window);
  void SetMainWindow(std::unique_ptr<TFrameWindow> window);
  // Deletes the main window now (teardown).
  void DeleteMainWindow();

  // Document manager (owned).
  TDocManager* GetDocManager() const { return docManager_.get(); }
  void SetDocManager(std::unique_ptr<TDocManager> docManager);
  std::unique_ptr<TDocManager> ReleaseDocManager() { return std::move(docManager_); }
  // The document manager's notices: a view of a document was made / is closing.
  virtual void EvNewView(TView& /*view*/) {}
  virtual void EvCloseView(TView& /*view*/) {}

  // Queue. Posted messages are dispatched in order; sent ones at once.
  void Post(const TMsg& msg);
  void PostQuitMessage(int exitCode);
  // Dispatches every waiting message (and due timers) once; answers whether the loop is to go on.
  bool PumpWaitingMessages();
  size_t QueueSize() const { return queue_.size(); }
  // Dispatches only the waiting messages `serve` takes, in their order, and paints; the others
  // (a quit among them) stay queued in their order for the loop that runs next, and timers wait
  // as well. A print serves its abort window this way between pages.
  void PumpWaitingMessagesFor(const std::function<bool(const TMsg&)>& serve);
  // Requests from outside the program (automation calls) wait while a hold is on: a print holds
  // them until it ends, so that none of them runs in its middle.
  static void HoldOutsideRequests();
  static void ReleaseOutsideRequests();
  static bool OutsideRequestsHeld();
  bool QuitReceived() const { return quitReceived_; }

  // Timers, by window handle and id.
  void AddTimer(HWND hwnd, UINT id, UINT elapseMs);
  bool RemoveTimer(HWND hwnd, UINT id);
  void RemoveTimers(HWND hwnd);
  bool HasTimer(HWND hwnd, UINT id) const;
  // Milliseconds until the next timer is due (-1: none).
  long NextTimerDelay() const;

  // Watches settings of the system, as the system tells the program's windows of a changed
  // setting: every period the loop asks the poll, and each section it answers reaches the main
  // window as WM_WININICHANGE (lParam the section's text). A watch never keeps a loop without
  // display alive. A null poll ends the watch.
  void WatchSystemSettings(std::function<std::vector<std::string>()> poll, UINT periodMs);
  // Asks the watch now when it is due; answers whether it told the main window of a change.
  bool PollSystemSettings();

  // Runs a window modally until it is destroyed; answers the result it ended with. Without a
  // display the responder (or the window's default answer) presses its buttons.
  int BeginModal(TWindow* window);
  int ModalDepth() const { return modalDepth_; }

  // Holds keep an idle run without display alive.
  void Hold() { ++holds_; }
  void Release() {
    if (holds_ > 0) --holds_;
  }
  int Holds() const { return holds_; }

  // The show command given at start (SW_*), the previous instance (always none here) and the
  // message thread's break flag: when set the loop ends at once.
  int nCmdShow = SW_SHOWNORMAL;
  // The application's colour palette, realised into its windows on a palette display; empty when
  // it has none. On a true-colour display realising it changes no pixel.
  std::vector<COLORREF> Palette;
  HINSTANCE hPrevInstance = 0;
  bool BreakMessageLoop = false;
  // The status of the last loop run.
  int GetExitCode() const { return exitCode_; }

 protected:
  void Dispatch(TMsg& msg);

 private:
  struct Timer {
    HWND hwnd;
    UINT id;
    UINT elapse;
    int64_t due;
  };
  bool FireDueTimers();
  bool ShouldEndWhenIdle();

  std::unique_ptr<TFrameWindow> mainWindow_;
  std::unique_ptr<TDocManager> docManager_;
  std::deque<TMsg> queue_;
  std::vector<Timer> timers_;
  std::function<std::vector<std::string>()> settingsPoll_;
  UINT settingsPeriod_ = 0;
  int64_t settingsDue_ = 0;
  bool quitReceived_ = false;
  int exitCode_ = 0;
  int modalDepth_ = 0;
  int holds_ = 0;
  bool closeAsked_ = false;
};
