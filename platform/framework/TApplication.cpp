#include "platform/framework/TApplication.h"

#include "platform/core/SystemTime.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/TXOwl.h"

#include <algorithm>

namespace {
TApplication* currentApp = nullptr;
// A modal window that keeps refusing its answers is cancelled after this many.
constexpr int kModalAnswerTries = 8;
}  // namespace

bool TApplication::Find(TEventInfo& info) {
  return ResponseTableOf().Find(*this, info) || (docManager_ && docManager_->Find(info));
}

const TResponseTable<TApplication>& TApplication::ResponseTableOf() {
  static const TResponseTable<TApplication> table{};
  return table;
}

TApplication::TApplication(const std::string& name) : TModule(name) { currentApp = this; }

TApplication::~TApplication() {
  DeleteMainWindow();
  docManager_.reset();
  if (currentApp == this) currentApp = nullptr;
}

TApplication* TApplication::Current() { return currentApp; }

bool TApplication::IsMainWindow(const TWindow* window) const {
  return window && mainWindow_ && static_cast<const TWindow*>(mainWindow_.get()) == window;
}

void TApplication::SetMainWindow(TFrameWindow* window) { SetMainWindow(std::unique_ptr<TFrameWindow>(window)); }

void TApplication::SetMainWindow(std::unique_ptr<TFrameWindow> window) {
  if (mainWindow_.get() == window.get()) {
    (void)window.release();
    return;
  }
  mainWindow_ = std::move(window);
}

void TApplication::DeleteMainWindow() {
  // The window may still ask the application about itself while it goes.
  if (mainWindow_) {
    mainWindow_->Destroy();
    mainWindow_.reset();
  }
}

void TApplication::SetDocManager(std::unique_ptr<TDocManager> docManager) { docManager_ = std::move(docManager); }

int TApplication::Run() {
  if (!hPrevInstance) InitApplication();
  InitInstance();
  const int status = MessageLoop();
  return TermInstance(status);
}

void TApplication::InitMainWindow() {}

void TApplication::InitInstance() {
  InitMainWindow();
  if (!mainWindow_) throw TXInvalidMainWindow();
  mainWindow_->Create();
  mainWindow_->ShowWindow(nCmdShow);
}

bool TApplication::CanClose() { return !mainWindow_ || mainWindow_->CanClose(); }

bool TApplication::ProcessAppMsg(TMsg& msg) {
  // Accelerators of the main window turn key presses into commands.
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && mainWindow_ && mainWindow_->IsWindow())
    return mainWindow_->TranslateAccelerator(msg);
  return false;
}

void TApplication::Post(const TMsg& msg) { queue_.push_back(msg); }

void TApplication::PostQuitMessage(int exitCode) { queue_.push_back(TMsg{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0}); }

void TApplication::Dispatch(TMsg& msg) {
  if (msg.hwnd) {
    kadro::platform::SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    return;
  }
  // A thread message: the application's own table.
  TEventInfo info{msg.message};
  if (msg.message == WM_COMMAND) info.Id = LOWORD(static_cast<DWORD>(msg.wParam));
  if (Find(info)) TEventHandler::Dispatch(info, msg.wParam, msg.lParam);
}

bool TApplication::PumpWaitingMessages() {
  for (;;) {
    while (!queue_.empty()) {
      TMsg msg = queue_.front();
      queue_.pop_front();
      if (msg.message == WM_QUIT) {
        quitReceived_ = true;
        exitCode_ = static_cast<int>(msg.wParam);
        return false;
      }
      // The keyboard state follows the queue, before anyone looks at the key.
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        kadro::platform::SetKeyState(static_cast<int>(msg.wParam), true);
      if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
        kadro::platform::SetKeyState(static_cast<int>(msg.wParam), false);
      // An open menu of the display takes the keys that choose in it.
      if (msg.message == WM_KEYDOWN && GetWindowBackend().MenuKey(static_cast<UINT>(msg.wParam))) continue;
      if (!ProcessAppMsg(msg)) Dispatch(msg);
    }
    if (FireDueTimers()) continue;
    TWindow::PaintInvalidWindows();
    if (queue_.empty()) return true;
  }
}

