#include "platform/framework/TApplication.h"

#include "platform/core/SystemTime.h"
#include "platform/framework/EditStyles.h"
#include "platform/framework/ModalResponder.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TDialog.h"
#include "platform/framework/TDocManager.h"
#include "platform/framework/TFrameWindow.h"
#include "platform/framework/TRichEdit.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/HandlerFailure.h"
#include "platform/framework/TClientDC.h"
#include "platform/framework/TXOwl.h"

#include <algorithm>
#include <functional>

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

namespace {

// Whether every open document may go: each one's views agree and each modified one is saved or
// dropped as its user answers; a Cancel keeps them all (the ones already saved stay saved).
bool CanCloseAllDocuments(TDocManager& manager) {
  // A copy: saving a document may replace it by another one (a conversion on Save As).
  std::vector<TDocument*> docs;
  for (const auto& d : manager.GetDocuments()) docs.push_back(d.get());
  for (TDocument* doc : docs) {
    const auto& open = manager.GetDocuments();
    if (std::none_of(open.begin(), open.end(), [doc](const auto& d) { return d.get() == doc; })) continue;
    for (TView* v : doc->GetViews())
      if (!v->CanClose()) return false;
    if (!manager.FlushDocument(*doc)) return false;
  }
  return true;
}

}  // namespace

bool TApplication::CanClose() {
  // The documents come first: a changed label asks to be saved before any window goes.
  if (docManager_ && !CanCloseAllDocuments(*docManager_)) return false;
  return !mainWindow_ || mainWindow_->CanClose();
}

namespace {

// The dialog keys: Escape cancels the dialog the key was typed in, Enter presses its default
// button (OK when none is marked) unless a push button or a rich-text edit has the focus, which
// takes the key itself; a check box or radio button with the focus leaves Enter to the default
// button, as the system's dialogs do. Answers whether the key was one of them.
bool DialogKey(const TMsg& msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_ESCAPE && msg.wParam != VK_RETURN)) return false;
  TWindow* target = TWindow::FromHandle(msg.hwnd);
  TDialog* dialog = nullptr;
  for (TWindow* w = target; w != nullptr && dialog == nullptr; w = w->GetParent()) dialog = dynamic_cast<TDialog*>(w);
  if (dialog == nullptr || !dialog->IsWindow() || !dialog->IsWindowEnabled()) return false;
  if (msg.wParam == VK_ESCAPE) {
    dialog->PostMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  }
  if (dynamic_cast<TButton*>(target) != nullptr && dynamic_cast<TCheckBox*>(target) == nullptr) return false;
  if (dynamic_cast<TRichEdit*>(target) != nullptr) return false;
  // An edit of several lines that breaks its lines on Enter.
  if (dynamic_cast<TEdit*>(target) != nullptr && (target->GetStyle() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
    return false;
  int id = IDOK;
  std::function<bool(TWindow&)> findDefault = [&](TWindow& w) {
    for (TWindow* c : w.GetChildren()) {
      auto* button = dynamic_cast<TButton*>(c);
      if (button != nullptr && button->IsDefault() && button->IsWindowEnabled()) {
        id = button->GetId();
        return true;
      }
      if (dynamic_cast<TDialog*>(c) == nullptr && findDefault(*c)) return true;
    }
    return false;
  };
  findDefault(*dialog);
  TWindow* button = dialog->ChildWithId(id);
  if (button != nullptr && !button->IsWindowEnabled()) return true;
  dialog->PostMessage(WM_COMMAND, static_cast<WPARAM>(id), button != nullptr ? static_cast<LPARAM>(button->GetHandle()) : 0);
  return true;
}

}  // namespace

bool TApplication::ProcessAppMsg(TMsg& msg) {
  if (DialogKey(msg)) return true;
  // Accelerators of the main window turn key presses into commands. While a modal dialog runs
  // the keys are the dialog's alone, as a system dialog box keeps them: Ctrl+W typed into an
  // object's properties must not close the label the dialog is editing.
  if (modalDepth_ > 0) return false;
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
      TClientDC::FlushOpen();
    }
    if (FireDueTimers()) continue;
    TWindow::PaintInvalidWindows();
    if (queue_.empty()) return true;
  }
}

void TApplication::PumpWaitingMessagesFor(const std::function<bool(const TMsg&)>& serve) {
  // Each waiting message is looked at once: what a served one posts waits for the next round.
  std::deque<TMsg> kept;
  for (size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) {
    TMsg msg = queue_.front();
    queue_.pop_front();
    if (msg.message == WM_QUIT || !serve(msg)) {
      kept.push_back(msg);
      continue;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
      kadro::platform::SetKeyState(static_cast<int>(msg.wParam), true);
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
      kadro::platform::SetKeyState(static_cast<int>(msg.wParam), false);
    if (!ProcessAppMsg(msg)) Dispatch(msg);
    TClientDC::FlushOpen();
  }
  // What was left comes first again, before anything posted meanwhile.
  queue_.insert(queue_.begin(), kept.begin(), kept.end());
  TWindow::PaintInvalidWindows();
}

namespace {
int outsideHolds = 0;
}

void TApplication::HoldOutsideRequests() { ++outsideHolds; }
void TApplication::ReleaseOutsideRequests() {
  if (outsideHolds > 0) --outsideHolds;
}
bool TApplication::OutsideRequestsHeld() { return outsideHolds > 0; }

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
    try {
      if (!PumpWaitingMessages()) return exitCode_;
      if (before) idleCount = 0;
      if (IdleAction(idleCount++)) continue;
    } catch (const TXOwl& error) {
      if (!kadro::platform::HandlerFailed(error)) throw;
      continue;
    }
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
    if (PollSystemSettings()) continue;
    long delay = NextTimerDelay();
    if (settingsPoll_) {
      const long watch = static_cast<long>(std::max<int64_t>(0, settingsDue_ - kadro::platform::NowMilliseconds()));
      delay = delay < 0 ? watch : std::min(delay, watch);
    }
    // A display wakes the loop itself (input or the next timer); without one the loop looks
    // again every little while for the end of the run.
    const int wait = GetWindowBackend().HasDisplay() ? (delay < 0 ? -1 : static_cast<int>(delay))
                                                     : (delay < 0 ? 50 : static_cast<int>(std::min(delay, 50L)));
    try {
      // The display's own signals may run handlers at once, inside the wait.
      if (GetWindowBackend().WaitForEvents(wait)) idleCount = 0;
    } catch (const TXOwl& error) {
      if (!kadro::platform::HandlerFailed(error)) throw;
    }
  }
}

void TApplication::WatchSystemSettings(std::function<std::vector<std::string>()> poll, UINT periodMs) {
  settingsPoll_ = std::move(poll);
  settingsPeriod_ = std::max<UINT>(periodMs, 1);
  settingsDue_ = kadro::platform::NowMilliseconds() + settingsPeriod_;
}

bool TApplication::PollSystemSettings() {
  if (!settingsPoll_) return false;
  const int64_t now = kadro::platform::NowMilliseconds();
  if (now < settingsDue_) return false;
  settingsDue_ = now + settingsPeriod_;
  const std::vector<std::string> sections = settingsPoll_();
  if (sections.empty() || !mainWindow_ || !mainWindow_->IsWindow()) return false;
  for (const std::string& section : sections)
    mainWindow_->SendMessage(WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section.c_str()));
  return true;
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
