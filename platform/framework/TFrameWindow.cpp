/*
 * Lays out framed windows, turns keys and menu choices into commands, and keeps a set of MDI
 * children with at most one active. A size message ends in the virtual Layout, where a decorated
 * frame places its edge windows and gives the client what is left. Accelerator keys and the idle
 * menu refresh both consult QueryCommand, so a command's enabler answers for its key as well as
 * its menu item. The MDI client's active pointer changes in ActivateChild and ChildGoing, and each
 * child calls these as it is set up, destroyed or deleted, so the pointer does not outlive the
 * child.
 */
#include "platform/framework/TFrameWindow.h"

#include "platform/framework/MenuCommandOwner.h"
#include "platform/core/TextConv.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TControl.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/framework/TModule.h"
#include "platform/framework/SysColors.h"
#include "platform/framework/TStatusBar.h"
#include "platform/gdi/TDC.h"

#include <algorithm>

namespace {
// Exit: the program's main frame closes as from its close button (it asks first). A label's
// frame inside it (an MDI child is a frame too) may hear the command first: Exit still ends the
// program, never only that one label.
constexpr UINT kCmExit = 24310;

// The keys a text field edits with itself: they stay with a field that has the focus, whatever
// command the frame gives them elsewhere.
bool EditsText(UINT key, bool ctrl, bool alt) {
  if (key == VK_DELETE || key == VK_INSERT || key == VK_BACK || key == VK_PRIOR || key == VK_NEXT) return true;
  // The letters count only with Ctrl and without Alt, so Ctrl+Alt+C can still be an accelerator
  // while a field has the focus. The keys above count with any modifier.
  return ctrl && !alt && (key == 'X' || key == 'C' || key == 'V' || key == 'A' || key == 'Z' || key == 'Y');
}
}  // namespace

DEFINE_RESPONSE_TABLE1(TFrameWindow, TWindow)
  EV_MESSAGE(WM_SIZE, EvFrameSize),
  {TResponseEntry::Command, WM_COMMAND, kCmExit, 0,
   [](TEventHandler& h, WPARAM, LPARAM) -> LRESULT {
     auto& frame = static_cast<TFrameWindow&>(h);
     // Without an application, or while its main window does not exist, the frame itself is
     // closed. The close is posted, so it runs after this command has been handled, not inside it.
     TApplication* app = frame.GetApplication();
     TWindow* main = app != nullptr ? app->GetMainWindow() : nullptr;
     (main != nullptr && main->IsWindow() ? *main : frame).PostMessage(WM_CLOSE, 0, 0);
     return 0;
   }},
END_RESPONSE_TABLE;

TFrameWindow::TFrameWindow(TWindow* parent, const std::string& title, TWindow* clientWnd, bool, TModule* module)
    : TWindow(parent, title, module) {
  if (!parent) Attr.Style = WS_OVERLAPPEDWINDOW;
  SetClientWindow(clientWnd);
}

void TFrameWindow::SetClientWindow(TWindow* clientWnd) {
  clientWnd_ = clientWnd;
  if (clientWnd_) {
    clientWnd_->SetParent(this);
    clientWnd_->ModifyStyle(0, WS_CHILD | WS_VISIBLE);
    // A client given before the frame has its own window is only linked here, since a child window
    // needs an existing parent.
    if (IsWindow() && !clientWnd_->IsWindow()) clientWnd_->Create();
  }
}

// EvSize goes first because Layout works from the size in Attr. Layout is virtual, so a decorated
// frame needs no size handler of its own.
LRESULT TFrameWindow::EvFrameSize(WPARAM wParam, LPARAM lParam) {
  EvSize(wParam, lParam);
  Layout();
  return 0;
}

