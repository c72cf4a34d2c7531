#include "platform/framework/TWindow.h"

#include "platform/framework/TApplication.h"
#include "platform/framework/TWindowBackend.h"

#include <algorithm>
#include <map>

namespace {

std::map<HWND, TWindow*>& Handles() {
  static std::map<HWND, TWindow*> handles;
  return handles;
}
HWND nextHandle = 0x1000;
TWindow* focusWindow = nullptr;
bool keyDown[256] = {};

}  // namespace

DEFINE_RESPONSE_TABLE1(TWindow, TEventHandler)
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_PAINT, EvPaint),
END_RESPONSE_TABLE;

TWindow::TWindow(TWindow* parent, const std::string& title, TModule* module)
    : module_(module), title_(title) {
  if (!parent) Attr.Style = WS_OVERLAPPEDWINDOW;
  SetParent(parent);
}

TWindow::~TWindow() {
  if (handle_) Destroy();
  // A parent owns its children; each child's destructor takes itself off the list.
  while (!children_.empty()) delete children_.back();
  if (focusWindow == this) focusWindow = nullptr;
  SetParent(nullptr);
}

TWindow* TWindow::FromHandle(HWND hwnd) {
  auto it = Handles().find(hwnd);
  return it == Handles().end() ? nullptr : it->second;
}

void TWindow::SetParent(TWindow* parent) {
  if (parent_ == parent) return;
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (handle_) GetWindowBackend().WindowChanged(*this, TWindowChange::Parent);
}

TWindow* TWindow::ChildWithId(int id) const {
  for (TWindow* c : children_)
    if (c->Attr.Id == id) return c;
  return nullptr;
}

