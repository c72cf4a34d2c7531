#include "platform/framework/TFrameWindow.h"

#include "platform/framework/TApplication.h"
#include "platform/framework/TMDIClient.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TStatusBar.h"

TFrameWindow::TFrameWindow(TWindow* parent, const std::string& title, TWindow* clientWnd, bool, TModule* module)
    : TWindow(parent, title, module) {
  if (!parent) Attr.Style = WS_OVERLAPPEDWINDOW;
  SetClientWindow(clientWnd);
}

void TFrameWindow::SetClientWindow(TWindow* clientWnd) {
  clientWnd_ = clientWnd;
  if (clientWnd_) {
    clientWnd_->SetParent(this);
    clientWnd_->Attr.Style |= WS_CHILD | WS_VISIBLE;
    if (IsWindow() && !clientWnd_->IsWindow()) clientWnd_->Create();
  }
}

void TFrameWindow::SetupWindow() {
  TWindow::SetupWindow();
  if (clientWnd_) clientWnd_->SetFocus();
}

bool TFrameWindow::AssignMenu(unsigned menuResId) {
  TModule* module = GetModule();
  menu_ = module ? TMenu::Load(*module, menuResId) : nullptr;
  return menu_ != nullptr;
}

void TFrameWindow::SetAcceleratorTable(unsigned resId) {
  TModule* module = GetModule();
  accelerators_ = module ? TAccelerators::Load(*module, resId) : nullptr;
}

bool TFrameWindow::TranslateAccelerator(const TMsg& msg) {
  if (!accelerators_ || msg.message != WM_KEYDOWN) return false;
  using kadro::platform::GetKeyState;
  const UINT cmd = accelerators_->CommandOf(static_cast<UINT>(msg.wParam), GetKeyState(VK_CONTROL) < 0,
                                            GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0);
  if (!cmd) return false;
  // A disabled command is not run from its key either.
  if (!QueryCommand(cmd).Enabled) return true;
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
  for (UINT id : menu_->CommandIds()) {
    TCommandEnabler ce = QueryCommand(id);
    if (TMenu::TItem* item = menu_->FindItem(id)) {
      item->enabled = ce.Enabled;
      item->checked = ce.Checked;
      if (!ce.Text.empty()) item->text = ce.Text;
    }
  }
}

TWindow* TFrameWindow::GetCommandTarget() {
  TWindow* focus = GetFocus();
  if (focus && IsAncestorOf(focus)) return focus;
  return clientWnd_ ? clientWnd_ : this;
}

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const std::string& title, TWindow* clientWnd,
                                 bool trackMenuSelection, TModule* module)
    : TFrameWindow(parent, title, clientWnd, false, module), trackMenuSelection_(trackMenuSelection) {}

void TDecoratedFrame::Insert(TWindow& decoration, TLocation location) {
  decoration.SetParent(this);
  decoration.Attr.Style |= WS_CHILD | WS_VISIBLE;
  decorations_.emplace_back(&decoration, location);
  if (!statusBar_ && location == Bottom)
    if (auto* bar = dynamic_cast<TStatusBar*>(&decoration)) statusBar_ = bar;
  if (IsWindow() && !decoration.IsWindow()) decoration.Create();
}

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

TMDIClient* TDecoratedMDIFrame::GetMDIClient() const { return dynamic_cast<TMDIClient*>(GetClientWindow()); }

TWindow* TDecoratedMDIFrame::GetCommandTarget() {
  TWindow* focus = GetFocus();
  if (focus && IsAncestorOf(focus)) return focus;
  if (TMDIClient* client = GetMDIClient()) {
    if (TMDIChild* child = client->GetActiveMDIChild())
      return child->GetClientWindow() ? child->GetClientWindow() : child;
    return client;
  }
  return this;
}

TStatusBar::TStatusBar(TWindow* parent, TModule* module) : TWindow(parent, std::string(), module) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

DEFINE_RESPONSE_TABLE1(TMDIClient, TWindow)
  EV_MESSAGE(WM_MDIACTIVATE, EvMDIActivate),
END_RESPONSE_TABLE;

TMDIClient::TMDIClient(TModule* module) : TWindow(nullptr, std::string(), module) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

std::vector<TMDIChild*> TMDIClient::GetMDIChildren() const {
  std::vector<TMDIChild*> out;
  for (TWindow* c : GetChildren())
    if (auto* child = dynamic_cast<TMDIChild*>(c)) out.push_back(child);
  return out;
}

void TMDIClient::ActivateChild(TMDIChild* child) {
  active_ = child;
  if (child && child->GetClientWindow() && child->GetClientWindow()->IsWindow())
    child->GetClientWindow()->SetFocus();
  else if (child && child->IsWindow())
    child->SetFocus();
}

LRESULT TMDIClient::EvMDIActivate(WPARAM wParam, LPARAM) {
  auto* child = dynamic_cast<TMDIChild*>(TWindow::FromHandle(static_cast<HWND>(wParam)));
  if (child && child->GetParent() == this) ActivateChild(child);
  return 0;
}

void TMDIClient::ChildGoing(TMDIChild* child) {
  if (active_ != child) return;
  active_ = nullptr;
  for (TMDIChild* other : GetMDIChildren())
    if (other != child && other->IsWindow()) active_ = other;
}

TMDIChild::TMDIChild(TMDIClient& parent, const std::string& title, TWindow* clientWnd, TModule* module)
    : TFrameWindow(&parent, title, clientWnd, false, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CAPTION;
}

TMDIChild::~TMDIChild() {
  if (auto* client = dynamic_cast<TMDIClient*>(GetParent())) client->ChildGoing(this);
}

void TMDIChild::SetupWindow() {
  TFrameWindow::SetupWindow();
  if (auto* client = dynamic_cast<TMDIClient*>(GetParent())) client->ActivateChild(this);
}

void TMDIChild::Destroy(int retVal) {
  if (auto* client = dynamic_cast<TMDIClient*>(GetParent())) client->ChildGoing(this);
  TFrameWindow::Destroy(retVal);
}