void TFrameWindow::Layout() {
  if (clientWnd_ && clientWnd_->IsWindow() && Attr.W > 0 && Attr.H > 0) {
    // The client window fills the client area: inside a caption and border the display draws.
    const RECT want = GetClientRect();
    const RECT now{clientWnd_->Attr.X, clientWnd_->Attr.Y, clientWnd_->Attr.X + clientWnd_->Attr.W,
                   clientWnd_->Attr.Y + clientWnd_->Attr.H};
    // An unchanged rectangle is left alone, which spares the client a needless move and repaint on
    // every layout.
    if (!(want == now)) clientWnd_->MoveWindow(want, true);
  }
}

void TFrameWindow::SetupWindow() {
  TWindow::SetupWindow();
  Layout();
  if (clientWnd_) clientWnd_->SetFocus();
}

// A failed load does not keep the previous menu: menu_ becomes null, the backend is told so, and
// the answer is false.
bool TFrameWindow::AssignMenu(unsigned menuResId) {
  TModule* module = GetModule();
  menu_ = module ? TMenu::Load(*module, menuResId) : nullptr;
  NotifyBackend(static_cast<int>(TWindowChange::Menu));
  return menu_ != nullptr;
}

void TFrameWindow::SetAcceleratorTable(unsigned resId) {
  TModule* module = GetModule();
  SetAcceleratorTable(module ? TAccelerators::Load(*module, resId) : nullptr);
}

// True means the key is used up, and that includes the key of a disabled command. Keys pressed
// with Alt arrive as WM_SYSKEYDOWN, so both messages have to be accepted.
bool TFrameWindow::TranslateAccelerator(const TMsg& msg) {
  if (!accelerators_ || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) return false;
  using kadro::platform::GetKeyState;
  const UINT key = static_cast<UINT>(msg.wParam);
  // GetKeyState sets the top bit of its result while a key is down, which makes the value
  // negative.
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  // A key for a text field or a combo box's field edits the field, in the frame or a dialog.
  for (TWindow* w = TWindow::FromHandle(msg.hwnd); w != nullptr && w != this; w = w->GetParent()) {
    // The walk covers the parents too, because the message may name a window inside the combo box
    // instead of the combo box itself.
    if ((dynamic_cast<TEdit*>(w) != nullptr || dynamic_cast<TComboBox*>(w) != nullptr) && EditsText(key, ctrl, alt))
      return false;
  }
  // Zero stands for no match, so a command with id 0 cannot be reached from a key.
  const UINT cmd = accelerators_->CommandOf(key, ctrl, GetKeyState(VK_SHIFT) < 0, alt);
  if (!cmd) return false;
  // A disabled command is not run from its key either.
  if (!QueryCommand(cmd).Enabled) return true;
  // The 1 in the high word marks the command as coming from an accelerator, as in Win32. The id
  // has to fit the low 16 bits.
  SendMessage(WM_COMMAND, MAKELONG(static_cast<WORD>(cmd), 1), 0);
  return true;
}

TCommandEnabler TFrameWindow::QueryCommand(UINT id) {
  TCommandEnabler ce(id, GetHandle());
  RouteCommandEnable(ce);
  return ce;
}

void TFrameWindow::IdleAction(long) {
  if (!menu_) return;
  // Gathered over the whole loop: the backend hears once however many items changed, and not at
  // all when an idle pass changes nothing.
  bool changed = false;
  for (UINT id : menu_->CommandIds()) {
    TCommandEnabler ce = QueryCommand(id);
    if (TMenu::TItem* item = menu_->FindItem(id)) {
      // An item another part keeps (the recent files, the window list) says itself.
      if (const auto& owner = kadro::platform::MenuCommandOwner(); owner.Offered)
        if (const std::optional<bool> offered = owner.Offered(id)) {
          // The owner's answer decides only whether the item is enabled and overrides the
          // enabler's result. Its check mark and text stay as they are.
          if (item->enabled != *offered) {
            item->enabled = *offered;
            changed = true;
          }
          continue;
        }
      // An empty Text means the handler set none, so the item keeps its wording; an enabler
      // therefore cannot blank an item.
      const std::string text = ce.Text.empty() ? item->text : ce.Text;
      if (item->enabled == ce.Enabled && item->checked == ce.Checked && item->text == text) continue;
      item->enabled = ce.Enabled;
      item->checked = ce.Checked;
      item->text = text;
      changed = true;
    }
  }
  if (changed) NotifyBackend(static_cast<int>(TWindowChange::Menu));
}