bool TWindow::IsAncestorOf(const TWindow* w) const {
  for (; w; w = w->parent_)
    if (w == this) return true;
  return false;
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

TModule* TWindow::GetModule() const {
  for (const TWindow* w = this; w; w = w->parent_)
    if (w->module_) return w->module_;
  return GetApplication();
}

bool TWindow::Create() {
  if (handle_) return true;
  handle_ = nextHandle++;
  Handles()[handle_] = this;
  GetWindowBackend().CreateWidget(*this);
  HandleMessage(WM_CREATE);
  SetupWindow();
  if (IsWindowVisible()) Invalidate();
  return true;
}

void TWindow::SetupWindow() {
  for (TWindow* c : std::vector<TWindow*>(children_))
    if (!c->handle_) c->Create();
}

void TWindow::Destroy(int retVal) {
  if (!handle_) return;
  modalResult_ = retVal;
  CleanupWindow();
  for (TWindow* c : std::vector<TWindow*>(children_)) c->Destroy();
  HandleMessage(WM_DESTROY);
  if (TApplication* app = GetApplication()) app->RemoveTimers(handle_);
  GetWindowBackend().DestroyWidget(*this);
  Handles().erase(handle_);
  handle_ = 0;
  if (focusWindow == this) focusWindow = nullptr;
  TApplication* app = GetApplication();
  if (app && app->IsMainWindow(this)) app->PostQuitMessage(0);
}

void TWindow::NotifyBackend(int change) {
  if (handle_) GetWindowBackend().WindowChanged(*this, static_cast<TWindowChange>(change));
}

void TWindow::SetCaption(const std::string& title) {
  title_ = title;
  NotifyBackend(static_cast<int>(TWindowChange::Text));
}

void TWindow::MoveWindow(int x, int y, int w, int h, bool repaint) {
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  NotifyBackend(static_cast<int>(TWindowChange::Geometry));
  if (handle_) SendMessage(WM_SIZE, 0, MAKELONG(static_cast<WORD>(w), static_cast<WORD>(h)));
  if (repaint) Invalidate();
}

bool TWindow::SetWindowPos(HWND, int x, int y, int w, int h, UINT flags) {
  if (!(flags & SWP_NOMOVE)) {
    Attr.X = x;
    Attr.Y = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    Attr.W = w;
    Attr.H = h;
  }
  NotifyBackend(static_cast<int>(TWindowChange::Geometry));
  if (!(flags & SWP_NOREDRAW) && handle_) Invalidate();
  return true;
}

RECT TWindow::GetWindowRect() const {
  RECT r{Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H};
  if ((Attr.Style & WS_CHILD) && parent_) {
    const RECT p = parent_->GetWindowRect();
    r.left += p.left;
    r.right += p.left;
    r.top += p.top;
    r.bottom += p.top;
  }
  return r;
}

RECT TWindow::GetClientRect() const { return RECT{0, 0, Attr.W, Attr.H}; }

bool TWindow::ShowWindow(int cmdShow) {
  const bool wasVisible = IsWindowVisible();
  switch (cmdShow) {
    case SW_HIDE:
      Attr.Style &= ~WS_VISIBLE;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      Attr.Style = (Attr.Style | WS_VISIBLE | WS_MINIMIZE) & ~WS_MAXIMIZE;
      break;
    case SW_SHOWMAXIMIZED:
      Attr.Style = (Attr.Style | WS_VISIBLE | WS_MAXIMIZE) & ~WS_MINIMIZE;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      Attr.Style = (Attr.Style | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
      break;
    default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE keep the size state
      Attr.Style |= WS_VISIBLE;
      break;
  }
  NotifyBackend(static_cast<int>(TWindowChange::Show));
  if (handle_ && IsWindowVisible()) Invalidate();
  return wasVisible;
}

void TWindow::EnableWindow(bool enable) {
  if (enable)
    Attr.Style &= ~WS_DISABLED;
  else
    Attr.Style |= WS_DISABLED;
  NotifyBackend(static_cast<int>(TWindowChange::Enable));
}

void TWindow::ModifyStyle(DWORD remove, DWORD add) {
  Attr.Style = (Attr.Style & ~remove) | add;
  NotifyBackend(static_cast<int>(TWindowChange::Style));
}

void TWindow::DragAcceptFiles(bool accept) {
  if (accept)
    Attr.ExStyle |= WS_EX_ACCEPTFILES;
  else
    Attr.ExStyle &= ~WS_EX_ACCEPTFILES;
  NotifyBackend(static_cast<int>(TWindowChange::Style));
}

void TWindow::SetIcon(TModule*, unsigned iconId, bool big) {
  (big ? bigIcon_ : smallIcon_) = iconId;
}

void TWindow::SetWindowFont(const std::string& face, int height, int, bool redraw) {
  fontFace_ = face;
  fontHeight_ = height;
  if (redraw) Invalidate();
}

void TWindow::Invalidate(bool) { invalid_ = true; }

bool TWindow::UpdateWindow() {
  if (!handle_) return false;
  if (invalid_) {
    SendMessage(WM_PAINT);
    GetWindowBackend().PaintNow(*this);
  }
  return true;
}

void TWindow::Paint() {}

LRESULT TWindow::EvPaint(WPARAM, LPARAM) {
  invalid_ = false;
  ++paintCount_;
  Paint();
  return 0;
}

void TWindow::SetFocus() {
  if (handle_) focusWindow = this;
}

TWindow* TWindow::GetFocus() { return focusWindow; }

UINT TWindow::SetTimer(UINT id, UINT elapseMs) {
  TApplication* app = GetApplication();
  if (!handle_ || !app) return 0;
  app->AddTimer(handle_, id, elapseMs);
  return id;
}

bool TWindow::KillTimer(UINT id) {
  TApplication* app = GetApplication();
  return handle_ && app && app->RemoveTimer(handle_, id);
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return HandleMessage(msg, wParam, lParam); }

bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return kadro::platform::PostMessage(handle_, msg, wParam, lParam);
}

LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    EvCommand(LOWORD(static_cast<DWORD>(wParam)), static_cast<HWND>(lParam), HIWORD(static_cast<DWORD>(wParam)));
    return 0;
  }
  if (msg == WM_COMMAND_ENABLE) {
    EvCommandEnable(*reinterpret_cast<TCommandEnabler*>(wParam));
    return 0;
  }
  TEventInfo info{msg};
  if (Find(info)) return TEventHandler::Dispatch(info, wParam, lParam);
  return DefWindowProc(msg, wParam, lParam);
}

