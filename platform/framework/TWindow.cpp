/*
 * Implements the window object: its place in the parent and child tree, its life between Create
 * and Destroy, and the messages that reach it. A message comes in through HandleMessage, goes to
 * the response table if a row matches, and otherwise to DefWindowProc; commands are routed from
 * the focus window upward instead. Painting is deferred: invalidation collects a region, and
 * WM_PAINT draws it into a backing bitmap that the backend is told about. Focus, capture, key
 * states and the handle map are shared by all windows through file-level variables. The functions
 * in kadro::platform feed input and posted messages into the application's queue.
 */
#include "platform/framework/TWindow.h"

#include "platform/framework/MenuCommandOwner.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TCursor.h"
#include "platform/framework/TMenu.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TDropFiles.h"
#include "platform/framework/TScroller.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/gdi/TBitmap.h"
#include "platform/gdi/TDC.h"

#include <glib.h>

#include <algorithm>
#include <map>

namespace {

// Maps the handle of each created window to its object; entries last from Create to Destroy. Being
// a local static, the map exists as soon as anyone asks for it, whatever the start-up order of
// other static objects.
std::map<HWND, TWindow*>& Handles() {
  static std::map<HWND, TWindow*> handles;
  return handles;
}
// Counts up only, so a message still queued for a destroyed window finds no entry instead of
// reaching a newer window.
HWND nextHandle = 0x1000;
// These two are bare pointers that own nothing. Destroy and the destructor must clear them before
// the window goes.
TWindow* focusWindow = nullptr;
TWindow* captureWindow = nullptr;
bool keyDown[256] = {};
// The keys as the input side has seen them, ahead of the queue: whether a key posted now comes
// with Alt down cannot wait for the Alt press to pass through the queue.
bool postedDown[256] = {};
// In screen coordinates, as last reported by the input side or set by SetCursorPos.
POINT cursorPos{};

}  // namespace

DEFINE_RESPONSE_TABLE1(TWindow, TEventHandler)
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
  EV_MESSAGE(WM_VSCROLL, EvVScroll),
  EV_MESSAGE(WM_SIZE, EvSize),
END_RESPONSE_TABLE;

// Only links the object into the tree; there is no handle until Create. A window without a parent
// starts with the style of an overlapped top-level window.
TWindow::TWindow(TWindow* parent, const std::string& title, TModule* module)
    : module_(module), title_(title) {
  if (!parent) Attr.Style = WS_OVERLAPPEDWINDOW;
  SetParent(parent);
}

// The derived parts of the object are already gone here, so virtual calls made by Destroy run
// TWindow's own versions. A derived class that needs its overrides at teardown has to be destroyed
// before it is deleted.
TWindow::~TWindow() {
  if (handle_) Destroy();
  // A parent owns its children; each child's destructor takes itself off the list.
  while (!children_.empty()) delete children_.back();
  if (focusWindow == this) focusWindow = nullptr;
  if (captureWindow == this) captureWindow = nullptr;
  if (kadro::platform::Caret().window == this) kadro::platform::DestroyCaret();
  // Takes this window off its parent's list, which is also what lets the parent's loop over its
  // children end.
  SetParent(nullptr);
}

TWindow* TWindow::FromHandle(HWND hwnd) {
  auto it = Handles().find(hwnd);
  return it == Handles().end() ? nullptr : it->second;
}

// The window joins the end of the new parent's list, which makes it the topmost child. The backend
// hears of it only if the window has been created.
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

// The end of the list is the top of the stack, where ChildWindowFromPoint looks first. A window
// that is already last is left alone.
void TWindow::BringWindowToTop() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end() || it + 1 == siblings.end()) return;
  siblings.erase(it);
  siblings.push_back(this);
}

// Looks at direct children only; of several with the same id, the one lowest in the stack is
// returned.
TWindow* TWindow::ChildWithId(int id) const {
  for (TWindow* c : children_)
    if (c->Attr.Id == id) return c;
  return nullptr;
}