// A focus outside this frame does not count, so commands then start at the client window, or at
// the frame when it has no client.
TWindow* TFrameWindow::GetCommandTarget() {
  TWindow* focus = GetFocus();
  if (focus && IsAncestorOf(focus)) return focus;
  return clientWnd_ ? clientWnd_ : this;
}

DEFINE_RESPONSE_TABLE1(TDecoratedFrame, TFrameWindow)
  EV_MESSAGE(WM_MENUSELECT, EvMenuSelect),
END_RESPONSE_TABLE;

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const std::string& title, TWindow* clientWnd,
                                 bool trackMenuSelection, TModule* module)
    : TFrameWindow(parent, title, clientWnd, false, module), trackMenuSelection_(trackMenuSelection) {}

int TDecoratedFrame::GetHintText(unsigned id, char* buffer, int size, int kind) const {
  // Emptied before anything can fail, so the caller finds a terminated string even when the answer
  // is 0.
  if (buffer && size > 0) buffer[0] = '\0';
  const TModule* module = GetModule();
  const std::optional<std::string> text = module ? module->LoadString(id) : std::nullopt;
  if (!text || !buffer || size <= 0) return 0;
  const size_t feed = text->find('\n');
  std::string_view part(*text);
  if (feed != std::string::npos) part = kind == htTooltip ? part.substr(feed + 1) : part.substr(0, feed);
  // One byte is held back for the terminator. With "Save the file\nSave", htStatus and size 5, the
  // part is "Save the file", cut to the 4 bytes "Save", and the answer is 4.
  part = kadro::platform::CutUtf8(part, static_cast<size_t>(size - 1));
  part.copy(buffer, part.size());
  buffer[part.size()] = '\0';
  return static_cast<int>(part.size());
}

LRESULT TDecoratedFrame::EvMenuSelect(WPARAM wParam, LPARAM lParam) {
  if (!trackMenuSelection_ || statusBar_ == nullptr || !statusBar_->IsWindow()) return 0;
  const UINT id = LOWORD(static_cast<DWORD>(wParam)), flags = HIWORD(static_cast<DWORD>(wParam));
  // This pair of values is how Win32 reports that the menu has closed. The old text goes back only
  // if a hint replaced it.
  if (flags == MF_MENUCLOSED && lParam == 0) {
    if (showingMenuHint_) statusBar_->SetText(textBeforeMenu_);
    showingMenuHint_ = false;
    return 0;
  }
  // Saved at the first item only; saving at each one would take the previous hint for the bar's
  // own text.
  if (!showingMenuHint_) textBeforeMenu_ = statusBar_->GetText();
  showingMenuHint_ = true;
  std::string hint;
  // For a popup the low word is not a command id but the position of the submenu, so the bar is
  // blanked instead of showing an unrelated string.
  if (!(flags & MF_POPUP)) {
    UINT hintId = id;
    // The owner may name another id whose string describes this item.
    if (const auto& owner = kadro::platform::MenuCommandOwner(); owner.HintOf)
      if (const std::optional<UINT> listed = owner.HintOf(id)) hintId = *listed;
    char buffer[257];
    if (GetHintText(hintId, buffer, sizeof buffer, htStatus) > 0) hint = buffer;
  }
  statusBar_->SetText(hint);
  return 0;
}

// The order of insertion matters, as Layout serves the decorations in that order. The list holds
// bare pointers that Layout follows, so call Remove before deleting a decoration while the frame
// lives on. The first status bar put at the bottom becomes the one for menu hints, unless one was
// already set.
void TDecoratedFrame::Insert(TWindow& decoration, TLocation location) {
  decoration.SetParent(this);
  decoration.ModifyStyle(0, WS_CHILD | WS_VISIBLE);
  decorations_.emplace_back(&decoration, location);
  if (!statusBar_ && location == Bottom)
    if (auto* bar = dynamic_cast<TStatusBar*>(&decoration)) statusBar_ = bar;
  // Created before the layout, which passes over decorations that have no window.
  if (IsWindow() && !decoration.IsWindow()) decoration.Create();
  if (IsWindow()) Layout();
}

