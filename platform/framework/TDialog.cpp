#include "platform/framework/TDialog.h"

#include "platform/framework/EditStyles.h"
#include "platform/framework/SysColors.h"

#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TGridAxis.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TWindowBackend.h"

#include <algorithm>
#include <string_view>
#include <optional>

DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
  EV_COMMAND(IDOK, CmOk),
  EV_COMMAND(IDCANCEL, CmCancel),
END_RESPONSE_TABLE;

TDialog::TDialog(TWindow* parent, unsigned resId, TModule* module) : TWindow(parent, std::string(), module), resId_(resId) {
  Attr.Style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  BackgroundColor = COLOR_BTNFACE;
}

void TDialog::ApplyTemplate() {
  TModule* module = GetModule();
  const kadro::platform::DialogResource* found = module ? module->LoadDialog(resId_) : nullptr;
  hasTemplate_ = found != nullptr;
  if (!found) return;
  kadro::platform::DialogResource res = *found;
  AdaptTemplate(res);
  if (GetCaption().empty()) SetCaption(res.caption);
  templateCx_ = res.cx;
  templateCy_ = res.cy;
  Attr.W = DialogUnitsToPixelsX(res.cx);
  Attr.H = DialogUnitsToPixelsY(res.cy);
  ApplyControls(res, 0, 0);
}

std::vector<TWindow*> TDialog::ApplyControls(const kadro::platform::DialogResource& res, int dx, int dy) {
  std::vector<TWindow*> placed;
  for (const auto& c : res.controls) {
    // Static texts without an id (-1) are never bound to an object of the dialog class.
    TWindow* control = c.id == -1 ? nullptr : ChildWithId(c.id);
    if (!control) {
      if (c.kind == "PUSHBUTTON" || c.kind == "OWNERBUTTON")
        control = new TButton(this, c.id, c.text, c.isDefault);
      else if (c.kind == "EDITTEXT")
        control = new TEdit(this, c.id, c.text);
      else if (c.kind == "CHECKBOX")
        control = new TCheckBox(this, c.id, c.text);
      else if (c.kind == "RADIOBUTTON")
        control = new TRadioButton(this, c.id, c.text);
      else if (c.kind == "LISTBOX")
        control = new TListBox(this, c.id);
      else if (c.kind == "COMBOBOX")
        control = new TComboBox(this, c.id);
      else if (c.kind == "GROUPBOX")
        control = new TGroupBox(this, c.id, c.text);
      else
        control = new TStatic(this, c.id, c.text);
    } else if (control->GetCaption().empty()) {
      control->SetCaption(c.text);
    }
    control->Attr.X = DialogUnitsToPixelsX(c.x + dx);
    control->Attr.Y = DialogUnitsToPixelsY(c.y + dy);
    control->Attr.W = DialogUnitsToPixelsX(c.cx);
    control->Attr.H = DialogUnitsToPixelsY(c.cy);
    if (c.isDefault) control->Attr.Style |= BS_DEFPUSHBUTTON;
    if (c.disabled) control->Attr.Style |= WS_DISABLED;
    if (c.hidden) control->Attr.Style &= ~WS_VISIBLE;
    if (c.multiline) control->Attr.Style |= ES_MULTILINE | ES_WANTRETURN;
    placed.push_back(control);
    // A control bound twice (a frame's and a page's block) keeps the last place.
    auto known = std::find_if(places_.begin(), places_.end(), [&](const TTemplatePlace& p) { return p.control == control; });
    const TTemplatePlace place{control, c.kind, c.x + dx, c.y + dy, c.cx, c.cy};
    if (known != places_.end()) *known = place;
    else places_.push_back(place);
  }
  return placed;
}

bool TDialog::Create() {
  if (IsWindow()) return true;
  ApplyTemplate();
  unplaced_ = Attr.X == 0 && Attr.Y == 0;
  CentreOnOwner();
  return TWindow::Create();
}

void TDialog::CentreOnOwner() {
  if (!unplaced_ || Attr.W <= 0 || Attr.H <= 0) return;
  TWindow* owner = GetParent();
  while (owner != nullptr && (owner->GetStyle() & WS_CHILD) != 0) owner = owner->GetParent();
  // A dialog without an owner (an outside server's, asked for by the program) opens over the
  // program's main window, where the user is working, rather than in the screen's middle.
  if (owner == nullptr)
    if (TApplication* app = GetApplication()) owner = app->GetMainWindow();
  const SIZE screen = GetWindowBackend().ScreenSize();
  RECT area{0, 0, screen.cx, screen.cy};
  if (owner != nullptr && owner->IsWindow() && owner->Attr.W > 0 && owner->Attr.H > 0) area = owner->GetWindowRect();
  // Kept on the screen: a dialog larger than its owner still shows its title bar and buttons.
  int x = static_cast<int>(area.left + (area.Width() - Attr.W) / 2);
  int y = static_cast<int>(area.top + (area.Height() - Attr.H) / 2);
  x = std::max(0, std::min<int>(x, static_cast<int>(screen.cx) - Attr.W));
  y = std::max(0, std::min<int>(y, static_cast<int>(screen.cy) - Attr.H));
  Attr.X = x;
  Attr.Y = y;
}

void TDialog::TakeTemplatePlace(TWindow* control, const TWindow* from) {
  places_.erase(std::remove_if(places_.begin(), places_.end(), [&](const TTemplatePlace& p) { return p.control == control; }),
                places_.end());
  for (TTemplatePlace& p : places_)
    if (p.control == from) p.control = control;
  control->MoveWindow(from->Attr.X, from->Attr.Y, from->Attr.W, from->Attr.H);
}