// A window counts as its own ancestor, which the command routing relies on when this window itself
// has the focus. Null gives false.
bool TWindow::IsAncestorOf(const TWindow* w) const {
  for (; w; w = w->parent_)
    if (w == this) return true;
  return false;
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

// The nearest window up the parent chain with a module of its own decides; the application is the
// fallback.
TModule* TWindow::GetModule() const {
  for (const TWindow* w = this; w; w = w->parent_)
    if (w->module_) return w->module_;
  return GetApplication();
}

bool TWindow::Create() {
  if (handle_) return true;
  // The handle is registered before the backend and WM_CREATE run, so code they call can already
  // find the window by its handle.
  handle_ = nextHandle++;
  Handles()[handle_] = this;
  GetWindowBackend().CreateWidget(*this);
  HandleMessage(WM_CREATE);
  SetupWindow();
  if (IsWindowVisible()) Invalidate();
  return true;
}

void TWindow::SetupWindow() {
  // Works on a copy, because a child's set-up may add or remove siblings. Children that already
  // have a handle are skipped.
  for (TWindow* c : std::vector<TWindow*>(children_))
    if (!c->handle_) c->Create();
}

// Tears down what Create made but keeps the object. CleanupWindow runs while the window and its
// children still have their handles, and WM_DESTROY comes when the children are already destroyed.
// A second call does nothing.
void TWindow::Destroy(int retVal) {
  if (!handle_) return;
  modalResult_ = retVal;
  CleanupWindow();
  for (TWindow* c : std::vector<TWindow*>(children_)) c->Destroy();
  HandleMessage(WM_DESTROY);
  if (TApplication* app = GetApplication()) app->RemoveTimers(handle_);
  GetWindowBackend().DestroyWidget(*this);
  Handles().erase(handle_);
  // Cleared only now, because the timers, the backend and the handle map above still needed it.
  handle_ = 0;
  if (focusWindow == this) focusWindow = nullptr;
  if (captureWindow == this) captureWindow = nullptr;
  if (kadro::platform::Caret().window == this) kadro::platform::DestroyCaret();
  backing_.reset();
  update_ = TRegion();
  invalid_ = false;
  TApplication* app = GetApplication();
  // Closing the main window ends the application. The exit code is 0, whatever retVal was.
  if (app && app->IsMainWindow(this)) app->PostQuitMessage(0);
}

// Before Create there is nothing to tell: setters then just store their values in the object.
void TWindow::NotifyBackend(int change) {
  if (handle_) GetWindowBackend().WindowChanged(*this, static_cast<TWindowChange>(change));
}

void TWindow::SetCaption(const std::string& title) {
  title_ = title;
  NotifyBackend(static_cast<int>(TWindowChange::Text));
}

// Stores the new geometry before WM_SIZE goes out, so its handlers read the new size. Unlike
// SetWindowPos, this sends WM_SIZE even if the size stayed the same.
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
  // Must be worked out before Attr.W and Attr.H are overwritten below, or no change would ever be
  // seen.
  const bool resized = !(flags & SWP_NOSIZE) && (Attr.W != w || Attr.H != h);
  if (!(flags & SWP_NOSIZE)) {
    Attr.W = w;
    Attr.H = h;
  }
  NotifyBackend(static_cast<int>(TWindowChange::Geometry));
  // A new size is told as MoveWindow tells it: the window lays out its children again.
  if (resized && handle_) SendMessage(WM_SIZE, 0, MAKELONG(static_cast<WORD>(w), static_cast<WORD>(h)));
  if (!(flags & SWP_NOREDRAW) && handle_) Invalidate();
  return true;
}

// A child's position is relative to its parent, so the parents' origins are added up: a child at
// (10, 20) in a top-level window at (100, 50) starts at (110, 70). A window without WS_CHILD
// already holds screen coordinates, even if it has a parent.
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

RECT TWindow::GetClientRect() const {
  // The insets are what the backend reserves around the client area. Without a handle there are
  // none, and the whole window counts as client area.
  const RECT in = handle_ ? GetWindowBackend().NonClientInsets(*this) : RECT{};
  return RECT{0, 0, std::max<LONG>(0, Attr.W - in.left - in.right), std::max<LONG>(0, Attr.H - in.top - in.bottom)};
}