void TDecoratedFrame::Remove(TWindow& decoration) {
  std::erase_if(decorations_, [&](const auto& d) { return d.first == &decoration; });
  // Without this, menu hints would go on being written to a bar that has left the layout.
  if (statusBar_ == &decoration) statusBar_ = nullptr;
  if (IsWindow()) Layout();
}

void TDecoratedFrame::Layout() {
  if (Attr.W <= 0 || Attr.H <= 0) return;
  // What is still free; each decoration cuts its strip from it. In a 400 by 300 frame, a top bar
  // 30 high, a bottom bar 20 high and a left bar 50 wide, inserted in that order, leave the client
  // 50,30 to 400,280. Inserted first, the left bar would run the full height.
  RECT rest{0, 0, Attr.W, Attr.H};
  auto place = [](TWindow* w, const RECT& r) {
    const RECT now{w->Attr.X, w->Attr.Y, w->Attr.X + w->Attr.W, w->Attr.Y + w->Attr.H};
    if (!(now == r)) w->MoveWindow(r, true);
  };
  for (const auto& [w, loc] : decorations_) {
    // A hidden decoration takes no room, so its strip goes to the others at the next Layout.
    if (!w->IsWindow() || !w->IsWindowVisible()) continue;
    switch (loc) {
      case Top:
        place(w, RECT{rest.left, rest.top, rest.right, rest.top + w->Attr.H});
        rest.top += w->Attr.H;
        break;
      case Bottom:
        place(w, RECT{rest.left, rest.bottom - w->Attr.H, rest.right, rest.bottom});
        rest.bottom -= w->Attr.H;
        break;
      case Left:
        place(w, RECT{rest.left, rest.top, rest.left + w->Attr.W, rest.bottom});
        rest.left += w->Attr.W;
        break;
      case Right:
        place(w, RECT{rest.right - w->Attr.W, rest.top, rest.right, rest.bottom});
        rest.right -= w->Attr.W;
        break;
    }
  }
  // When the decorations use up all the room, the client keeps its last place instead of getting
  // an empty or inverted rectangle.
  if (TWindow* client = GetClientWindow(); client && client->IsWindow() && !rest.IsEmpty()) place(client, rest);
}

// With several decorations at one edge the first inserted is answered, which is the outermost one.
TWindow* TDecoratedFrame::GetDecoration(TLocation location) const {
  for (const auto& [w, loc] : decorations_)
    if (loc == location) return w;
  return nullptr;
}

TDecoratedMDIFrame::TDecoratedMDIFrame(const std::string& title, unsigned menuResId, TMDIClient& clientWnd,
                                       bool trackMenuSelection, TModule* module)
    : TDecoratedFrame(nullptr, title, &clientWnd, trackMenuSelection, module) {
  if (menuResId) AssignMenu(menuResId);
}

// Null when SetClientWindow has put in a client of another type, so callers have to check.
TMDIClient* TDecoratedMDIFrame::GetMDIClient() const { return dynamic_cast<TMDIClient*>(GetClientWindow()); }

TWindow* TDecoratedMDIFrame::GetCommandTarget() {
  TWindow* focus = GetFocus();
  if (focus && IsAncestorOf(focus)) return focus;
  // With the focus elsewhere, the active child's view comes first, then the child itself, then the
  // MDI client when no child is active.
  if (TMDIClient* client = GetMDIClient()) {
    if (TMDIChild* child = client->GetActiveMDIChild())
      return child->GetClientWindow() ? child->GetClientWindow() : child;
    return client;
  }
  return this;
}

TStatusBar::TStatusBar(TWindow* parent, TModule* module) : TWindow(parent, std::string(), module) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  // Layout reads this height to size the bar's strip; the width comes from the frame.
  Attr.H = kHeight;
}