LRESULT TWindow::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

TWindow* TWindow::GetCommandTarget() {
  TWindow* focus = GetFocus();
  return focus && IsAncestorOf(focus) ? focus : this;
}

void TWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (control) {
    // A child control's notification goes to this window's table only: a row for the control
    // id and code, or for a button's click a command row for the id.
    TEventInfo info{WM_COMMAND, id, notifyCode, true};
    if (Find(info)) TEventHandler::Dispatch(info, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(notifyCode)), control);
    return;
  }
  TEventInfo info{WM_COMMAND, id};
  for (TWindow* w = GetCommandTarget(); w; w = w->parent_) {
    if (w->Find(info)) {
      TEventHandler::Dispatch(info, id, 0);
      return;
    }
    if (w == this) break;
  }
  if (TApplication* app = GetApplication(); app && app->Find(info)) TEventHandler::Dispatch(info, id, 0);
}

void TWindow::EvCommandEnable(TCommandEnabler& ce) { RouteCommandEnable(ce); }

bool TWindow::RouteCommandEnable(TCommandEnabler& ce) {
  bool hasHandler = false;
  for (TWindow* w = GetCommandTarget(); w; w = w->parent_) {
    if (w->DispatchCommandEnable(ce)) return true;
    hasHandler = hasHandler || w->HasCommand(ce.Id);
    if (w == this) break;
  }
  if (TApplication* app = GetApplication()) {
    if (app->DispatchCommandEnable(ce)) return true;
    hasHandler = hasHandler || app->HasCommand(ce.Id);
  }
  // Nobody has an enabler: a command is offered exactly when someone on its route handles it.
  ce.Enabled = hasHandler;
  return false;
}

bool TWindow::CanClose() {
  for (TWindow* c : children_)
    if (c->handle_ && !c->CanClose()) return false;
  return true;
}

void TWindow::CloseWindow(int retVal) {
  if (CanClose()) Destroy(retVal);
}

LRESULT TWindow::EvClose(WPARAM, LPARAM) {
  TApplication* app = GetApplication();
  if (app && app->IsMainWindow(this)) {
    if (app->CanClose()) Destroy();
  } else {
    CloseWindow();
  }
  return 0;
}

void TWindow::TransferData(TTransferDirection direction) {
  for (TWindow* c : children_)
    if (c->TransferEnabled) c->Transfer(direction);
}

namespace kadro::platform {

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWindow* w = TWindow::FromHandle(hwnd);
  return w ? w->HandleMessage(msg, wParam, lParam) : 0;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TApplication* app = TApplication::Current();
  if (!app) return false;
  app->Post(TMsg{hwnd, msg, wParam, lParam});
  return true;
}

void PostQuitMessage(int exitCode) {
  if (TApplication* app = TApplication::Current()) app->PostQuitMessage(exitCode);
}

SHORT GetKeyState(int virtualKey) {
  return virtualKey >= 0 && virtualKey < 256 && keyDown[virtualKey] ? static_cast<SHORT>(-128) : 0;
}

void SetKeyState(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < 256) keyDown[virtualKey] = down;
}

}  // namespace kadro::platform

void TWindow::PaintInvalidWindows() {
  std::vector<HWND> handles;
  for (const auto& [h, w] : Handles())
    if (w->IsInvalid() && w->IsWindowVisible()) handles.push_back(h);
  for (HWND h : handles)
    if (TWindow* w = TWindow::FromHandle(h)) w->SendMessage(WM_PAINT);
}