bool TWindow::ShowWindow(int cmdShow) {
  // Read before the style changes, since the answer is whether the window was visible before the
  // call.
  const bool wasVisible = IsWindowVisible();
  switch (cmdShow) {
    case SW_HIDE:
      Attr.Style &= ~WS_VISIBLE;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      // Minimized and maximized exclude each other, so setting one bit clears the other.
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
  // Bits are removed first, so a bit named in both arguments ends up set.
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

void TWindow::SetIcon(TModule* module, unsigned iconId, bool big) {
  (big ? bigIcon_ : smallIcon_) = iconId;
  // A null module keeps the one from an earlier call, so both icons are looked up in the module
  // given last.
  if (module != nullptr) iconModule_ = module;
}

// Prefers the small icon and falls back to the big one if the small one is unset or cannot be
// loaded. Null if neither gives a picture.
std::shared_ptr<const TBitmap> TWindow::GetIconPicture() const {
  if (iconModule_ == nullptr) return nullptr;
  for (unsigned id : {smallIcon_, bigIcon_})
    if (id != 0)
      if (std::shared_ptr<const TBitmap> picture = iconModule_->LoadBitmap(id)) return picture;
  return nullptr;
}

void TWindow::SetWindowFont(const std::string& face, int height, int, bool redraw) {
  fontFace_ = face;
  fontHeight_ = height;
  if (redraw) Invalidate();
}

void TWindow::Invalidate(bool erase) { InvalidateRect(GetClientRect(), erase); }

// Adds to what is already waiting for paint. A wish to erase sticks until the next paint, even if
// later calls don't ask for it. The rectangle is clipped to the client area, so parts outside it
// never enter the region.
void TWindow::InvalidateRect(const RECT& rect, bool erase) {
  invalid_ = true;
  eraseWanted_ = eraseWanted_ || erase;
  RECT r = rect;
  const RECT client = GetClientRect();
  r.left = std::max(r.left, client.left);
  r.top = std::max(r.top, client.top);
  r.right = std::min(r.right, client.right);
  r.bottom = std::min(r.bottom, client.bottom);
  if (!r.IsEmpty()) update_ |= TRegion(r);
}

void TWindow::ValidateRect(const RECT* rect) {
  if (!rect) {
    update_ = TRegion();
  } else {
    update_ -= TRegion(*rect);
  }
  // The window stays invalid as long as any part of the region is left; only an empty region drops
  // the flags.
  if (update_.IsEmpty()) {
    invalid_ = false;
    eraseWanted_ = false;
  }
}

bool TWindow::GetUpdateRect(RECT& rect) const {
  // The answer is the box around the whole region, so it may cover areas that need no paint.
  rect = update_.IsEmpty() ? RECT{} : update_.GetBox();
  return invalid_ && !update_.IsEmpty();
}

// Paints at once instead of waiting for PaintInvalidWindows, then has the backend show the result.
// Does nothing further for a window that needs no paint.
bool TWindow::UpdateWindow() {
  if (!handle_) return false;
  if (invalid_) {
    SendMessage(WM_PAINT);
    GetWindowBackend().PaintNow(*this);
  }
  return true;
}

// The bitmap has the size of the whole window, at least 1 by 1, and is replaced when that size
// changes. A reference from an earlier call is therefore invalid after a resize.
TBitmap& TWindow::GetBacking() {
  const int w = std::max(Attr.W, 1), h = std::max(Attr.H, 1);
  if (!backing_ || backing_->Width() != w || backing_->Height() != h) {
    auto fresh = std::make_unique<TBitmap>(w, h, 1, 32);
    fresh->Fill(GetSysColor(BackgroundColor));
    if (backing_) {
      // What was painted stays where it was until the next paint reaches it.
      const int cw = std::min(w, backing_->Width()), ch = std::min(h, backing_->Height());
      // Copied row by row because the row lengths differ: going from 100 x 50 to 80 x 60 keeps 80
      // pixels of each of 50 rows, and the ten new rows stay in the background color.
      for (int y = 0; y < ch; ++y)
        std::copy_n(backing_->Pixels() + static_cast<size_t>(y) * backing_->Width(), cw,
                    fresh->Pixels() + static_cast<size_t>(y) * w);
    }
    backing_ = std::move(fresh);
  }
  return *backing_;
}

void TWindow::BackingChanged(const RECT& rect) {
  if (backing_) backing_->Touch();
  if (handle_) GetWindowBackend().BackingChanged(*this, rect);
}

void TWindow::Paint(TDC&, bool, const RECT&) {}

LRESULT TWindow::EvPaint(WPARAM, LPARAM) {
  // A WM_PAINT that arrives with no region waiting repaints the whole client area.
  const RECT box = update_.IsEmpty() ? GetClientRect() : update_.GetBox();
  const bool erase = eraseWanted_;
  // The flags and the region are reset before painting, so that an InvalidateRect made from within
  // Paint survives and leads to another paint.
  invalid_ = false;
  eraseWanted_ = false;
  update_ = TRegion();
  ++paintCount_;
  TWindowDC dc(GetBacking());
  dc.IntersectClipRect(box);
  // Erasing comes before SetupDC: the background fills the client rectangle in unscrolled
  // coordinates, while Paint draws in shifted ones.
  if (erase) SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc));
  SetupDC(dc);
  Paint(dc, erase, box);
  BackingChanged(box);
  return 0;
}