// The text is kept as the window's caption, where Paint reads it back.
void TStatusBar::SetText(const std::string& text) {
  SetCaption(text);
  Invalidate();
}

void TStatusBar::Paint(TDC& dc, bool, const RECT&) {
  const RECT r = GetClientRect();
  dc.FillRect(r, TBrush(GetSysColor(COLOR_BTNFACE)));
  TPen shadow(GetSysColor(COLOR_BTNSHADOW), 1);
  dc.SelectObject(shadow);
  dc.MoveTo(0, 0);
  dc.LineTo(r.right, 0);
  // Keeps the text from painting a background box of its own over the fill.
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  dc.TextOut(4, 4, GetCaption());
}

DEFINE_RESPONSE_TABLE1(TMDIClient, TWindow)
  EV_MESSAGE(WM_MDIACTIVATE, EvMDIActivate),
  EV_MESSAGE(WM_MDICASCADE, EvMDICascade),
  EV_MESSAGE(WM_MDITILE, EvMDITile),
  EV_MESSAGE(WM_SIZE, EvMDIClientSize),
END_RESPONSE_TABLE;

// Built without a parent because it exists before its frame, whose constructor adopts it through
// SetClientWindow.
TMDIClient::TMDIClient(TModule* module) : TWindow(nullptr, std::string(), module) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  BackgroundColor = COLOR_APPWORKSPACE;
}

std::vector<TMDIChild*> TMDIClient::GetMDIChildren() const {
  std::vector<TMDIChild*> out;
  for (TWindow* c : GetChildren())
    if (auto* child = dynamic_cast<TMDIChild*>(c)) out.push_back(child);
  return out;
}

void TMDIClient::ActivateChild(TMDIChild* child) {
  TMDIChild* old = active_;
  // Set before the messages go out, so a handler that asks for the active child already gets the
  // new one. Activating the child that is active already skips the messages and just moves the
  // focus.
  active_ = child;
  if (old != child) {
    // Both children hear of it, each with the handles of the one going and the one coming.
    const WPARAM going = old ? old->GetHandle() : 0;
    const LPARAM coming = child ? static_cast<LPARAM>(child->GetHandle()) : 0;
    if (old && old->IsWindow()) old->SendMessage(WM_MDIACTIVATE, going, coming);
    if (child && child->IsWindow()) child->SendMessage(WM_MDIACTIVATE, going, coming);
    // The active child lies over the others; the display shows it on top with its caption lit.
    if (child) child->BringWindowToTop();
    if (old && old->IsWindow()) GetWindowBackend().WindowChanged(*old, TWindowChange::Active);
    if (child && child->IsWindow()) GetWindowBackend().WindowChanged(*child, TWindowChange::Active);
  }
  if (child && child->GetClientWindow() && child->GetClientWindow()->IsWindow())
    child->GetClientWindow()->SetFocus();
  else if (child && child->IsWindow())
    child->SetFocus();
}

LRESULT TMDIClient::EvMDIActivate(WPARAM wParam, LPARAM) {
  auto* child = dynamic_cast<TMDIChild*>(TWindow::FromHandle(static_cast<HWND>(wParam)));
  // A handle that belongs to another client's child, or to no MDI child, is ignored.
  if (child && child->GetParent() == this) ActivateChild(child);
  return 0;
}

// Runs from Destroy and again from the destructor; the second call normally stops at the first
// test, as the child is no longer active.
void TMDIClient::ChildGoing(TMDIChild* child) {
  if (active_ != child) return;
  // Cleared before ActivateChild, which then finds no old child and sends nothing to the one on
  // its way out.
  active_ = nullptr;
  TMDIChild* next = nullptr;
  for (TMDIChild* other : GetMDIChildren())
    if (other != child && other->IsWindow()) next = other;
  if (next) {
    ActivateChild(next);
  } else if (child->IsWindow()) {
    // The last child loses the activation to nobody, and hears so.
    child->SendMessage(WM_MDIACTIVATE, child->GetHandle(), 0);
  }
}