bool TApplication::IdleAction(long idleCount) {
  // The idle pass brings menus and bars up to date for the user to see: a hidden main window (a
  // program serving automation clients) skips it, or every call a client makes would pay for it.
  // The first pass after the window shows does it.
  if (idleCount == 0 && mainWindow_ && mainWindow_->IsWindow() && mainWindow_->IsWindowVisible())
    mainWindow_->IdleAction(idleCount);
  return false;
}

bool TApplication::ShouldEndWhenIdle() {
  return !GetWindowBackend().HasDisplay() && modalDepth_ == 0 && holds_ == 0 && queue_.empty();
}

int TApplication::MessageLoop() {
  long idleCount = 0;
  quitReceived_ = false;
  closeAsked_ = false;
  for (;;) {
    if (BreakMessageLoop) return 0;
    const size_t before = queue_.size();
    if (!PumpWaitingMessages()) return exitCode_;
    if (before) idleCount = 0;
    if (IdleAction(idleCount++)) continue;
    if (!queue_.empty()) continue;
    if (ShouldEndWhenIdle()) {
      // Nobody can reach a program without display that has nothing left to do: close the main
      // window as a user would (it saves its settings) and end.
      if (!closeAsked_ && mainWindow_ && mainWindow_->IsWindow()) {
        closeAsked_ = true;
        mainWindow_->PostMessage(WM_CLOSE);
        continue;
      }
      exitCode_ = 0;
      return exitCode_;
    }
    const long delay = NextTimerDelay();
    // A display wakes the loop itself (input or the next timer); without one the loop looks
    // again every little while for the end of the run.
    const int wait = GetWindowBackend().HasDisplay() ? (delay < 0 ? -1 : static_cast<int>(delay))
                                                     : (delay < 0 ? 50 : static_cast<int>(std::min(delay, 50L)));
    if (GetWindowBackend().WaitForEvents(wait)) idleCount = 0;
  }
}

void TApplication::AddTimer(HWND hwnd, UINT id, UINT elapseMs) {
  RemoveTimer(hwnd, id);
  timers_.push_back({hwnd, id, elapseMs, kadro::platform::NowMilliseconds() + elapseMs});
}

bool TApplication::RemoveTimer(HWND hwnd, UINT id) {
  const auto n = timers_.size();
  std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return timers_.size() != n;
}

void TApplication::RemoveTimers(HWND hwnd) {
  std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool TApplication::HasTimer(HWND hwnd, UINT id) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

long TApplication::NextTimerDelay() const {
  if (timers_.empty()) return -1;
  const int64_t now = kadro::platform::NowMilliseconds();
  int64_t next = timers_.front().due;
  for (const auto& t : timers_) next = std::min(next, t.due);
  return static_cast<long>(std::max<int64_t>(0, next - now));
}

bool TApplication::FireDueTimers() {
  // As with the system's timers, a due timer posts one WM_TIMER however late it is, and only
  // when the queue has run empty.
  const int64_t now = kadro::platform::NowMilliseconds();
  bool posted = false;
  for (auto& t : timers_) {
    if (t.due > now) continue;
    queue_.push_back(TMsg{t.hwnd, WM_TIMER, t.id, 0});
    t.due = now + t.elapse;
    posted = true;
  }
  return posted;
}

int TApplication::BeginModal(TWindow* window) {
  if (!window) return -1;
  ++modalDepth_;
  struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
  } guard{modalDepth_};
  if (!window->IsWindow()) window->Create();
  if (auto result = GetWindowBackend().RunModal(*window)) return *result;
  for (int tries = 0; tries < kModalAnswerTries && window->IsWindow(); ++tries) {
    const TDialogResponder& responder = GetDialogResponder();
    int answer = 0;
    if (responder) {
      answer = responder(*window);
    } else {
      answer = window->GetDefaultAnswer();
      if (tries == 0) ShowUnattendedDialog(*window, answer);
    }
    if (!window->IsWindow()) break;  // the responder closed it itself
    TWindow* button = window->ChildWithId(answer);
    if (button && button->IsWindow())
      window->SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(answer), BN_CLICKED), button->GetHandle());
    else
      window->SendMessage(WM_COMMAND, static_cast<WPARAM>(answer), 0);
  }
  if (window->IsWindow()) window->Destroy(IDCANCEL);
  return window->GetModalResult();
}