void TWindow::SetupDC(TDC& dc) {
  // A scrolled window paints in the coordinates of what it shows, unless it shifts them itself.
  if (scroller_ && scroller_->AutoOrg) scroller_->BeginView(dc);
}

// In this framework wParam carries a pointer to a TDC. The answer 1 means the background was
// filled, 0 that there was nothing to draw on.
LRESULT TWindow::EvEraseBkgnd(WPARAM wParam, LPARAM) {
  auto* dc = reinterpret_cast<TDC*>(wParam);
  if (!dc) return 0;
  TBrush brush(GetSysColor(BackgroundColor));
  dc->FillRect(GetClientRect(), brush);
  return 1;
}

LRESULT TWindow::EvHScroll(WPARAM wParam, LPARAM) {
  // The low word is the scroll request, the high word the thumb position as a signed 16-bit
  // number. The scroller prefers its own ThumbPos when that is set.
  if (scroller_) scroller_->HScroll(LOWORD(static_cast<DWORD>(wParam)), static_cast<short>(HIWORD(static_cast<DWORD>(wParam))));
  return 0;
}

LRESULT TWindow::EvVScroll(WPARAM wParam, LPARAM) {
  if (scroller_) scroller_->VScroll(LOWORD(static_cast<DWORD>(wParam)), static_cast<short>(HIWORD(static_cast<DWORD>(wParam))));
  return 0;
}

LRESULT TWindow::EvSize(WPARAM, LPARAM) {
  // A larger page can push the last valid position back, so the scroller may move here.
  if (scroller_) scroller_->SetPageSize();
  return 0;
}

// Takes ownership and deletes the former scroller; null turns scrolling off. SetWindow computes
// the page for this window right away.
void TWindow::SetScroller(TScroller* scroller) {
  scroller_.reset(scroller);
  if (scroller_) scroller_->SetWindow(this);
}

void TWindow::SetFocus() {
  if (!handle_ || focusWindow == this) return;
  TWindow* old = focusWindow;
  // Set before the old window is told, so that GetFocus inside its WM_KILLFOCUS handler already
  // gives the new window.
  focusWindow = this;
  if (old && old->handle_) old->SendMessage(WM_KILLFOCUS, handle_);
  // The old window may have taken the focus elsewhere while it was told (an entry it refuses
  // to let go of takes it back): then the display keeps the focus where that put it.
  if (focusWindow != this) return;
  SendMessage(WM_SETFOCUS, old ? old->handle_ : 0);
  GetWindowBackend().FocusChanged(*this);
}

TWindow* TWindow::GetFocus() { return focusWindow; }

void TWindow::SetCapture() {
  if (!handle_ || captureWindow == this) return;
  TWindow* old = captureWindow;
  // Switched before the old holder is told. Its WM_CAPTURECHANGED carries the new holder's handle
  // in lParam; ReleaseCapture sends 0 there.
  captureWindow = this;
  if (old && old->handle_) old->SendMessage(WM_CAPTURECHANGED, 0, static_cast<LPARAM>(handle_));
  GetWindowBackend().CaptureChanged(this);
}

void TWindow::ReleaseCapture() {
  TWindow* old = captureWindow;
  if (!old) return;
  captureWindow = nullptr;
  if (old->handle_) old->SendMessage(WM_CAPTURECHANGED, 0, 0);
  GetWindowBackend().CaptureChanged(nullptr);
}

TWindow* TWindow::GetCapture() { return captureWindow; }

// Adds the same corner that ScreenToClient subtracts, so the two undo each other.
POINT TWindow::ClientToScreen(POINT p) const {
  const RECT r = GetWindowRect();
  return POINT{p.x + r.left, p.y + r.top};
}

POINT TWindow::ScreenToClient(POINT p) const {
  const RECT r = GetWindowRect();
  return POINT{p.x - r.left, p.y - r.top};
}

RECT TWindow::ClientToScreen(const RECT& r) const {
  const POINT a = ClientToScreen(POINT{r.left, r.top});
  return RECT{a.x, a.y, a.x + r.Width(), a.y + r.Height()};
}