std::vector<TMDIChild*> TMDIClient::ArrangedChildren() const {
  std::vector<TMDIChild*> out;
  for (TMDIChild* c : GetMDIChildren())
    if (c->IsWindow() && c->IsWindowVisible() && !c->IsIconic()) out.push_back(c);
  return out;
}

std::vector<RECT> TMDIClient::CascadeRects(const RECT& client, int count) {
  std::vector<RECT> out;
  if (count <= 0) return out;
  // Each window starts one caption lower and further right; the size leaves room for the rest
  // of the stack, and the stack starts over when it would leave the client area.
  const int w = std::max(1, static_cast<int>(client.Width()) * 3 / 4);
  const int h = std::max(1, static_cast<int>(client.Height()) * 3 / 4);
  // How many steps fit before a window would cross the client's edge. For 800 by 600 the windows
  // are 600 by 450, leaving room for 200 / 24 = 8 steps across and 150 / 24 = 6 down, so 7 places;
  // the eighth window is back in the corner.
  const int fit = std::max(1, std::min((static_cast<int>(client.Width()) - w) / kCascadeStep,
                                       (static_cast<int>(client.Height()) - h) / kCascadeStep) + 1);
  for (int i = 0; i < count; ++i) {
    const int k = i % fit;
    const int x = client.left + k * kCascadeStep, y = client.top + k * kCascadeStep;
    out.push_back(RECT{x, y, x + w, y + h});
  }
  return out;
}

std::vector<RECT> TMDIClient::TileRects(const RECT& client, int count, bool sideBySide) {
  std::vector<RECT> out;
  if (count <= 0) return out;
  // A grid of about as many columns as rows (up to three windows: one line of them); the columns
  // at the end take the extra windows. Stacked is the same grid turned, rows for columns.
  int cols = 1;
  while (cols * cols < count) ++cols;
  if (count <= 3) cols = count;
  // Five windows give 3 columns, 1 base row and 2 extra, so the columns hold 1, 2 and 2 windows.
  const int baseRows = count / cols, extra = count % cols;
  const LONG W = client.Width(), H = client.Height();
  int placed = 0;
  for (int c = 0; c < cols; ++c) {
    const int rows = baseRows + (c >= cols - extra ? 1 : 0);
    for (int r = 0; r < rows; ++r, ++placed) {
      // Multiplying before dividing gives neighbours the same edge and brings the last one to the
      // client's border: a width of 100 in 3 columns splits at 0, 33, 66 and 100.
      RECT rc{client.left + static_cast<LONG>(W * c / cols), client.top + static_cast<LONG>(H * r / rows),
              client.left + static_cast<LONG>(W * (c + 1) / cols), client.top + static_cast<LONG>(H * (r + 1) / rows)};
      if (!sideBySide) {
        // Stacked: the same grid with rows and columns exchanged.
        rc = RECT{client.left + static_cast<LONG>(W * r / rows), client.top + static_cast<LONG>(H * c / cols),
                  client.left + static_cast<LONG>(W * (r + 1) / rows), client.top + static_cast<LONG>(H * (c + 1) / cols)};
      }
      out.push_back(rc);
    }
  }
  return out;
}

