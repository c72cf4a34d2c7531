#include "platform/framework/TDialog.h"

#include "platform/framework/SysColors.h"

#include "platform/framework/ModalResponder.h"
#include "platform/framework/TApplication.h"
#include "platform/framework/TModule.h"
#include "platform/framework/TWindowBackend.h"

#include <algorithm>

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
  const kadro::platform::DialogResource* res = module ? module->LoadDialog(resId_) : nullptr;
  hasTemplate_ = res != nullptr;
  if (!res) return;
  if (GetCaption().empty()) SetCaption(res->caption);
  Attr.W = DialogUnitsToPixelsX(res->cx);
  Attr.H = DialogUnitsToPixelsY(res->cy);
  ApplyControls(*res, 0, 0);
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
    placed.push_back(control);
  }
  return placed;
}

bool TDialog::Create() {
  if (IsWindow()) return true;
  ApplyTemplate();
  // A dialog nobody placed opens centred on its owner's window (on the screen without one).
  if (Attr.X == 0 && Attr.Y == 0 && Attr.W > 0 && Attr.H > 0) {
    TWindow* owner = GetParent();
    while (owner != nullptr && (owner->GetStyle() & WS_CHILD) != 0) owner = owner->GetParent();
    const SIZE screen = GetWindowBackend().ScreenSize();
    RECT area{0, 0, screen.cx, screen.cy};
    if (owner != nullptr && owner->IsWindow() && owner->Attr.W > 0 && owner->Attr.H > 0) area = owner->GetWindowRect();
    Attr.X = std::max<int>(0, static_cast<int>(area.left + (area.Width() - Attr.W) / 2));
    Attr.Y = std::max<int>(0, static_cast<int>(area.top + (area.Height() - Attr.H) / 2));
  }
  return TWindow::Create();
}

void TDialog::SetupWindow() {
  TWindow::SetupWindow();
  TransferData(TTransferDirection::Set);
}

int TDialog::Execute() {
  if (!Create()) return -1;
  TApplication* app = GetApplication();
  if (!app) {
    // Without an application there is no loop to run a dialog in: it answers as scripted, or
    // with its default.
    const TDialogResponder& responder = GetDialogResponder();
    const int answer = responder ? responder(*this) : GetDefaultAnswer();
    if (!IsWindow()) return GetModalResult();  // the responder closed it itself
    SendMessage(WM_COMMAND, static_cast<WPARAM>(answer), 0);
    if (IsWindow()) Destroy(IDCANCEL);
    return GetModalResult();
  }
  return app->BeginModal(this);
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
