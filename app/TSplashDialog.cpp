#include "app/TSplashDialog.h"

#include "services/ProjectRCVersion.h"
#include "services/TDeskTop.h"
#include "platform/framework/TWindowBackend.h"
#include "platform/utility/TBitmapButton.h"

TSplashDialog::TSplashDialog(TWindow* parent, unsigned resId, TModule* module) : TDialog(parent, resId, module) {
  // A picture while the program starts: no caption bar, nothing to close it with.
  Attr.Style &= ~WS_CAPTION;
  picture_ = new TBitmapButton(this, 22006, 12001, "splash.png");
  background_ = new TButton(this, 101);
  status_ = new TEdit(this, 102);
}

void TSplashDialog::SetupWindow() {
  TDialog::SetupWindow();
  SetCaption(KadroProductName);
  const SIZE screen = GetWindowBackend().ScreenSize();
  // Centred with truncation toward zero; a screen smaller than the window gives a negative edge.
  MoveWindow((screen.cx - kWidth) / 2, (screen.cy - kHeight) / 2, kWidth, kHeight, true);
  picture_->MoveWindow(2, 2, 500, 400);
  background_->MoveWindow(0, 0, kWidth, kHeight);
  // The disabled button under the picture only gives it a raised face. A toolkit button is drawn
  // over the windows that draw themselves, whatever their order, and would hide the picture; the
  // dialog's own face is the same colour.
  background_->ShowWindow(SW_HIDE);
  status_->MoveWindow(2, 401, 500, 20);
  SetStatusFont(DeskTop.DialogFontFace);
}

void TSplashDialog::SetStatusFont(const std::string& face) { status_->SetWindowFont(face, -11, 400, true); }

bool TSplashDialog::ShowStatus(const std::string& first, const std::string& second) {
  status_->SetText(first + second);
  Invalidate(true);
  return PaintNow();
}

bool TSplashDialog::PaintNow() {
  if (!GetHandle()) return false;
  const bool painted = UpdateWindow();
  for (TWindow* child : GetChildren()) child->UpdateWindow();
  GetWindowBackend().PresentNow(*this);
  return painted;
}