// Takes a point in this window's client coordinates and looks one level down. Hidden, uncreated
// and non-child windows are passed over. The answer is this window if no child is hit, and null if
// the point is outside the client area. Right and bottom edges don't belong to a window.
TWindow* TWindow::ChildWindowFromPoint(POINT p) const {
  const RECT client = GetClientRect();
  if (p.x < client.left || p.y < client.top || p.x >= client.right || p.y >= client.bottom) return nullptr;
  // The last child is on top.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    const TWindow* c = *it;
    if (!c->handle_ || !c->IsWindowVisible() || !(c->Attr.Style & WS_CHILD)) continue;
    if (p.x >= c->Attr.X && p.y >= c->Attr.Y && p.x < c->Attr.X + c->Attr.W && p.y < c->Attr.Y + c->Attr.H)
      return const_cast<TWindow*>(c);
  }
  return const_cast<TWindow*>(this);
}

TWindow* TWindow::WindowFromScreenPoint(POINT screen) {
  TWindow* w = this;
  for (;;) {
    TWindow* c = w->ChildWindowFromPoint(w->ScreenToClient(screen));
    // Null at a deeper level means the point is in that child's rectangle but outside its client
    // area, so the child itself is the hit.
    if (!c) return w == this ? nullptr : w;
    if (c == w) return w;
    w = c;
  }
}

// Answers 0 when the window has no handle or there is no application. Timers belong to the handle,
// and Destroy removes them.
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

// Handled at once, within the call; PostMessage only queues the message.
LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return HandleMessage(msg, wParam, lParam); }

bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return kadro::platform::PostMessage(handle_, msg, wParam, lParam);
}

LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Commands and command enabling skip the table lookup below, because their handlers may sit in
  // another window or in the application.
  if (msg == WM_COMMAND) {
    EvCommand(LOWORD(static_cast<DWORD>(wParam)), static_cast<HWND>(lParam), HIWORD(static_cast<DWORD>(wParam)));
    return 0;
  }
  if (msg == WM_COMMAND_ENABLE) {
    // wParam must point to a live enabler, which receives the answer in place.
    EvCommandEnable(*reinterpret_cast<TCommandEnabler*>(wParam));
    return 0;
  }
  TEventInfo info{msg};
  if (Find(info)) return TEventHandler::Dispatch(info, wParam, lParam);
  return DefWindowProc(msg, wParam, lParam);
}

// Reached only when this window's table has no row for the message. Whichever table handles
// WM_DROPFILES therefore also takes over the release of the file list, as the DragFinish below is
// then not reached.
LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Files dropped on the main window and changes of the system's settings are the
  // application's when its table answers them.
  // So are the private messages (from WM_USER on) that reach the main window, such as the
  // toolbar library's recent-file and window-menu choices.
  if (msg == WM_DROPFILES || msg == WM_WININICHANGE || msg >= WM_USER) {
    TApplication* app = GetApplication();
    TEventInfo info{msg};
    if (app && app->IsMainWindow(this) && app->Find(info)) return TEventHandler::Dispatch(info, wParam, lParam);
  }
  // Nobody read the dropped files: the list goes.
  if (msg == WM_DROPFILES) kadro::platform::DragFinish(kadro::platform::DropOf(wParam));
  if (msg == WM_SETCURSOR && LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT) {
    // The nearest window up the parent chain with a cursor of its own decides; if there is none,
    // the arrow is shown.
    const TWindow* w = this;
    while (w && !w->cursor_) w = w->parent_;
    TCursor::Set(w ? *w->cursor_ : TCursor(IDC_ARROW), this);
    return 1;
  }
  return 0;
}

bool TWindow::SetCursor(TModule* module, unsigned id) {
  // Without a module the id names one of the system's cursors. If loading fails, the former cursor
  // stays.
  std::optional<TCursor> cursor = module ? module->LoadCursor(id) : std::optional<TCursor>(TCursor(id));
  if (!cursor) return false;
  cursor_ = std::move(cursor);
  return true;
}