void TMDIClient::CascadeChildren() {
  const auto children = ArrangedChildren();
  const auto rects = CascadeRects(GetClientRect(), static_cast<int>(children.size()));
  for (size_t i = 0; i < children.size(); ++i) {
    // Restoring comes first, because a maximised child moves back to its remembered rectangle and
    // would undo the new place.
    children[i]->ShowWindow(SW_RESTORE);
    children[i]->MoveWindow(rects[i], true);
  }
  // The active child ends on top of the stack.
  if (active_) active_->SetWindowPos(0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TMDIClient::TileChildren(bool sideBySide) {
  const auto children = ArrangedChildren();
  const auto rects = TileRects(GetClientRect(), static_cast<int>(children.size()), sideBySide);
  for (size_t i = 0; i < children.size(); ++i) {
    children[i]->ShowWindow(SW_RESTORE);
    children[i]->MoveWindow(rects[i], true);
  }
}

void TMDIClient::MaximizeChild(TMDIChild* child) {
  if (!child) return;
  child->ShowWindow(SW_SHOWMAXIMIZED);
}

bool TMDIClient::IsChildMaximized() const { return active_ && active_->IsZoomed(); }

LRESULT TMDIClient::EvMDICascade(WPARAM, LPARAM) {
  CascadeChildren();
  return 0;
}

LRESULT TMDIClient::EvMDITile(WPARAM wParam, LPARAM) {
  // As in Win32, a clear lowest bit (MDITILE_VERTICAL) means side by side and a set one
  // (MDITILE_HORIZONTAL) means stacked.
  TileChildren((wParam & 1) == 0);
  return 0;
}

// Moves the maximised children directly and not through ShowWindow, so the rectangle they return
// to is untouched.
LRESULT TMDIClient::EvMDIClientSize(WPARAM wParam, LPARAM lParam) {
  EvSize(wParam, lParam);
  const RECT client = GetClientRect();
  for (TMDIChild* child : GetMDIChildren())
    if (child->IsWindow() && child->IsZoomed()) child->MoveWindow(client, true);
  return 0;
}

TMDIChild::TMDIChild(TMDIClient& parent, const std::string& title, TWindow* clientWnd, TModule* module)
    : TFrameWindow(&parent, title, clientWnd, false, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CAPTION;
}

TMDIChild::~TMDIChild() {
  // A child deleted without Destroy must still give up the activation. If the parent has already
  // got as far as its TWindow destructor, the cast yields null and the client is left alone.
  if (auto* client = dynamic_cast<TMDIClient*>(GetParent())) client->ChildGoing(this);
}

bool TMDIChild::Create() {
  auto* client = dynamic_cast<TMDIClient*>(GetParent());
  if (!GetHandle() && client && (Attr.W <= 0 || Attr.H <= 0)) {
    const RECT area = client->GetClientRect();
    if (area.Width() > 0 && area.Height() > 0) {
      // After the children already shown, one caption further down the stack.
      const int shown = static_cast<int>(client->ArrangedChildren().size());
      // The new child has no window yet, so it is not among those shown. With three shown it takes
      // the fourth place, 72 pixels in and down if the stack has not started over.
      const RECT place = TMDIClient::CascadeRects(area, shown + 1).back();
      Attr.X = place.left, Attr.Y = place.top;
      Attr.W = place.Width(), Attr.H = place.Height();
    }
  }
  return TFrameWindow::Create();
}

void TMDIChild::SetupWindow() {
  // The base set-up runs first so that the child is laid out before ActivateChild announces it and
  // moves the focus.
  TFrameWindow::SetupWindow();
  if (auto* client = dynamic_cast<TMDIClient*>(GetParent())) client->ActivateChild(this);
}

bool TMDIChild::ShowWindow(int cmdShow) {
  const bool was = TFrameWindow::ShowWindow(cmdShow);
  // A maximised child fills its client; restored it goes back where it was.
  auto* client = dynamic_cast<TMDIClient*>(GetParent());
  if (cmdShow == SW_SHOWMAXIMIZED && client) {
    // Remembered only the first time: maximising twice would otherwise store the full-size
    // rectangle as the one to go back to.
    if (!restore_) restore_ = RECT{Attr.X, Attr.Y, Attr.X + Attr.W, Attr.Y + Attr.H};
    MoveWindow(client->GetClientRect(), true);
  } else if ((cmdShow == SW_RESTORE || cmdShow == SW_SHOWNORMAL) && restore_) {
    const RECT r = *restore_;
    restore_.reset();
    MoveWindow(r, true);
  }
  return was;
}

void TMDIChild::Destroy(int retVal) {
  // Called while the window still exists, so the last child can still receive its WM_MDIACTIVATE.
  if (auto* client = dynamic_cast<TMDIClient*>(GetParent())) client->ChildGoing(this);
  TFrameWindow::Destroy(retVal);
}