void TDialog::LayoutTemplate() {
  TWindowBackend& backend = GetWindowBackend();
  const std::optional<SIZE> base = backend.DialogBaseUnits(*this);
  if (!base || places_.empty()) return;  // the template's own scale holds
  // A combo box's template height is its open list's; closed it is one line of a field.
  constexpr int kFieldHeight = 14;
  struct TItem {
    const TTemplatePlace* place;
    int top, bottom;
    std::optional<SIZE> need;
    bool wraps = false;
  };
  TGridAxis xs(static_cast<int>(base->cx), 4), ys(static_cast<int>(base->cy), 8);
  xs.AddLine(0);
  ys.AddLine(0);
  if (hasTemplate_) {
    xs.AddLine(templateCx_);
    ys.AddLine(templateCy_);
  }
  std::vector<TItem> items;
  for (const TTemplatePlace& p : places_) {
    TItem item{&p, p.y, p.y + (p.kind == "COMBOBOX" ? std::min(p.cy, kFieldHeight) : p.cy), std::nullopt};
    if (p.control->IsWindow()) item.need = backend.NaturalSize(*p.control, 0);
    if (item.need && p.kind == "LTEXT") {
      // A text the template gives two lines or more wraps in its width rather than widen it.
      const int lineDu = 8 * static_cast<int>(item.need->cy) / std::max<int>(1, static_cast<int>(base->cy));
      item.wraps = p.cy >= 2 * std::max(8, lineDu) - 2 && item.need->cx > xs.Scale(p.cx);
    }
    xs.Require(p.x, p.x + p.cx, item.need && !item.wraps ? static_cast<int>(item.need->cx) : 0);
    items.push_back(item);
  }
  xs.Solve();
  for (TItem& item : items) {
    const TTemplatePlace& p = *item.place;
    if (item.wraps) item.need = backend.NaturalSize(*p.control, xs.Map(p.x + p.cx) - xs.Map(p.x));
    ys.Require(item.top, item.bottom, item.need ? static_cast<int>(item.need->cy) : 0);
  }
  ys.Solve();
  for (const TItem& item : items) {
    const TTemplatePlace& p = *item.place;
    const int x = xs.Map(p.x), y = ys.Map(item.top);
    const int w = xs.Map(p.x + p.cx) - x, h = ys.Map(item.bottom) - y;
    if (p.control->IsWindow()) p.control->MoveWindow(x, y, w, h);
    else {
      p.control->Attr.X = x;
      p.control->Attr.Y = y;
      p.control->Attr.W = w;
      p.control->Attr.H = h;
    }
  }
  if (!hasTemplate_) return;
  Attr.W = xs.Map(templateCx_);
  Attr.H = ys.Map(templateCy_);
  CentreOnOwner();
  MoveWindow(Attr.X, Attr.Y, Attr.W, Attr.H);
}

void TDialog::SetupWindow() {
  TWindow::SetupWindow();
  LayoutTemplate();
  TransferData(TTransferDirection::Set);
  FocusFirstControl();
}

// A dialog opens with the focus on its first control a user can tab to, as the system's dialogs
// do: typing goes straight into its first field. A dialog's own SetupWindow that puts the focus
// elsewhere does so after this.
void TDialog::FocusFirstControl() {
  for (TWindow* c : GetChildren()) {
    auto* control = dynamic_cast<TControl*>(c);
    if (!control || !control->IsWindow() || !control->IsWindowVisible() || !control->IsWindowEnabled()) continue;
    if (!(control->GetStyle() & WS_TABSTOP)) continue;
    const std::string_view kind = control->Kind();
    if (kind == "LTEXT" || kind == "GROUPBOX") continue;
    control->SetFocus();
    return;
  }
}

int TDialog::Execute() {
  // The window that had the focus gets it back when the dialog is gone, as the system gives it
  // back to the owner: keys typed after a dialog reach the view they were typed into before.
  const HWND before = TWindow::GetFocus() ? TWindow::GetFocus()->GetHandle() : 0;
  if (!Create()) return -1;
  // A dialog that ends itself while it is set up (it had nothing to ask) answers with the
  // result it closed with; running it would make and set it up a second time.
  const int answer = IsWindow() ? RunModal() : GetModalResult();
  if (TWindow* w = before ? TWindow::FromHandle(before) : nullptr; w && !TWindow::GetFocus()) w->SetFocus();
  return answer;
}

int TDialog::RunModal() {
  TApplication* app = GetApplication();
  if (app) return app->BeginModal(this);
  // Without an application there is no loop to run a dialog in: it answers as scripted, or with
  // its default.
  const TDialogResponder& responder = GetDialogResponder();
  const int answer = responder ? responder(*this) : GetDefaultAnswer();
  if (!IsWindow()) return GetModalResult();  // the responder closed it itself
  SendMessage(WM_COMMAND, static_cast<WPARAM>(answer), 0);
  if (IsWindow()) Destroy(IDCANCEL);
  return GetModalResult();
}

void TDialog::CloseWindow(int retVal) {
  if (!CanClose()) return;
  TransferData(TTransferDirection::Get);
  Destroy(retVal);
}

int TDialog::GetDefaultAnswer() {
  for (TWindow* c : GetChildren())
    if (auto* b = dynamic_cast<TButton*>(c); b && b->IsDefault() && b->IsWindowEnabled()) return b->GetId();
  return IDCANCEL;
}

void TDialog::CmOk() { CloseWindow(IDOK); }

void TDialog::CmCancel() { Destroy(IDCANCEL); }