// Commands start at the focus window, but only if it lies inside this one; otherwise they start
// here.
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
  // A command without a control comes from a menu or the like. It climbs from the focus window up
  // to this window, the first table with a row takes it, and the application is asked last.
  TEventInfo info{WM_COMMAND, id};
  for (TWindow* w = GetCommandTarget(); w; w = w->parent_) {
    if (w->Find(info)) {
      TEventHandler::Dispatch(info, id, 0);
      return;
    }
    // Parents above this window are not asked.
    if (w == this) break;
  }
  if (TApplication* app = GetApplication(); app && app->Find(info)) {
    TEventHandler::Dispatch(info, id, 0);
    return;
  }
  // A menu item no table answers may belong to the part that put it there.
  if (const auto& owner = kadro::platform::MenuCommandOwner(); owner.Run) owner.Run(id);
}

void TWindow::EvCommandEnable(TCommandEnabler& ce) { RouteCommandEnable(ce); }

// Follows the same route as EvCommand, so the state shown agrees with who would handle the
// command. True means an enabler answered; false means ce was filled in from whether a handler
// exists.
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
  // Told through Enable, so that an enabler recording the answer (a toolbar button's) sees it;
  // the command still counts as having no enabler.
  ce.Enable(hasHandler);
  ce.Handled = false;
  return false;
}

// Unlike RouteCommandEnable, this starts at this window, not at the focus, and climbs through all
// its parents before asking the application. Popups are handled recursively.
void TWindow::EnableMenuItems(TMenu& menu) {
  for (TMenu::TItem& item : menu.Items()) {
    if (item.kind == TMenu::TItem::Popup && item.popup) EnableMenuItems(*item.popup);
    if (item.kind != TMenu::TItem::Command || item.id == 0) continue;
    // A fresh enabler for each item, so that no check mark or enabled state carries over from the
    // item before.
    TCommandEnabler ce(item.id, GetHandle());
    bool answered = false, hasHandler = false;
    for (TWindow* w = this; w != nullptr && !answered; w = w->parent_) {
      answered = w->DispatchCommandEnable(ce);
      hasHandler = hasHandler || w->HasCommand(item.id);
    }
    if (TApplication* app = GetApplication(); app != nullptr && !answered) {
      answered = app->DispatchCommandEnable(ce);
      hasHandler = hasHandler || app->HasCommand(item.id);
    }
    // An enabler's answer wins. Without one, the item is enabled exactly if some table on the
    // route handles its id.
    item.enabled = answered ? ce.Enabled : hasHandler;
    item.checked = ce.Checked;
  }
}

bool TWindow::CanClose() {
  // Children that were never created have no say, and the first refusal ends the search.
  for (TWindow* c : children_)
    if (c->handle_ && !c->CanClose()) return false;
  return true;
}

void TWindow::CloseWindow(int retVal) {
  if (CanClose()) Destroy(retVal);
}

LRESULT TWindow::EvClose(WPARAM, LPARAM) {
  TApplication* app = GetApplication();
  // For the main window the application decides about closing, since Destroy then also ends the
  // program. Other windows ask themselves and their children through CloseWindow.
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
  // A handle that is unknown or already destroyed is answered with 0.
  return w ? w->HandleMessage(msg, wParam, lParam) : 0;
}

// True means the message was queued, not that the window exists or will still exist when its turn
// comes.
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
  // -128 sets the high bit of the SHORT, so both "< 0" and "& 0x8000" see a pressed key. The
  // toggle bit is never set.
  return virtualKey >= 0 && virtualKey < 256 && keyDown[virtualKey] ? static_cast<SHORT>(-128) : 0;
}

void SetKeyState(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < 256) keyDown[virtualKey] = down;
}

POINT GetCursorPos() { return cursorPos; }

void SetCursorPos(int x, int y) {
  cursorPos = POINT{x, y};
  GetWindowBackend().WarpPointer(cursorPos);
}

// Records a position the input side reports; unlike SetCursorPos it does not move the pointer.
void NoteCursorPos(POINT p) { cursorPos = p; }

WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (keyDown[VK_LBUTTON]) flags |= MK_LBUTTON;
  if (keyDown[VK_RBUTTON]) flags |= MK_RBUTTON;
  if (keyDown[VK_MBUTTON]) flags |= MK_MBUTTON;
  if (keyDown[VK_SHIFT]) flags |= MK_SHIFT;
  if (keyDown[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

// Turns one pointer event into messages. The key state and cursor position are updated first, even
// if no window is hit, so that later queries see them.
void PostMouse(TWindow& topLevel, UINT msg, POINT screen, WPARAM keys, int wheelDelta) {
  NoteCursorPos(screen);
  // The buttons' key state follows the messages, as the queue keeps the keyboard's.
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: keyDown[VK_LBUTTON] = true; break;
    case WM_LBUTTONUP: keyDown[VK_LBUTTON] = false; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: keyDown[VK_RBUTTON] = true; break;
    case WM_RBUTTONUP: keyDown[VK_RBUTTON] = false; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: keyDown[VK_MBUTTON] = true; break;
    case WM_MBUTTONUP: keyDown[VK_MBUTTON] = false; break;
    default: break;
  }
  // The capturing window gets the mouse even when the pointer is outside it or over another
  // window.
  TWindow* target = TWindow::GetCapture();
  if (!target) target = topLevel.WindowFromScreenPoint(screen);
  if (!target) return;
  if (msg == WM_MOUSEWHEEL) {
    // The wheel goes to the focus window when there is one, with the point on the screen.
    TWindow* focus = TWindow::GetFocus();
    if (focus && topLevel.IsAncestorOf(focus)) target = focus;
    // The delta travels as a signed 16-bit number in the high word: -120 becomes 0xFF88 there, and
    // the low word keeps the key flags.
    const WPARAM wp = (keys & 0xFFFF) | (static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(wheelDelta))) << 16);
    PostMessage(target->GetHandle(), msg, wp,
                static_cast<LPARAM>(MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))));
    return;
  }
  if (msg == WM_MOUSEMOVE && !TWindow::GetCapture())
    target->SendMessage(WM_SETCURSOR, target->GetHandle(), static_cast<LPARAM>(MAKELONG(HTCLIENT, WM_MOUSEMOVE)));
  // Under capture the client point can be negative; -5 is packed as 0xFFFB, so receivers must read
  // each half as a signed 16-bit number.
  const POINT client = target->ScreenToClient(screen);
  PostMessage(target->GetHandle(), msg, keys,
              static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.x), static_cast<WORD>(client.y))));
}

void PostKey(HWND hwnd, UINT virtualKey, bool down) {
  TWindow* focus = TWindow::GetFocus();
  // Keys go to the focus window; hwnd is used only while no created window has the focus.
  const HWND to = focus && focus->IsWindow() ? focus->GetHandle() : hwnd;
  if (virtualKey < 256) postedDown[virtualKey] = down;
  // When Alt itself is released, its posted state is already up, yet its release still has to
  // count as a key with Alt.
  const bool alt = postedDown[VK_MENU] || (!down && virtualKey == VK_MENU);
  // Alt together with Ctrl makes an ordinary key message, not a system one. F10 (VK_F1 + 9) is a
  // system key even without Alt.
  const bool sys = (alt && !postedDown[VK_CONTROL]) || virtualKey == VK_F1 + 9;
  const UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Bit 29 is the context code: Alt was down.
  const LPARAM lParam = (alt ? (1L << 29) : 0) | (down ? 1 : static_cast<LPARAM>(0xC0000001u));
  // A press carries the repeat count 1. A release is 0xC0000001: count 1, bit 30 for "was down"
  // and bit 31 for "going up".
  PostMessage(to, msg, virtualKey, lParam);
}

// Posts one WM_CHAR per UTF-16 unit, so a character beyond U+FFFF arrives as two messages, high
// half first. Text that is not valid UTF-8 posts nothing.
void PostChars(HWND hwnd, const std::string& utf8) {
  TWindow* focus = TWindow::GetFocus();
  const HWND to = focus && focus->IsWindow() ? focus->GetHandle() : hwnd;
  glong count = 0;
  gunichar2* units = g_utf8_to_utf16(utf8.c_str(), static_cast<glong>(utf8.size()), nullptr, &count, nullptr);
  if (!units) return;
  for (glong i = 0; i < count; ++i) PostMessage(to, WM_CHAR, units[i], 1);
  // The unit array was allocated by GLib and has to be freed with its own function.
  g_free(units);
}

}  // namespace kadro::platform

void TWindow::PaintInvalidWindows() {
  // Handles are collected first, because a Paint may create or destroy windows and so change the
  // map. Each is looked up again before its turn, which skips windows destroyed meanwhile. Windows
  // newly invalidated by this pass wait for the next call.
  std::vector<HWND> handles;
  for (const auto& [h, w] : Handles())
    if (w->IsInvalid() && w->IsWindowVisible()) handles.push_back(h);
  for (HWND h : handles)
    if (TWindow* w = TWindow::FromHandle(h)) w->SendMessage(WM_PAINT);
}
